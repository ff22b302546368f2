// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include "system/number_format.h"

namespace vemko {

// Text is drawn into a screen of cells held in memory, at a cursor and in colours kept between
// calls; Flush hands the cells and cursor to the display. Reading a key or sounding a tone flushes
// first, so what was drawn is presented by then. Filling the last column leaves a pending move,
// past_end_, which the next character or CurrentRow carries out. Positions, colours and areas out
// of range go to Raise(5) before the call changes anything.
Console::Console(Display& display, KeySource& keys, ToneSink& speaker)
    : display_(display), keys_(keys), speaker_(speaker) {}

uint8_t Console::attribute() const {
  // Foreground in the low four bits, background in the next three, and the top bit for foregrounds
  // 16 to 31: foreground 17 on background 9 gives 16 + 1 + 128 = 145.
  return static_cast<uint8_t>((bg_ % 8) * 16 + (fg_ % 16) + (fg_ >= 16 ? 128 : 0));
}

void Console::SetColor(std::optional<int> foreground, std::optional<int> background) {
  // Both are checked before either is stored, so a bad background does not leave a new foreground
  // behind.
  if ((foreground && (*foreground < 0 || *foreground > 31)) ||
      (background && (*background < 0 || *background > 15))) {
    Raise(5);
    return;
  }
  if (foreground) fg_ = *foreground;
  if (background) bg_ = *background;
}

void Console::Locate(int row, int column, std::optional<CursorState> state) {
  if (row < 1 || row > screen_.rows() || column < 1 || column > Screen::kColumns) {
    Raise(5);
    return;
  }
  row_ = row;
  col_ = column;
  // Otherwise the next character would first move on to the row below the place asked for.
  past_end_ = false;
  if (state) cursor_visible_ = (*state == CursorState::kBlock);
}

void Console::ScrollArea() {
  int top = scroll_top_, bottom = scroll_bottom_;
  // From the top down, so each row is copied before it is overwritten.
  for (int r = top; r < bottom; ++r)
    for (int c = 1; c <= Screen::kColumns; ++c) screen_.at(r, c) = screen_.at(r + 1, c);
  Cell blank{' ', attribute()};
  for (int c = 1; c <= Screen::kColumns; ++c) screen_.at(bottom, c) = blank;
}

void Console::NewLine() {
  past_end_ = false;
  col_ = 1;
  // Also true below the area: with an area of 1 to 24, a line end on row 25 scrolls it and puts
  // the cursor on row 24.
  if (row_ >= scroll_bottom_) {
    ScrollArea();
    row_ = scroll_bottom_;
  } else {
    ++row_;
  }
}

void Console::PutChar(uint8_t ch) {
  // The move waits for another character, so filling the last column of the bottom row does not
  // scroll by itself.
  if (past_end_) NewLine();
  screen_.at(row_, col_) = Cell{ch, attribute()};
  if (col_ == Screen::kColumns) {
    past_end_ = true;
  } else {
    ++col_;
  }
}

void Console::PrintText(std::string_view text, bool line_end) {
  for (char c : text) PutChar(static_cast<uint8_t>(c));
  // Clears a pending move too, so a text that exactly fills the row goes down one row, not two.
  if (line_end) NewLine();
}

void Console::PrintNumber(double value, bool line_end) {
  PrintText(FormatNumber(value), line_end);
}

int Console::CurrentRow() {
  // This query can move the cursor and even scroll the area.
  if (past_end_) NewLine();
  return row_;
}

// Reports the column after a pending move without making it; ask for the row first to get a
// matching pair.
int Console::CurrentColumn() const { return past_end_ ? 1 : col_; }

void Console::ClearScreen() {
  Cell blank{' ', attribute()};
  for (auto& cell : screen_.cells()) cell = blank;
  row_ = 1;
  col_ = 1;
  past_end_ = false;
}

void Console::SetScrollArea(int top, int bottom) {
  if (top < 1 || bottom > screen_.rows() || top > bottom) {
    Raise(5);
    return;
  }
  scroll_top_ = top;
  scroll_bottom_ = bottom;
  row_ = top;
  col_ = 1;
  past_end_ = false;
}

void Console::SetScreenRows(int rows) {
  screen_ = Screen(rows);
  for (auto& cell : screen_.cells()) cell = Cell{' ', 0};
  scroll_top_ = 1;
  // On 25 rows the last one stays outside the area, so scrolling leaves it in place.
  scroll_bottom_ = rows == 25 ? 24 : rows;
  row_ = 1;
  col_ = 1;
  past_end_ = false;
}

// The frame takes width + 4 columns and height + 2 rows, and its shadow one more of each: width 10
// and height 3 cover 15 by 6 cells. With show 0 that same block is filled with the pattern
// instead. The cursor is put back afterwards, but the colours stay as last set.
void Console::DrawWindow(int row, int column, int width, int height, int colour, int show) {
  SetColor(1, 7);
  // Asking for the row settles a pending move past column 80.
  const int saved_row = CurrentRow(), saved_col = CurrentColumn();
  if (show == 0) {
    std::string pattern(width + 5, static_cast<char>(0xB0));
    for (int i = 1; i <= height + 3; ++i) {
      Locate(row + i - 1, column);
      PrintText(pattern, true);
    }
  } else {
    SetColor(colour);
    Locate(row, column);
    PrintText("\xC9" + std::string(width + 2, '\xCD') + "\xBB", true);
    for (int i = 1; i <= height; ++i) {
      Locate(row + i, column);
      PrintText("\xBA" + std::string(width + 2, ' ') + "\xBA");
      SetColor(7, 0);
      PrintText("\xB0", true);
      SetColor(colour, 7);
    }
    Locate(row + height + 1, column);
    PrintText("\xC8" + std::string(width + 2, '\xCD') + "\xBC");
    SetColor(7, 0);
    PrintText("\xB0");
    SetColor(colour, 7);
    Locate(row + height + 2, column + 2);
    SetColor(7, 0);
    // This line end scrolls the area if the shadow's row is at or below its bottom, which shifts
    // the window just drawn.
    PrintText(std::string(width + 3, '\xB0'), true);
    SetColor(colour, 7);
  }
  Locate(saved_row, saved_col);
}

bool Console::RegionFits(int top, int left, int bottom, int right) {
  // Regions count from 0, unlike Locate, so 24 is the last row of 25; the scrolling loops add 1
  // for the screen's cells.
  if (top < 0 || left < 0 || top > bottom || left > right || bottom >= screen_.rows() ||
      right >= Screen::kColumns) {
    Raise(5);
    return false;
  }
  return true;
}

void Console::ScrollRegionUp(int top, int left, int bottom, int right) {
  if (!RegionFits(top, left, bottom, right)) return;
  for (int r = top; r < bottom; ++r)
    for (int c = left; c <= right; ++c) screen_.at(r + 1, c + 1) = screen_.at(r + 2, c + 1);
  // The freed row gets attribute 0, not the current colours as in ScrollArea.
  for (int c = left; c <= right; ++c) screen_.at(bottom + 1, c + 1) = Cell{' ', 0};
}

void Console::ScrollRegionDown(int top, int left, int bottom, int right) {
  if (!RegionFits(top, left, bottom, right)) return;
  // From the bottom up; the other way round, the top row would be copied over the whole region.
  for (int r = bottom; r > top; --r)
    for (int c = left; c <= right; ++c) screen_.at(r + 1, c + 1) = screen_.at(r, c + 1);
  for (int c = left; c <= right; ++c) screen_.at(top + 1, c + 1) = Cell{' ', 0};
}

std::string Console::PollKey() {
  Flush();
  return keys_.Poll();
}

std::string Console::WaitKey() {
  Flush();
  return keys_.Wait();
}

void Console::DiscardKeys() { keys_.Discard(); }

void Console::PlayTone(double frequency, double ticks) {
  Flush();
  speaker_.Play(ToneForTicks(frequency, ticks));
}

void Console::PlayTune(std::string_view tune) {
  auto events = ParseTune(tune, tune_);
  // A tune that yields no events does not present the screen either.
  if (events.empty()) return;
  Flush();
  for (const auto& e : events) speaker_.Play(e);
}

void Console::Beep() {
  Flush();
  display_.Bell();
}

void Console::PlayRefusal(double frequency, double ticks) {
  if (speaker_.Audible()) {
    PlayTone(frequency, ticks);
    return;
  }
  Flush();
  display_.Flash();
}

void Console::PlayErrorTune(std::string_view tune) {
  if (speaker_.Audible()) {
    PlayTune(tune);
    return;
  }
  // The tune's settings carry on to the next tune, heard or not.
  if (ParseTune(tune, tune_).empty()) return;
  Flush();
  display_.Flash();
}

void Console::ErrorSignal() {
  // Without sound this comes to a single flash instead of five tones.
  if (!speaker_.Audible()) {
    PlayRefusal(1400, 1);
    return;
  }
  for (int i = 0; i < 5; ++i) PlayTone(1400, 1);
}

void Console::Flush() {
  display_.Present(screen_, CursorInfo{row_, col_, cursor_visible_});
}

void Console::Suspend() {
  Flush();
  display_.Suspend();
}

void Console::Resume() {
  display_.Resume();
  // Keys waiting from the time of suspension are dropped before the screen is presented again.
  keys_.Discard();
  Flush();
}

}  // namespace vemko
