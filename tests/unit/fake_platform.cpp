/*
 * Keeps file bytes unchanged for the tests, line ends included, and gives screen rows ready to
 * compare.
 */
#include "fake_platform.h"

#include <fstream>
#include <sstream>

namespace vemko::test {

void WriteFile(const std::string& name, const std::string& bytes) {
  // Replaces an earlier file of that name; a relative name lands in the Harness's temporary
  // folder.
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

std::string Harness::Row(int r) const {
  std::string text = console.screen().RowText(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vemko::test
