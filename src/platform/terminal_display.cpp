// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_display.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminal_mono.h"
#include "platform/terminal_session.h"
#include "platform/terminal_viewport.h"
#include "system/codepage.h"

namespace vemko {
namespace {

// Turns screens into escape sequences and writes them to the session's output. TerminalDisplay
// compares each Screen with the last one, picks the rows that fit and hands them to FrameEncoder,
// which keeps a model of the terminal's cells, attribute and cursor and sends only the
// differences. The model holds only while the terminal really got those bytes. So a cut write, a
// resize, a resume or the too-small notice calls Invalidate, and the next frame is a full repaint.
constexpr std::array<unsigned, 16> kVga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// PC colour order (blue first) to ANSI order (red first).
constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kTooSmall[] = "terminal too small: 80x24 needed";
// Lies above the eight bits of a PC attribute, so SetAttribute can tell the two encodings apart. A
// mono cell with no look at all is 0x100, not 0.
constexpr int kMonoBit = 0x100;
constexpr char kTooSmallHelp[] = "enlarge the window, or press Ctrl+C to end";

// Takes 16 to 255: a 6x6x6 colour cube up to 231, then greys. Index 124 gives i = 108, levels 3,
// 0, 0, so 0xAF0000.
constexpr unsigned Rgb256(int index) {
  if (index >= 232) {
    unsigned v = 8 + 10 * static_cast<unsigned>(index - 232);
    return v << 16 | v << 8 | v;
  }
  constexpr unsigned kLevels[6] = {0, 95, 135, 175, 215, 255};
  int i = index - 16;
  return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

// The squared distance is enough, as results are only compared: 0xAF0000 and 0xAA0000 are 25
// apart.
constexpr long Distance(unsigned a, unsigned b) {
  long dr = static_cast<long>(a >> 16) - static_cast<long>(b >> 16);
  long dg = static_cast<long>(a >> 8 & 0xFF) - static_cast<long>(b >> 8 & 0xFF);
  long db = static_cast<long>(a & 0xFF) - static_cast<long>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

void AppendInt(std::string* out, int n) { *out += std::to_string(n); }

}  // namespace

unsigned VgaRgb(int colour) { return kVga[static_cast<size_t>(colour & 15)]; }

int Nearest256(int colour) {
  // Worked out when the program is built, not at every start.
  static constexpr std::array<int, 16> table = [] {
    std::array<int, 16> t{};
    for (int c = 0; c < 16; ++c) {
      int best = 16;
      for (int i = 17; i < 256; ++i)
        if (Distance(Rgb256(i), kVga[c]) < Distance(Rgb256(best), kVga[c])) best = i;
      t[c] = best;
    }
    return t;
  }();
  return table[static_cast<size_t>(colour & 15)];
}

// --- FrameEncoder ---

FrameEncoder::FrameEncoder(const TerminalCaps& caps)
    : mode_(caps.colour),
      column_move_(caps.column_move),
      row_move_(caps.row_move),
      hide_cursor_(caps.hide_cursor),
      show_cursor_(caps.show_cursor) {}

// In mono the look depends on the character as well as the attribute, so it must be asked for cell
// by cell.
int FrameEncoder::TerminalAttr(const Cell& cell) const {
  if (mode_ != ColorMode::kMono) return cell.attr;
  MonoLook look = MonoFor(cell.attr, cell.ch);
  return kMonoBit | (look.bold ? 1 : 0) | (look.underline ? 2 : 0) | (look.blink ? 4 : 0) | (look.reverse ? 8 : 0);
}

// Adds only the parameters; SetAttribute writes the introducer and the final m around them.
void FrameEncoder::AppendColour(int colour, bool background, std::string* out) const {
  switch (mode_) {
    case ColorMode::kDirect: {
      unsigned rgb = VgaRgb(colour);
      *out += background ? "48;2;" : "38;2;";
      AppendInt(out, static_cast<int>(rgb >> 16));
      *out += ';';
      AppendInt(out, static_cast<int>(rgb >> 8 & 0xFF));
      *out += ';';
      AppendInt(out, static_cast<int>(rgb & 0xFF));
      break;
    }
    case ColorMode::k256:
      *out += background ? "48;5;" : "38;5;";
      AppendInt(out, Nearest256(colour));
      break;
    case ColorMode::kAnsi16:
      // Colour 12 as foreground is 90 + kAnsi[4] = 91. Backgrounds arrive as 0 to 7, so they need
      // no bright range.
      AppendInt(out, (background ? 40 : (colour >= 8 ? 90 : 30)) + kAnsi[colour & 7]);
      break;
    case ColorMode::kMono: break;
  }
}

void FrameEncoder::SetAttribute(int attr, std::string* out) {
  if (attr_ == attr) return;
  if (attr & kMonoBit) {
    // Always from a reset: the oldest terminals know no way to end one attribute.
    *out += "\x1b[0";
    if (attr & 1) *out += ";1";
    if (attr & 2) *out += ";4";
    if (attr & 4) *out += ";5";
    if (attr & 8) *out += ";7";
    *out += 'm';
    attr_ = attr;
    return;
  }
  int fg = attr & 15, bg = attr >> 4 & 7;
  bool blink = attr & 0x80;
  *out += "\x1b[";
  size_t start = out->size();
  auto sep = [&] {
    if (out->size() > start) *out += ';';
  };
  // With the attribute unknown, a reset comes first and everything is stated: 0x1F in 16 colours
  // becomes 0;97;44.
  if (attr_ < 0) {
    *out += '0';
    if (blink) *out += ";5";
    sep();
    AppendColour(fg, false, out);
    sep();
    AppendColour(bg, true, out);
  } else {
    // Attributes that differ do so in blink, foreground or background, so at least one parameter
    // follows. An empty list would mean a reset.
    bool was_blink = attr_ & 0x80;
    if (blink != was_blink) *out += blink ? "5" : "25";
    if (fg != (attr_ & 15)) {
      sep();
      AppendColour(fg, false, out);
    }
    if (bg != (attr_ >> 4 & 7)) {
      sep();
      AppendColour(bg, true, out);
    }
  }
  *out += 'm';
  attr_ = attr;
}

namespace {

static_assert(sizeof(Cell) == 2, "cells compare as bytes");

bool SameCells(const Cell* a, const Cell* b, size_t count) {
  return std::memcmp(a, b, count * sizeof(Cell)) == 0;
}

// Holds for 1 to 999. MoveTo compares these lengths, so they must match what AppendInt writes.
size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// CSI, an optional count (left out when it is 1), and the final byte.
size_t RelativeLength(int n) { return n == 1 ? 3 : 3 + Digits(n); }

void AppendRelative(std::string* out, int n, char final) {
  *out += "\x1b[";
  if (n != 1) AppendInt(out, n);
  *out += final;
}

}  // namespace

// The shortest of: the unchanged cells between rewritten (same row, forward,
// same attribute), a relative move, a one-coordinate absolute move, CUP.
void FrameEncoder::MoveTo(int row, int column, const Cell* row_cells, std::string* out) {
  if (at_row_ == row && at_col_ == column) return;
  // CUP: the column is left out when it is 1, both when at the home cell.
  size_t cup = row == 1 && column == 1 ? 3 : 3 + Digits(row) + (column > 1 ? 1 + Digits(column) : 0);
  // CUP is the starting choice because it needs no known position; the other ways are considered
  // only when the row or column already matches.
  enum { kCup, kFill, kRight, kLeft, kColumn, kDown, kUp, kRowOnly } best = kCup;
  size_t best_length = cup;
  auto consider = [&](decltype(best) way, size_t length) {
    // On a tie the way considered first stays. From column 10 to 13 in row 5, CUP costs 7 bytes,
    // the column move 5, the relative move 4, and three ASCII cells 3.
    if (length < best_length) {
      best = way;
      best_length = length;
    }
  };
  std::string fill;
  if (at_row_ == row && at_col_ > 0) {
    if (column_move_) consider(kColumn, 3 + Digits(column));
    if (column > at_col_) {
      consider(kRight, RelativeLength(column - at_col_));
      if (row_cells) {
        bool same_attr = true;
        // The cells passed over already stand on the terminal as row_cells has them, so sending
        // them again only moves the cursor. The length is in UTF-8 bytes, and the loop stops once
        // the fill can no longer win.
        for (int c = at_col_; c < column && same_attr && fill.size() < best_length; ++c) {
          same_attr = TerminalAttr(row_cells[c - 1]) == attr_;
          AppendGlyphUtf8(fill, row_cells[c - 1].ch);
        }
        if (same_attr) consider(kFill, fill.size());
      }
    } else {
      consider(kLeft, RelativeLength(at_col_ - column));
    }
  } else if (at_col_ == column && at_row_ > 0) {
    if (row_move_) consider(kRowOnly, 3 + Digits(row));
    consider(row > at_row_ ? kDown : kUp, RelativeLength(std::abs(row - at_row_)));
  }
  switch (best) {
    case kFill: *out += fill; break;
    case kRight: AppendRelative(out, column - at_col_, 'C'); break;
    case kLeft: AppendRelative(out, at_col_ - column, 'D'); break;
    case kDown: AppendRelative(out, row - at_row_, 'B'); break;
    case kUp: AppendRelative(out, at_row_ - row, 'A'); break;
    case kColumn:
      *out += "\x1b[";
      AppendInt(out, column);
      *out += 'G';
      break;
    case kRowOnly:
      *out += "\x1b[";
      AppendInt(out, row);
      *out += 'd';
      break;
    case kCup:
      *out += "\x1b[";
      if (row != 1 || column != 1) AppendInt(out, row);
      if (column > 1) {
        *out += ';';
        AppendInt(out, column);
      }
      *out += 'H';
      break;
  }
  at_row_ = row;
  at_col_ = column;
}

void FrameEncoder::Encode(const Screen& screen, int first_row, int rows, const CursorInfo& cursor,
                          std::string* out) {
  constexpr int kCols = Screen::kColumns;
  bool repaint = !valid_ || rows != rows_;
  if (repaint) {
    *out += "\x1b[0m\x1b[2J";
    rows_ = rows;
    // A repaint sends each cell without comparing, blanks included, so only the size matters here.
    shown_.assign(static_cast<size_t>(rows) * kCols, Cell{});
    attr_ = -1;
    at_row_ = at_col_ = -1;
    valid_ = true;
  }
  for (int r = 1; r <= rows; ++r) {
    // r counts terminal rows and first_row screen rows: with first_row 6, terminal row 1 shows
    // screen row 6. shown_ goes by terminal row, so a moved view is compared with what stood there
    // before.
    const Cell* src = &screen.at(first_row + r - 1, 1);
    Cell* dst = &shown_[static_cast<size_t>(r - 1) * kCols];
    if (!repaint && SameCells(src, dst, kCols)) continue;
    for (int c = 1; c <= kCols; ++c) {
      if (!repaint && src[c - 1] == dst[c - 1]) continue;
      MoveTo(r, c, src, out);
      SetAttribute(TerminalAttr(src[c - 1]), out);
      AppendGlyphUtf8(*out, src[c - 1].ch);
      dst[c - 1] = src[c - 1];
      if (c < kCols) {
        // Relies on each glyph taking one terminal column.
        at_col_ = c + 1;
      } else {
        at_row_ = at_col_ = -1;  // at the right margin: where it stands depends on the terminal
      }
    }
  }
  // A cursor outside the view is hidden: with first_row 6, screen row 10 is terminal row 5, but
  // screen row 3 gives -2.
  int row = cursor.row - first_row + 1;
  bool visible = cursor.visible && row >= 1 && row <= rows;
  if (visible) {
    MoveTo(row, cursor.column, &screen.at(first_row + row - 1, 1), out);
    // The unknown state, -1, differs from both 0 and 1, so the first frame after Invalidate states
    // the cursor's visibility either way.
    if (cursor_shown_ != 1) *out += show_cursor_;
  } else if (cursor_shown_ != 0) {
    *out += hide_cursor_;
  }
  cursor_shown_ = visible ? 1 : 0;
}

// --- TerminalDisplay ---

TerminalDisplay::TerminalDisplay(TerminalSession& session, const TerminalCaps& caps)
    : session_(session), encoder_(caps), flash_(caps.flash) {
  session_.Size(&term_rows_, &term_cols_);
}

void TerminalDisplay::Write(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(session_.out_fd(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A non-blocking output that is full gets up to a second to drain; a timeout or an error on
      // the descriptor gives the frame up.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd pfd{session_.out_fd(), POLLOUT, 0};
        int ready = ::poll(&pfd, 1, 1000);
        if (ready < 0 && errno == EINTR) continue;  // a resize, say: try again
        if (ready > 0 && !(pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
      }
      // The frame was cut short and what the terminal shows is unknown: the
      // next one is drawn whole. A terminal that is gone ends the key wait.
      encoder_.Invalidate();
      notice_shown_ = false;
      dirty_ = true;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Reached only when all the bytes went out; a cut frame is not counted.
  bytes_written_ += bytes.size();
}

void TerminalDisplay::Present(const Screen& screen, const CursorInfo& cursor) {
  // Must come before the comparison below: an unchanged screen would otherwise return without
  // being drawn at the new size. dirty_ gets it past that test.
  if (TerminalSession::TakeResize()) {
    session_.Size(&term_rows_, &term_cols_);
    encoder_.Invalidate();
    notice_shown_ = false;
    dirty_ = true;
  }
  // The row counts are compared first, so that SameCells never reads past the smaller of two
  // screens.
  if (!dirty_ && screen.rows() == last_.rows() &&
      SameCells(screen.cells().data(), last_.cells().data(), screen.cells().size()) && cursor.row == last_cursor_.row &&
      cursor.column == last_cursor_.column && cursor.visible == last_cursor_.visible)
    return;
  if (screen.rows() != last_.rows()) view_top_ = 0;
  last_ = screen;
  last_cursor_ = cursor;
  // Cleared before Show, because a failed Write inside it sets dirty_ again; the other order would
  // lose that request for a redraw.
  dirty_ = false;
  Show();
}

void TerminalDisplay::Show() {
  out_.clear();
  if (term_cols_ < kLeastColumns || term_rows_ < kLeastRows) {
    if (!notice_shown_) {
      out_ = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
      auto cols = static_cast<size_t>(std::max(term_cols_, 0));
      // The - 1 drops the terminating zero, and the cut to the width keeps the text from wrapping:
      // 20 columns get the first 20 characters.
      out_.append(kTooSmall, std::min(sizeof kTooSmall - 1, cols));
      if (term_rows_ > 1) {
        out_ += "\r\n";
        out_.append(kTooSmallHelp, std::min(sizeof kTooSmallHelp - 1, cols));
      }
      notice_shown_ = true;
      // The notice has overwritten the cells the encoder remembers, so the first frame after it
      // must repaint.
      encoder_.Invalidate();
      Write(out_);
    }
    return;
  }
  notice_shown_ = false;
  int rows = std::min(term_rows_, last_.rows());
  view_top_ = ViewTop(last_, last_cursor_, term_rows_, view_top_);
  // view_top_ counts the rows above the view, while Encode wants the first row shown, counted from
  // 1.
  encoder_.Encode(last_, view_top_ + 1, rows, last_cursor_, &out_);
  if (!out_.empty()) Write(out_);
}

// Redraws from the stored last_ and last_cursor_, so it needs no new Present. As there, dirty_ is
// cleared before Show so that a failed write can set it again.
void TerminalDisplay::Refresh() {
  if (!TerminalSession::TakeResize()) return;
  session_.Size(&term_rows_, &term_cols_);
  encoder_.Invalidate();
  notice_shown_ = false;
  dirty_ = false;
  Show();
}

// BEL changes neither cells nor cursor, so the encoder's model stays valid.
void TerminalDisplay::Bell() { Write("\a"); }

// The terminal's own visible bell, its delays waited here.
void TerminalDisplay::Flash() {
  for (const auto& part : flash_) {
    if (!part.bytes.empty()) Write(part.bytes);
    if (part.pause_ms > 0) {
      // The nanoseconds must stay below one second; Pieces caps a pause at 200 ms, which is
      // 200000000 here.
      timespec pause{0, part.pause_ms * 1000000L};
      // nanosleep puts the time left back into pause, so after a signal only the rest is waited.
      while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
      }
    }
  }
}

void TerminalDisplay::Suspend() { session_.Stop(); }

// Other output may have reached the terminal and its size may have changed meanwhile, so both are
// treated as new. Nothing is drawn here: dirty_ makes the next Present draw even an unchanged
// screen.
void TerminalDisplay::Resume() {
  session_.Start();
  session_.Size(&term_rows_, &term_cols_);
  encoder_.Invalidate();
  notice_shown_ = false;
  dirty_ = true;
}

}  // namespace vemko
