// SPDX-License-Identifier: GPL-3.0-or-later
// "lab.txt" is the lab's own file, any bytes: its lines for the record are
// at most three, each valid UTF-8 of at most 80 display columns without
// control characters, and the record made with them (and any sample name)
// stays within 80 columns, with no control character but the line ends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/identification_record.h"
#include "system/display_width.h"

namespace {

// The characters of valid UTF-8 without control characters; -1 otherwise.
long CleanCharacters(std::string_view s) {
  long count = 0;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) return -1;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    if (length == 1 && (c < 0x20 || c == 0x7F)) return -1;
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return -1;  // C1 controls
    i += length;
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = vemko::LabLines(bytes);
  if (lines.size() > vemko::kLabLines) std::abort();
  for (const std::string& line : lines) {
    long n = CleanCharacters(line);
    if (n < 0 || vemko::DisplayColumns(line) > vemko::kRecordWidth) std::abort();
  }
  vemko::RecordSources s;
  s.header.lab = lines;
  s.header.sample = bytes.substr(0, 200);
  s.test_name = [](int) { return std::string(); };
  s.bacterium_name = [](size_t) { return std::string(); };
  const std::string text = vemko::IdentificationRecordText(s);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) std::abort();  // every line ends
    for (size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 || c == 0x7F) std::abort();  // a control character on paper
    }
    // Paper columns, as the record counts them: wide characters two, accents none.
    if (vemko::DisplayColumns(std::string_view(text).substr(start, end - start)) > vemko::kRecordWidth) std::abort();
    start = end + 1;
  }
  return 0;
}
