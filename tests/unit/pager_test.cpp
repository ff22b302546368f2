// The viewer okuma, headless: the lines it shows and how its keys move.
#include "okuma/pager.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace vemko::test {
namespace {

std::vector<std::string> ViewLines(const std::string& bytes) {
  ViewText text(bytes);
  std::vector<std::string> lines;
  for (size_t i = 0; i < text.line_count(); ++i) lines.push_back(text.Line(i));
  return lines;
}

// The text from lines joined with CR LF.
ViewText Text(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return ViewText(bytes);
}

TEST(ViewText, FileBytesToShownLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF lines", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF lines", "ab\ncd\n", {"ab", "cd"}},
      {"last line without end", "ab\r\ncd", {"ab", "cd"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"stray CR dropped", "a\rb\r\r\n", {"ab"}},
      {"form feed dropped", "\fpage\r\n", {"page"}},
      {"tabs to columns of eight", "a\tb\r\n12345678\tc\r\n", {"a       b", "12345678        c"}},
      {"nothing after the DOS end mark", "ab\r\n\x1a junk\r\n", {"ab"}},
      {"Turkish and box bytes kept", "\x9f\x8d\xc4\xb0\r\n", {"\x9f\x8d\xc4\xb0"}},
      {"empty file", "", {}},
      {"last line of a lone CR is no line", "ab\r\n\r", {"ab"}},
      {"control and high bytes kept for their glyphs", "\x01\x1b[2J\xff\r\n", {"\x01\x1b[2J\xff"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewLines(c.bytes), c.lines) << c.what;
}

TEST(ViewText, SlicesAndLinesFarIntoALargeText) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "n" + std::to_string(i) + "\ta\r\n";
  ViewText text(bytes);
  ASSERT_EQ(text.line_count(), 1000u);
  EXPECT_EQ(text.Line(0), "n0      a");
  EXPECT_EQ(text.Line(64), "n64     a");
  EXPECT_EQ(text.Line(999), "n999    a");
  EXPECT_EQ(text.widest(), 9u);
  struct Case {
    size_t first, width;
    std::string slice;
  };
  for (const auto& c : std::vector<Case>{{0, 3, "n99"}, {2, 4, "9   "}, {7, 5, " a"}, {9, 5, ""}})
    EXPECT_EQ(text.Slice(99, c.first, c.width), c.slice) << c.first << "+" << c.width;
}

std::vector<std::string> Numbered(int n, size_t width = 0) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    std::string l = "line " + std::to_string(i);
    if (l.size() < width) l.append(width - l.size(), '.');
    lines.push_back(l);
  }
  return lines;
}

TEST(Pager, KeysMoveWithinTheText) {
  struct Case {
    const char* what;
    int lines;
    std::vector<std::string> keys;
    int top;
  };
  const std::string up = Ext(keys::kUp), down = Ext(keys::kDown), pgup = Ext(keys::kPgUp),
                    pgdn = Ext(keys::kPgDn), home = Ext(keys::kHome), end = Ext(keys::kEnd);
  const std::vector<Case> cases = {
      {"down twice", 60, {down, down}, 2},
      {"up at the top stays", 60, {up}, 0},
      {"page down", 60, {pgdn}, 24},
      {"page down stops at the last page", 60, {pgdn, pgdn, pgdn}, 36},
      {"end shows the last page", 60, {end}, 36},
      {"down at the end stays", 60, {end, down}, 36},
      {"page up from the end", 60, {end, pgup}, 12},
      {"home after moving", 60, {pgdn, down, home}, 0},
      {"short file does not move", 10, {pgdn, end, down}, 0},
      {"empty file", 0, {down, end, pgdn}, 0},
      {"unknown keys do nothing", 60, {"x", Ext(keys::kF1), "\t"}, 0},
  };
  for (const auto& c : cases) {
    Harness h;
    Pager pager(h.console, "f", Text(Numbered(c.lines)));
    for (const auto& k : c.keys) EXPECT_TRUE(pager.HandleKey(k)) << c.what;
    EXPECT_EQ(pager.top(), c.top) << c.what;
  }
}

TEST(Pager, EscAndQLeave) {
  for (std::string k : {"\x1b", "q", "Q", "\x03"}) {
    Harness h;
    Pager pager(h.console, "f", Text(Numbered(3)));
    EXPECT_FALSE(pager.HandleKey(k)) << int(k[0]);
  }
}

TEST(Pager, PageShowsTheLinesAndTheStatusLine) {
  Harness h;
  auto lines = Numbered(30);
  lines[1] = "Ba\x9fl\x8dk \xc4\xc4";
  Pager pager(h.console, "sil.sil", Text(lines));
  pager.HandleKey(Ext(keys::kDown));
  pager.Draw();
  EXPECT_EQ(h.Row(1), "Başlık ──");
  EXPECT_EQ(h.Row(24), "line 25");
  std::string status = h.Row(25);
  EXPECT_EQ(status.rfind(" sil.sil", 0), 0u) << status;
  EXPECT_NE(status.find("Lines 2-25 of 30"), std::string::npos) << status;
  EXPECT_NE(status.find("Esc: quit"), std::string::npos) << status;
  EXPECT_EQ(h.Attr(1, 1), 0x17);
  EXPECT_EQ(h.Attr(25, 1), 0x30);
  EXPECT_GT(h.display.frames, 0);
}

TEST(Pager, WideLinesScrollSidewaysAndNoFurther) {
  Harness h;
  Pager pager(h.console, "f", Text(Numbered(3, 100)));
  for (int i = 0; i < 10; ++i) pager.HandleKey(Ext(keys::kRight));
  EXPECT_EQ(pager.left(), 24);
  pager.Draw();
  EXPECT_EQ(h.Row(1), std::string(76, '.'));
  pager.HandleKey(Ext(keys::kLeft));
  EXPECT_EQ(pager.left(), 16);
  Pager narrow(h.console, "f", Text(Numbered(3)));
  narrow.HandleKey(Ext(keys::kRight));
  EXPECT_EQ(narrow.left(), 0);
}

TEST(Pager, RunEndsOnEsc) {
  Harness h;
  h.keys.Type({Ext(keys::kDown), "\x1b"});
  Pager pager(h.console, "f", Text(Numbered(40)));
  pager.Run();
  EXPECT_EQ(pager.top(), 1);
  EXPECT_TRUE(h.keys.keys.empty());
}

}  // namespace
}  // namespace vemko::test
