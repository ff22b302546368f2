// SPDX-License-Identifier: GPL-3.0-or-later
// The sort and copy commands, done inside the program on the work files of
// the data directory, leaving the files the DOS commands would leave.
#include <algorithm>
#include <cstdint>

#include "app/command_parts.h"
#include "app/outside_commands.h"
#include "system/codepage.h"
#include "system/files.h"

namespace vemko {
namespace {

std::string FileMessage(int code, const std::string& name) {
  switch (code) {
    case 53: return "File not found - " + name;
    case 70: return "Access denied - " + name;
    case 61: return "Insufficient disk space";
    default: return "File creation error - " + name;
  }
}

}  // namespace

bool SortLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = CapitalOf(static_cast<uint8_t>(a[i]));
    uint8_t y = CapitalOf(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void SortLines(std::vector<std::string>& lines, bool reverse) {
  if (reverse) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return SortLess(b, a); });
  } else {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return SortLess(a, b); });
  }
}

void SortLineSpans(std::string_view text, std::vector<LineSpan>& lines, bool reverse) {
  // Equal lines keep their order by their place in the text, which spares
  // a stable sort's buffer.
  std::sort(lines.begin(), lines.end(), [text, reverse](LineSpan a, LineSpan b) {
    std::string_view x = LineAt(text, a), y = LineAt(text, b);
    if (reverse) std::swap(x, y);
    if (SortLess(x, y)) return true;
    return !SortLess(y, x) && a.start < b.start;
  });
}

void SortCommand(App& app, const std::string& input, const std::string& output, bool reverse) {
  std::string data;
  int err = ReadWholeFile(input, &data);
  if (err != 0) {
    ShowCommandMessage(app, FileMessage(err, input));
    return;
  }
  std::vector<LineSpan> lines = SplitLineSpans(data);
  SortLineSpans(data, lines, reverse);
  err = WriteFileAtomic(output, JoinLines(data, lines));
  if (err != 0) ShowCommandMessage(app, FileMessage(err, output));
}

void CopyCommand(App& app, const std::string& first, const std::string& second,
                 const std::string& output) {
  // The command's own messages go to nul; a file it cannot write is still
  // reported, since what follows relies on it.
  std::string a, b;
  int err_a = ReadWholeFile(first, &a);
  int err_b = ReadWholeFile(second, &b);
  if (err_a != 0 && err_b != 0) return;
  if (int err = WriteFileAtomic(output, a + b); err != 0) app.errors.Handle(err);
}

}  // namespace vemko
