// SPDX-License-Identifier: GPL-3.0-or-later
#include "okuma/pager.h"

#include <algorithm>
#include <cstring>

#include "system/codepage.h"
#include "system/files.h"

namespace vemko {
namespace {

// Shows a text file on the console a page at a time, with sideways scrolling, search and printing
// through a callback. ViewText splits the bytes into lines and hands out pieces by line and
// column; Pager holds the position, the pattern and the status message. Run alternates Draw and
// HandleKey, so a key changes state and the next Draw makes it visible. Lines and columns count
// from 0 in the text and from 1 on the screen.
constexpr uint8_t kTextAttr = 0x17;    // light grey on blue
constexpr uint8_t kStatusAttr = 0x30;  // black on cyan
constexpr uint8_t kNoticeAttr = 0x1E;  // yellow on blue
constexpr uint8_t kMatchAttr = 0x71;   // the text's colours reversed
constexpr char kDosEnd = 0x1A;
constexpr size_t kTabStop = 8;

std::string Number(size_t n) { return std::to_string(n); }

// Hidden bytes take no column. The ViewText constructor, Slice and Find must all skip them and
// expand tabs alike, or widths, marks and matches would no longer agree.
bool Hidden(char c) { return c == '\r' || c == '\f'; }



}  // namespace

// As the sort folds, and dotted capital I with I: a search for "i" finds
// both i's.
uint8_t FoldLetter(uint8_t byte) {
  uint8_t capital = CapitalOf(byte);
  return capital == 0x98 ? 'I' : capital;
}

// Works byte for byte, so an offset in the folded text is also a column of the shown line. Mark
// and Search rely on this.
std::string FoldText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(FoldLetter(static_cast<uint8_t>(c)));
  return out;
}

// Only the TextPart is tested and converted. Otherwise the whole input comes back, and ViewText
// makes its own cut at kDosEnd.
std::string ShownBytes(std::string file_bytes) {
  const std::string_view part = TextPart(file_bytes);
  if (IsUtf8Text(part)) return ScreenTextFromUtf8(part);
  return file_bytes;
}

ViewText::ViewText(std::string bytes) : bytes_(std::move(bytes)) {
  auto end = bytes_.find(kDosEnd);
  if (end != std::string::npos) bytes_.resize(end);
  size_t begin = 0, width = 0;
  auto add_line = [&] {
    if (line_count_ % kIndexStep == 0) starts_.push_back(begin);
    ++line_count_;
    widest_ = std::max(widest_, width);
  };
  for (size_t i = 0; i < bytes_.size(); ++i) {
    char c = bytes_[i];
    if (c == '\n') {
      add_line();
      begin = i + 1;
      width = 0;
    } else if (c == '\t') {
      // From width 3 a tab adds 5 and reaches 8; from 8 it adds a full 8.
      width += kTabStop - width % kTabStop;
    } else if (!Hidden(c)) {
      ++width;
    }
  }
  // Width decides, not bytes: a tail of nothing but hidden bytes adds no line.
  if (width > 0) add_line();  // a last line without its line end
}

size_t ViewText::LineStart(size_t i) const {
  size_t pos = starts_[i / kIndexStep];
  for (size_t k = i % kIndexStep; k > 0; --k) {
    const void* nl = std::memchr(bytes_.data() + pos, '\n', bytes_.size() - pos);
    pos = static_cast<size_t>(static_cast<const char*>(nl) - bytes_.data()) + 1;
  }
  return pos;
}

std::string ViewText::Slice(size_t i, size_t first_column, size_t width) const {
  std::string out;
  size_t column = 0;
  // Line passes SIZE_MAX as the width; the stop is held there so that the sum cannot wrap round to
  // a small column.
  size_t stop = width >= SIZE_MAX - first_column ? SIZE_MAX : first_column + width;
  for (size_t pos = LineStart(i); pos < bytes_.size() && column < stop; ++pos) {
    char c = bytes_[pos];
    if (c == '\n') break;
    if (Hidden(c)) continue;
    size_t next = c == '\t' ? column + kTabStop - column % kTabStop : column + 1;
    // A tab may straddle either edge. With first_column 5, a tab at column 3 runs to column 8 and
    // gives three spaces, for columns 5 to 7.
    for (; column < next && column < stop; ++column)
      if (column >= first_column) out += c == '\t' ? ' ' : c;
  }
  return out;
}

