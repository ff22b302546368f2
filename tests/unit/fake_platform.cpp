// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_platform.h"

#include <fstream>
#include <sstream>

namespace vemko::test {

// Reads and writes test files byte for byte, in binary mode so that line ends stay as given, and
// picks rows off the fake screen. WindowText relies on WindowTop to find the window.
void WriteFile(const std::string& name, const std::string& bytes) {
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

int WindowTop(const Harness& h) {
  for (int r = 1; r < 25; ++r) {
    if (h.RowBytes(r + 1).find("Probabilistic identification") != std::string::npos) return r;
  }
  return 0;
}

std::string WindowText(const Harness& h, int r) {
  // Row 2 stands in for the top when no title is found.
  const int top = WindowTop(h) ? WindowTop(h) : 2;
  if (top + r > 25) return {};
  std::string text = h.RowBytes(top + r).substr(4, 70);
  // A blank row finds no character, and npos + 1 wraps to 0, which gives an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string Harness::Row(int r) const {
  std::string text = console.screen().RowText(r);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vemko::test
