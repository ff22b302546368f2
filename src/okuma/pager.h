// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer okuma: a full-screen pager for code page 857 text files with
// CR LF lines (and the program's own UTF-8 ones), drawn on the Console
// like every screen of Vemko.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace vemko {

// Case-insensitive search in code page 857 text: ASCII and the Turkish
// letters fold to their capitals, and the four letters i, I, dotted I and
// dotless i count as one, so that a search finds a word whichever of them
// the text or the keyboard used.
uint8_t FoldLetter(uint8_t byte);
std::string FoldText(std::string_view text);

// A text file as the viewer shows it: split at LF, the CR of CR LF and
// stray CRs and form feeds dropped, tabs expanded to columns of eight, and
// nothing after a DOS end-of-file mark (1Ah). Holds the bytes once and a
// sparse index of line starts, so that a file of millions of short lines
// costs little more than its size.
// The bytes the viewer shows of a file: a UTF-8 file (IsUtf8Text, as
// N.REC is) in the screen's code page, a code page 857 file as it is.
std::string ShownBytes(std::string file_bytes);

class ViewText {
 public:
  explicit ViewText(std::string bytes);
  size_t line_count() const { return line_count_; }
  // The widest line in columns, tabs expanded.
  size_t widest() const { return widest_; }
  // Line i (0-based, < line_count) as shown, from column first_column
  // (0-based) for at most width columns.
  std::string Slice(size_t i, size_t first_column, size_t width) const;
  std::string Line(size_t i) const { return Slice(i, 0, SIZE_MAX); }
  // The first line from `from` on (forward) or from `from` back (backward)
  // whose shown text, folded (see FoldText), holds `folded`; -1 when none.
  long Find(std::string_view folded, long from, bool forward) const;

 private:
  static constexpr size_t kIndexStep = 64;  // one indexed start per this many lines
  size_t LineStart(size_t i) const;

  std::string bytes_;
  std::vector<size_t> starts_;  // start of line k * kIndexStep
  size_t line_count_ = 0;
  size_t widest_ = 0;
};

class Pager {
 public:
  // The text rows are all rows but the last, the status line: 24 on a
  // terminal of 25 rows or more, 23 on one of 24.
  static constexpr int kRows = 25;
  static constexpr int kSideStep = 8;   // columns moved by Left and Right
  static constexpr size_t kMaxPattern = 70;

  // `title` is shown on the status line (code page 857 bytes).
  Pager(Console& con, std::string title, ViewText text);

  // Tells the terminal's rows (by default the page has kRows rows).
  void SetTerminalRows(std::function<int()> rows) { terminal_rows_ = std::move(rows); }
  // What P (or p) does: prints the file and says how that went, in a few
  // words for the status line. Without it P does nothing.
  void SetPrint(std::function<std::string()> print) { print_ = std::move(print); }
  // Draws again when the terminal's rows no longer fit the page.
  void Fit();
  // Draws the page at the current position.
  void Draw();
  // Acts on one key in the DOS form; false when the key leaves the viewer
  // (Esc, q, Q, Ctrl+C; Esc only closes the search prompt).
  bool HandleKey(const std::string& key);
  // Draws, then reads keys until one leaves.
  void Run();

  long top() const { return top_; }   // first line shown, 0-based
  long left() const { return left_; }  // first column shown, 0-based
  int text_rows() const { return WantedRows() - 1; }
  bool prompting() const { return prompting_; }

 private:
  int WantedRows() const;
  long LastTop() const;
  long LastLeft() const;
  void Put(int row, int column, std::string_view text, uint8_t attr);
  void Mark(int row, size_t index);
  void DrawStatus();
  bool PromptKey(const std::string& key);
  // Shows the next line (forward) or the one before (backward) holding the pattern.
  void Search(long from, bool forward);

  Console& con_;
  std::string title_;
  ViewText text_;
  std::function<int()> terminal_rows_;
  std::function<std::string()> print_;
  long top_ = 0, left_ = 0;
  bool prompting_ = false;
  std::string typed_;    // the search text being typed
  std::string pattern_;  // the last search, folded
  std::string message_;  // shown on the status line until the next key
};

// Shows a message on an otherwise empty viewer screen until a key comes.
void ShowViewerMessage(Console& con, std::string_view message);

}  // namespace vemko