// The pattern must come already folded. `from` is signed so that a caller may step off either end:
// -1 or line_count_ simply finds nothing.
long ViewText::Find(std::string_view folded, long from, bool forward) const {
  if (folded.empty() || from < 0 || static_cast<size_t>(from) >= line_count_) return -1;
  if (!forward) {
    for (long i = from; i >= 0; --i)
      if (FoldText(Line(static_cast<size_t>(i))).find(folded) != std::string::npos) return i;
    return -1;
  }
  // Forward line after line from one start, without the index.
  std::string shown;
  size_t pos = LineStart(static_cast<size_t>(from));
  for (size_t i = static_cast<size_t>(from); i < line_count_; ++i) {
    shown.clear();
    for (; pos < bytes_.size() && bytes_[pos] != '\n'; ++pos) {
      char c = bytes_[pos];
      if (Hidden(c)) continue;
      if (c == '\t') {
        // One byte stands for one column here, so the size of `shown` is the current column.
        shown.append(kTabStop - shown.size() % kTabStop, ' ');
      } else {
        shown += static_cast<char>(FoldLetter(static_cast<uint8_t>(c)));
      }
    }
    ++pos;
    if (shown.find(folded) != std::string::npos) return static_cast<long>(i);
  }
  return -1;
}

Pager::Pager(Console& con, std::string title, ViewText text)
    : con_(con), title_(std::move(title)), text_(std::move(text)) {}

// Only a terminal of exactly 24 rows gets the shorter page; any other answer, or no callback,
// gives 25.
int Pager::WantedRows() const {
  return terminal_rows_ && terminal_rows_() == kRows - 1 ? kRows - 1 : kRows;
}

// 100 lines on 24 text rows give 76; a text shorter than the page gives 0.
long Pager::LastTop() const {
  return std::max(0L, static_cast<long>(text_.line_count()) - text_rows());
}

long Pager::LastLeft() const {
  long over = static_cast<long>(text_.widest()) - Screen::kColumns;
  if (over <= 0) return 0;
  // Rounded up to a whole step so that the end of the widest line can be reached: 5 columns over
  // give 8, and 9 give 16.
  return (over + kSideStep - 1) / kSideStep * kSideStep;
}

void Pager::Put(int row, int column, std::string_view text, uint8_t attr) {
  Screen& s = con_.screen();
  for (char c : text) {
    if (column > Screen::kColumns) break;
    s.at(row, column++) = Cell{static_cast<uint8_t>(c), attr};
  }
}

// Every match of the pattern on a shown line, in the text's colours reversed.
void Pager::Mark(int row, size_t index) {
  // Needs a pattern that is not empty, or reach would wrap. The slice starts up to reach columns
  // early to catch a match cut by the left edge: with 3 letters and left_ 8 it starts at 6, and a
  // match there has its last letter in screen column 1.
  size_t reach = pattern_.size() - 1;
  size_t from = static_cast<size_t>(left_) > reach ? static_cast<size_t>(left_) - reach : 0;
  std::string part = FoldText(text_.Slice(index, from, Screen::kColumns + 2 * reach));
  Screen& s = con_.screen();
  // Going on from at + 1 also finds matches that overlap.
  for (size_t at = part.find(pattern_); at != std::string::npos; at = part.find(pattern_, at + 1)) {
    for (size_t k = 0; k < pattern_.size(); ++k) {
      long column = static_cast<long>(from + at + k) - left_ + 1;
      if (column >= 1 && column <= Screen::kColumns) s.at(row, static_cast<int>(column)).attr = kMatchAttr;
    }
  }
}

