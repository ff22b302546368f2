#include "okuma/pager.h"

#include <algorithm>
#include <cstring>

namespace vemko {
namespace {

constexpr uint8_t kTextAttr = 0x17;    // light grey on blue
constexpr uint8_t kStatusAttr = 0x30;  // black on cyan
constexpr uint8_t kNoticeAttr = 0x1E;  // yellow on blue
constexpr char kDosEnd = 0x1A;
constexpr size_t kTabStop = 8;

std::string Number(size_t n) { return std::to_string(n); }

bool Hidden(char c) { return c == '\r' || c == '\f'; }

}  // namespace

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
      width += kTabStop - width % kTabStop;
    } else if (!Hidden(c)) {
      ++width;
    }
  }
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
  size_t stop = width >= SIZE_MAX - first_column ? SIZE_MAX : first_column + width;
  for (size_t pos = LineStart(i); pos < bytes_.size() && column < stop; ++pos) {
    char c = bytes_[pos];
    if (c == '\n') break;
    if (Hidden(c)) continue;
    size_t next = c == '\t' ? column + kTabStop - column % kTabStop : column + 1;
    for (; column < next && column < stop; ++column)
      if (column >= first_column) out += c == '\t' ? ' ' : c;
  }
  return out;
}

Pager::Pager(Console& con, std::string title, ViewText text)
    : con_(con), title_(std::move(title)), text_(std::move(text)) {}

long Pager::LastTop() const {
  return std::max(0L, static_cast<long>(text_.line_count()) - kTextRows);
}

long Pager::LastLeft() const {
  long over = static_cast<long>(text_.widest()) - Screen::kColumns;
  if (over <= 0) return 0;
  return (over + kSideStep - 1) / kSideStep * kSideStep;
}

void Pager::Put(int row, int column, std::string_view text, uint8_t attr) {
  Screen& s = con_.screen();
  for (char c : text) {
    if (column > Screen::kColumns) break;
    s.at(row, column++) = Cell{static_cast<uint8_t>(c), attr};
  }
}

void Pager::Draw() {
  Screen& s = con_.screen();
  for (auto& cell : s.cells()) cell = Cell{' ', kTextAttr};
  size_t count = text_.line_count();
  for (int r = 0; r < kTextRows; ++r) {
    size_t index = static_cast<size_t>(top_ + r);
    if (index >= count) break;
    Put(r + 1, 1, text_.Slice(index, static_cast<size_t>(left_), Screen::kColumns), kTextAttr);
  }
  for (int c = 1; c <= Screen::kColumns; ++c) s.at(25, c) = Cell{' ', kStatusAttr};
  std::string place;
  if (count == 0) {
    place = "empty file";
  } else {
    size_t last = std::min(count, static_cast<size_t>(top_ + kTextRows));
    place = "Lines " + Number(static_cast<size_t>(top_) + 1) + "-" + Number(last) + " of " +
            Number(count);
    if (left_ > 0) place += ", column " + Number(static_cast<size_t>(left_) + 1);
  }
  constexpr std::string_view kHelp = "Esc: quit ";
  std::string right = place + "   " + std::string(kHelp);
  int right_at = Screen::kColumns - static_cast<int>(right.size()) + 1;
  std::string title = " " + title_;
  if (static_cast<int>(title.size()) > right_at - 2) title = title.substr(0, std::max(0, right_at - 2));
  Put(25, 1, title, kStatusAttr);
  Put(25, std::max(1, right_at), right, kStatusAttr);
  con_.Locate(25, 1, CursorState::kHidden);
  con_.Flush();
}

bool Pager::HandleKey(const std::string& key) {
  if (key == "\x1b" || key == "q" || key == "Q" || key == "\x03") return false;
  long top = top_, left = left_;
  if (keys::IsExtended(key, keys::kUp)) {
    --top;
  } else if (keys::IsExtended(key, keys::kDown) || key == "\r") {
    ++top;
  } else if (keys::IsExtended(key, keys::kPgUp)) {
    top -= kTextRows;
  } else if (keys::IsExtended(key, keys::kPgDn) || key == " ") {
    top += kTextRows;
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
  top_ = std::clamp(top, 0L, LastTop());
  left_ = std::clamp(left, 0L, LastLeft());
  return true;
}

void Pager::Run() {
  for (;;) {
    Draw();
    if (!HandleKey(con_.WaitKey())) return;
  }
}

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
