// The viewer okuma: a full-screen pager for code page 857 text files with
// CR LF lines, drawn on the Console like every screen of Vemko.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace vemko {

// A text file as the viewer shows it: split at LF, the CR of CR LF and
// stray CRs and form feeds dropped, tabs expanded to columns of eight, and
// nothing after a DOS end-of-file mark (1Ah). Holds the bytes once and a
// sparse index of line starts, so that a file of millions of short lines
// costs little more than its size.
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
  static constexpr int kTextRows = 24;  // rows 1-24; row 25 is the status line
  static constexpr int kSideStep = 8;   // columns moved by Left and Right

  // `title` is shown on the status line (code page 857 bytes).
  Pager(Console& con, std::string title, ViewText text);

  // Draws the page at the current position.
  void Draw();
  // Acts on one key in the DOS form; false when the key leaves the viewer
  // (Esc, q, Q, Ctrl+C).
  bool HandleKey(const std::string& key);
  // Draws, then reads keys until one leaves.
  void Run();

  long top() const { return top_; }   // first line shown, 0-based
  long left() const { return left_; }  // first column shown, 0-based

 private:
  long LastTop() const;
  long LastLeft() const;
  void Put(int row, int column, std::string_view text, uint8_t attr);

  Console& con_;
  std::string title_;
  ViewText text_;
  long top_ = 0, left_ = 0;
};

// Shows a message on an otherwise empty viewer screen until a key comes.
void ShowViewerMessage(Console& con, std::string_view message);

}  // namespace vemko