void Pager::Fit() {
  if (con_.screen().rows() != WantedRows()) Draw();
}

void Pager::Draw() {
  // The size is set first, because clearing the cells and placing the status line both depend on
  // the screen's rows.
  if (con_.screen().rows() != WantedRows()) con_.SetScreenRows(WantedRows());
  Screen& s = con_.screen();
  for (auto& cell : s.cells()) cell = Cell{' ', kTextAttr};
  size_t count = text_.line_count();
  for (int r = 0; r < text_rows(); ++r) {
    size_t index = static_cast<size_t>(top_ + r);
    if (index >= count) break;
    Put(r + 1, 1, text_.Slice(index, static_cast<size_t>(left_), Screen::kColumns), kTextAttr);
    if (!pattern_.empty()) Mark(r + 1, index);
  }
  DrawStatus();
  con_.Flush();
}

void Pager::DrawStatus() {
  const int row = con_.screen().rows();
  for (int c = 1; c <= Screen::kColumns; ++c) con_.screen().at(row, c) = Cell{' ', kStatusAttr};
  if (prompting_) {
    Put(row, 1, "/" + typed_, kStatusAttr);
    // The slash takes column 1, so the cursor stands two past the typed length.
    con_.Locate(row, std::min(Screen::kColumns, static_cast<int>(typed_.size()) + 2), CursorState::kBlock);
    return;
  }
  size_t count = text_.line_count();
  std::string place;
  if (!message_.empty()) {
    place = message_;
  } else if (count == 0) {
    place = "empty file";
  } else {
    size_t last = std::min(count, static_cast<size_t>(top_ + text_rows()));
    // The percentage rounds down, so 100% appears only once the last line is on the page.
    place = "Lines " + Number(static_cast<size_t>(top_) + 1) + "-" + Number(last) + " of " +
            Number(count) + "  " + Number(last * 100 / count) + "%";
    if (left_ > 0) place += ", column " + Number(static_cast<size_t>(left_) + 1);
  }
  constexpr std::string_view kHelp = "P: print  Esc: quit ";
  // A message too long to stand beside the keys goes alone.
  std::string right = place + "   " + std::string(kHelp);
  if (right.size() >= static_cast<size_t>(Screen::kColumns)) right = " " + place.substr(0, Screen::kColumns - 2) + " ";
  int right_at = Screen::kColumns - static_cast<int>(right.size()) + 1;
  // The title is cut to fit beside the line count; beside a message it
  // shows whole or not at all, never a piece of a name.
  std::string title = " " + title_;
  // Leaves one blank column between the title and the right-hand part.
  const size_t room = static_cast<size_t>(std::max(0, right_at - 2));
  if (title.size() > room) title = message_.empty() ? title.substr(0, room) : std::string();
  Put(row, 1, title, kStatusAttr);
  Put(row, right_at, right, kStatusAttr);
  con_.Locate(row, 1, CursorState::kHidden);
}

void Pager::Search(long from, bool forward) {
  long found = text_.Find(pattern_, from, forward);
  if (found < 0) {
    message_ = "Pattern not found";
    return;
  }
  top_ = found;  // at the top, even past the last full page
  // A match beyond the columns shown: move sideways to it.
  std::string line = FoldText(text_.Line(static_cast<size_t>(found)));
  // Find has just matched this line, so the pattern is there; its first occurrence decides the
  // sideways move.
  long column = static_cast<long>(line.find(pattern_));
  long end = column + static_cast<long>(pattern_.size());
  if (column < left_ || end > left_ + Screen::kColumns) {
    // The smallest whole step that shows the match's end, or 0 when the first columns already hold
    // it.
    long want = end > Screen::kColumns ? (end - Screen::kColumns + kSideStep - 1) / kSideStep * kSideStep : 0;
    left_ = std::clamp(want, 0L, LastLeft());
  }
}

