// SPDX-License-Identifier: GPL-3.0-or-later
// The console: one text screen with colours, a cursor, a scrolling area and
// the status line, the keyboard and the speaker. Every screen of Vemko draws
// and reads keys through these operations only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/screen.h"
#include "console/tune.h"

namespace vemko {

enum class CursorState { kHidden, kBlock };

// Thrown to end the program (Alt+X, End program) after the screen has been
// cleared to light grey on black.
struct ExitRequest {};

// DOS scan codes of the extended keys the system reacts to.
namespace keys {
inline constexpr char kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr char kF1 = 59, kF2 = 60, kF3 = 61, kDel = 83, kHome = 71, kEnd = 79;
inline constexpr char kPgUp = 73, kPgDn = 81;
inline constexpr char kAltE = 18, kAltU = 22, kAltI = 23, kAltO = 24, kAltS = 31;
inline constexpr char kAltD = 32, kAltG = 34, kAltH = 35, kAltX = 45, kAltC = 46;
// The key string of an extended key.
inline std::string Extended(char scan) { return std::string{'\0', scan}; }
inline bool IsExtended(const std::string& key, char scan) {
  return key.size() == 2 && key[0] == '\0' && key[1] == scan;
}
}  // namespace keys

class Console {
 public:
  Console(Display& display, KeySource& keys, ToneSink& speaker);

  // Run-time errors of console operations (5, 53, 54, 61) go here.
  void SetErrorReporter(std::function<void(int)> reporter) { report_ = std::move(reporter); }

  // --- screen ---
  void SetColor(std::optional<int> foreground, std::optional<int> background = std::nullopt);
  void Locate(int row, int column, std::optional<CursorState> state = std::nullopt);
  void PrintText(std::string_view text, bool line_end = false);
  // A number in the printed number form (blank or sign, digits, blank).
  void PrintNumber(double value, bool line_end = false);
  int CurrentRow();
  int CurrentColumn() const;
  void ClearScreen();
  void SetScrollArea(int top, int bottom);
  void DrawWindow(int row, int column, int width, int height, int colour, int show);
  void ScrollRegionUp(int top, int left, int bottom, int right);
  void ScrollRegionDown(int top, int left, int bottom, int right);
  void SaveScreen();
  void RestoreScreen();
  // Switches between the 25-row text screen and the 30-row grid of the
  // graphics mode; either way the new screen is black.
  void SetScreenRows(int rows);

  // --- keyboard ---
  std::string PollKey();
  std::string WaitKey();
  void DiscardKeys();
  bool CapsLock() const { return keys_.CapsLock(); }

  // --- sound ---
  void PlayTone(double frequency, double ticks);
  void PlayTune(std::string_view tune);
  void Beep();
  // The cues that mean "refused" or "error": heard where the speaker
  // sounds, else the screen flashes instead (sound off, no device).
  void PlayRefusal(double frequency, double ticks);
  void PlayErrorTune(std::string_view tune);
  void ErrorSignal();
  TuneSettings& tune_settings() { return tune_; }

  // --- state, for screens and tests ---
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  uint8_t attribute() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool past_end() const { return past_end_; }
  int scroll_top() const { return scroll_top_; }
  int scroll_bottom() const { return scroll_bottom_; }
  // The row and column without moving a pending line end.
  int raw_row() const { return row_; }
  // Sends the screen to the display.
  void Flush();
  // Repaints every cell after another program had the terminal.
  void Suspend();
  void Resume();
  Display& display() { return display_; }
  KeySource& key_source() { return keys_; }

  void Raise(int code) {
    if (report_) report_(code);
  }

 private:
  void PutChar(uint8_t ch);
  void NewLine();
  void ScrollArea();
  // Zero-based rectangle on the screen; error 5 otherwise.
  bool RegionFits(int top, int left, int bottom, int right);

  Display& display_;
  KeySource& keys_;
  ToneSink& speaker_;
  std::function<void(int)> report_;
  Screen screen_;
  int fg_ = 7, bg_ = 0;
  int row_ = 1, col_ = 1;
  bool past_end_ = false;
  bool cursor_visible_ = false;
  int scroll_top_ = 1, scroll_bottom_ = 24;
  TuneSettings tune_;
};

}  // namespace vemko
