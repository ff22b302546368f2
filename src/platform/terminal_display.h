// SPDX-License-Identifier: GPL-3.0-or-later
// The Screen on a real terminal, drawn with escape sequences of our own:
// only the cells that changed since the last frame, an attribute only when
// it changes, and the whole frame in one write(2).
#pragma once

#include <string>
#include <vector>

#include "console/devices.h"
#include "console/screen.h"
#include "platform/terminal_caps.h"

namespace vemko {

class TerminalSession;

// The VGA palette entry of a PC colour (0-15) as 0xRRGGBB.
unsigned VgaRgb(int colour);
// The nearest entry of the xterm 256-colour palette (16-255) to a PC colour.
int Nearest256(int colour);

// Turns what the terminal shows into the next frame. Pure: keeps its idea
// of the terminal (cells, attribute, cursor) and appends bytes to a string.
class FrameEncoder {
 public:
  explicit FrameEncoder(const TerminalCaps& caps);
  explicit FrameEncoder(ColorMode mode) : FrameEncoder(DefaultTerminalCaps(mode)) {}
  // The terminal's contents are unknown: the next frame clears and repaints.
  void Invalidate() {
    valid_ = false;
    cursor_shown_ = -1;
  }
  // Shows `rows` screen rows from first_row on terminal rows 1..rows, and
  // the cursor (its row counted on the screen).
  void Encode(const Screen& screen, int first_row, int rows, const CursorInfo& cursor,
              std::string* out);

 private:
  void MoveTo(int row, int column, const Cell* row_cells, std::string* out);
  // What the terminal is sent for a cell: the PC attribute, or in mono
  // kMonoBit and the MonoLook's bits.
  int TerminalAttr(const Cell& cell) const;
  void SetAttribute(int attr, std::string* out);
  void AppendColour(int colour, bool background, std::string* out) const;

  ColorMode mode_;
  bool column_move_, row_move_;
  std::string hide_cursor_, show_cursor_;
  bool valid_ = false;
  int rows_ = 0;
  std::vector<Cell> shown_;
  int attr_ = -1;                  // the terminal's attribute, -1 unknown
  int at_row_ = -1, at_col_ = -1;  // the terminal's cursor, -1 unknown
  int cursor_shown_ = -1;          // -1 unknown
};

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(TerminalSession& session, const TerminalCaps& caps);
  TerminalDisplay(TerminalSession& session, ColorMode mode)
      : TerminalDisplay(session, DefaultTerminalCaps(mode)) {}
  void Present(const Screen& screen, const CursorInfo& cursor) override;
  void Bell() override;
  void Flash() override;
  void Suspend() override;
  void Resume() override;
  // Acts on a change of the window size: the last frame is drawn again.
  void Refresh();

  // The bytes of the frames so far (for measuring).
  size_t bytes_written() const { return bytes_written_; }

 private:
  void Show();
  void Write(const std::string& bytes);

  TerminalSession& session_;
  FrameEncoder encoder_;
  std::vector<TerminalCaps::FlashPart> flash_;
  Screen last_;
  CursorInfo last_cursor_;
  bool dirty_ = true;
  int term_rows_ = 25, term_cols_ = 80;
  bool notice_shown_ = false;
  int view_top_ = 0;  // screen rows above the view (see ViewTop)
  std::string out_;
  size_t bytes_written_ = 0;
};

}  // namespace vemko