// Keys while the search text is typed: Enter searches (the last pattern
// again when nothing was typed), Esc closes, Backspace rubs out.
bool Pager::PromptKey(const std::string& key) {
  if (key == "\x03") return false;
  if (key == "\r") {
    prompting_ = false;
    if (!typed_.empty()) pattern_ = FoldText(typed_);
    if (!pattern_.empty()) Search(top_, true);
  } else if (key == "\x1b") {
    prompting_ = false;
  } else if (key == "\b") {
    if (typed_.empty()) {
      prompting_ = false;
    } else {
      typed_.pop_back();
    }
  } else if (key.size() == 1 && static_cast<uint8_t>(key[0]) >= 0x20 && key[0] != 0x7F &&
             typed_.size() < kMaxPattern) {
    typed_ += key;
  }
  return true;
}

bool Pager::HandleKey(const std::string& key) {
  // Cleared before anything else, so a message lasts until the next key. The prompt then comes
  // before the quit keys, so that q can be typed into a pattern.
  message_.clear();
  if (prompting_) return PromptKey(key);
  if (key == "\x1b" || key == "q" || key == "Q" || key == "\x03") return false;
  // Proposed positions, clamped at the end. With LastTop() 76 and a match at 90, Up gives 89, Down
  // stays at 90 and End goes back to 76.
  long top = top_, left = left_;
  const long page = text_rows();
  if (key == "/") {
    prompting_ = true;
    typed_.clear();
    return true;
  } else if (key == "p" || key == "P") {
    if (print_) {
      message_ = "Printing ...";
      // Drawn here because print_ runs before Run's next Draw; its answer then replaces the
      // notice.
      Draw();
      message_ = print_();
    }
    return true;
  } else if (key == "n" || key == "N") {
    if (pattern_.empty()) {
      message_ = "No previous pattern";
    } else {
      // Starts beside the top line, so a repeat does not find the same line again.
      Search(key == "n" ? top_ + 1 : top_ - 1, key == "n");
    }
    return true;
  } else if (keys::IsExtended(key, keys::kUp)) {
    --top;
  } else if (keys::IsExtended(key, keys::kDown) || key == "\r") {
    ++top;
  } else if (keys::IsExtended(key, keys::kPgUp)) {
    top -= page;
  } else if (keys::IsExtended(key, keys::kPgDn) || key == " ") {
    top += page;
  } else if (keys::IsExtended(key, keys::kHome)) {
    top = 0;
    left = 0;
  } else if (keys::IsExtended(key, keys::kEnd)) {
    top = LastTop();
  } else if (keys::IsExtended(key, keys::kLeft)) {
    left -= kSideStep;
  } else if (keys::IsExtended(key, keys::kRight)) {
    left += kSideStep;
  }
  // A match may have put a line of the last page at the top: stay there.
  top_ = std::clamp(top, 0L, std::max(LastTop(), std::min(top_, top)));
  left_ = std::clamp(left, 0L, LastLeft());
  return true;
}

void Pager::Run() {
  for (;;) {
    Draw();
    if (!HandleKey(con_.WaitKey())) return;
  }
}

// Waits for one key and discards it, so even Esc does no more than end the message.
void ShowViewerMessage(Console& con, std::string_view message) {
  Screen& s = con.screen();
  for (auto& cell : s.cells()) cell = Cell{' ', kTextAttr};
  int column = 3;
  for (char c : message) {
    if (column > Screen::kColumns) break;
    s.at(3, column++) = Cell{static_cast<uint8_t>(c), kNoticeAttr};
  }
  constexpr std::string_view kPrompt = " okuma: press a key";
  for (int c = 1; c <= Screen::kColumns; ++c) {
    size_t i = static_cast<size_t>(c - 1);
    s.at(25, c) = Cell{static_cast<uint8_t>(i < kPrompt.size() ? kPrompt[i] : ' '), kStatusAttr};
  }
  con.Locate(25, 1, CursorState::kHidden);
  con.Flush();
  con.WaitKey();
}

}  // namespace vemko
