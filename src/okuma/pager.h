// The viewer okuma: a full-screen pager for code page 857 text files with
// CR LF lines, drawn on the Console like every screen of Vemko.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace vemko {

// The lines of a text file as the viewer shows them: split at LF, the CR
// of CR LF and stray CRs and form feeds dropped, tabs expanded to columns of
// eight, and nothing after a DOS end-of-file mark (1Ah).
std::vector<std::string> ViewLines(std::string_view bytes);

class Pager {
 public:
  static constexpr int kTextRows = 24;  // rows 1-24; row 25 is the status line
  static constexpr int kSideStep = 8;   // columns moved by Left and Right

  // `title` is shown on the status line (code page 857 bytes).
  Pager(Console& con, std::string title, std::vector<std::string> lines);

  // Draws the page at the current position.
  void Draw();
  // Acts on one key in the DOS form; false when the key leaves the viewer
  // (Esc, q, Q, Ctrl+C).
  bool HandleKey(const std::string& key);
  // Draws, then reads keys until one leaves.
  void Run();

  int top() const { return top_; }    // first line shown, 0-based
  int left() const { return left_; }  // first column shown, 0-based

 private:
  int LastTop() const;
  int LastLeft() const;
  void Put(int row, int column, std::string_view text, uint8_t attr);

  Console& con_;
  std::string title_;
  std::vector<std::string> lines_;
  size_t widest_ = 0;
  int top_ = 0, left_ = 0;
};

// Shows a message on an otherwise empty viewer screen until a key comes.
void ShowViewerMessage(Console& con, std::string_view message);

}  // namespace vemko
