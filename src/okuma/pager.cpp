#include "okuma/pager.h"

#include <algorithm>

namespace vemko {
namespace {

constexpr uint8_t kTextAttr = 0x17;    // light grey on blue
constexpr uint8_t kStatusAttr = 0x30;  // black on cyan
constexpr uint8_t kNoticeAttr = 0x1E;  // yellow on blue
constexpr char kDosEnd = 0x1A;

std::string Number(size_t n) { return std::to_string(n); }

}  // namespace

std::vector<std::string> ViewLines(std::string_view bytes) {
  auto end = bytes.find(kDosEnd);
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c == '\t') {
      line.append(8 - line.size() % 8, ' ');
    } else if (c != '\r' && c != '\f') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

Pager::Pager(Console& con, std::string title, std::vector<std::string> lines)
    : con_(con), title_(std::move(title)), lines_(std::move(lines)) {
  for (const auto& l : lines_) widest_ = std::max(widest_, l.size());
}

int Pager::LastTop() const {
  return std::max(0, static_cast<int>(lines_.size()) - kTextRows);
}

int Pager::LastLeft() const {
  int over = static_cast<int>(widest_) - Screen::kColumns;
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
  for (int r = 0; r < kTextRows; ++r) {
    size_t index = static_cast<size_t>(top_ + r);
    if (index >= lines_.size()) break;
    const std::string& line = lines_[index];
    if (static_cast<size_t>(left_) < line.size())
      Put(r + 1, 1, std::string_view(line).substr(static_cast<size_t>(left_)), kTextAttr);
  }
  for (int c = 1; c <= Screen::kColumns; ++c) s.at(25, c) = Cell{' ', kStatusAttr};
  std::string place;
  if (lines_.empty()) {
    place = "empty file";
  } else {
    size_t last = std::min(lines_.size(), static_cast<size_t>(top_ + kTextRows));
    place = "Lines " + Number(static_cast<size_t>(top_) + 1) + "-" + Number(last) + " of " +
            Number(lines_.size());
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
  int top = top_, left = left_;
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
  top_ = std::clamp(top, 0, LastTop());
  left_ = std::clamp(left, 0, LastLeft());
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
