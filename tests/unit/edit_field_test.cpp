// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line field editor: the limit, the editing keys, the four ending
// keys, the Turkish letters and keys typed before the call.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/edit_field.h"
#include "fake_platform.h"
#include "platform/key_decoder.h"

namespace vemko {
namespace {

using test::Ext;
using test::Harness;

// Runs the editor on scripted keys and checks what it hands back through its reference arguments,
// the text and the cursor position, against what stands on the screen. Most tests use the Harness,
// whose keys must be queued behind a barrier because the editor empties the keyboard first. The
// last test puts a real KeyDecoder between terminal bytes and the editor instead.
const std::string kBS = "\b", kEnter = "\r", kEsc = "\x1b";
const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);

struct Field {
  // The old text is there to be replaced: no case expects any of it back, even when nothing is
  // typed.
  std::string text = "old";
  int row = 5, column = 10;
};

Field Edit(Harness& h, int limit) {
  Field f;
  // Only the background, 7, should survive in the field; the editor brings its own foreground.
  h.console.SetColor(1, 7);
  EditField(h.console, f.text, f.row, f.column, limit);
  return f;
}

std::string Typed(Harness& h, int from, int to) {
  // Columns count from 1 and string positions from 0, so columns 10 to 19 are the 10 bytes from
  // position 9.
  return h.RowBytes(5).substr(from - 1, to - from + 1);
}

TEST(EditField, KeysAndEndings) {
  struct Case {
    const char* what;
    // The field takes two characters fewer than the limit: 8 at a limit of 10, and 3 at a limit of
    // 5.
    int limit;
    std::vector<std::string> keys;
    // Up and down add a last byte, \xFE or \xFF, that is neither shown nor counted in the column.
    // Escape replaces the whole text by its own byte, though the typed letters stay on the screen.
    std::string text;
    // Counts what was typed, before trimming: two blanks, "abc" and two blanks move the cursor
    // from 10 to 17, though the text comes back as three characters.
    int column;        // where the cursor came back
    std::string shown;  // columns 10-19
  } cases[] = {
      {"trimmed on enter", 39, {" ", " ", "a", "b", "c", " ", " ", kEnter}, "abc", 17, "  abc     "},
      {"up appends 254", 10, {"1", "2", kUp}, "12\xFE", 12, "12        "},
      {"down keeps blanks", 10, {kRight, kDown}, " \xFF", 11, "          "},
      {"esc alone", 10, {"a", "b", kEsc}, "\x1b", 12, "ab        "},
      {"ninth character ignored", 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", kEnter},
       "12345678", 18, "12345678  "},
      {"right at the limit ignored", 10,
       {"1", "2", "3", "4", "5", "6", "7", "8", kRight, kUp}, "12345678\xFE", 18, "12345678  "},
      {"backspace and left take back", 39, {"a", "b", "c", kBS, kLeft, "d", kEnter}, "ad", 12,
       "ad        "},
      {"backspace on empty", 39, {kBS, kLeft, "x", kEnter}, "x", 11, "x         "},
      {"ignored keys", 39, {"\t", Ext(71), Ext(79), Ext(83), Ext(59), Ext(60), "z", kEnter}, "z",
       11, "z         "},
      {"control characters are text", 39, {"\x01", kEnter}, "\x01", 11, "\x01         "},
      {"enter on nothing", 5, {" ", kEnter}, "", 11, "          "},
      {"alt letter at the limit ignored", 5, {"a", "b", "c", Ext(31), kEnter}, "abc", 13,
       "abc       "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    // Without the barrier the editor's emptying of the keyboard would drop the whole script, and
    // its first wait would throw ScriptEnded.
    h.keys.Barrier();
    h.keys.keys.insert(h.keys.keys.end(), c.keys.begin(), c.keys.end());
    Field f = Edit(h, c.limit);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.row, 5);
    EXPECT_EQ(f.column, c.column);
    EXPECT_EQ(Typed(h, 10, 19), c.shown);
    EXPECT_TRUE(h.keys.keys.empty());
    EXPECT_TRUE(h.console.cursor_visible());
    // Ignored keys and keys past the limit make no tone.
    EXPECT_TRUE(h.sink.events.empty());
  }
}

TEST(EditField, TypedInLightGreenOnTheCallersBackground) {
  Harness h;
  h.keys.Barrier();
  h.keys.Type({"a", kEnter});
  Edit(h, 10);
  // Background 7 in the high half and light green, 10, in the low half: 7 * 16 + 10 = 0x7A.
  EXPECT_EQ(h.Attr(5, 10), 0x7A);
}

TEST(EditField, KeysTypedBeforeTheCallNeverArrive) {
  Harness h;
  h.keys.Type({"x", "y", kEnter});
  h.keys.Barrier();
  h.keys.Type({"o", "k", kEnter});
  // Had the earlier keys arrived, their Enter would have ended the edit with "xy".
  EXPECT_EQ(Edit(h, 10).text, "ok");
}

TEST(EditField, AltLettersFollowCapsLock) {
  struct Case {
    char scan;
    char capital, small;
  } cases[] = {{46, '\x80', '\x87'}, {34, '\xA6', '\xA7'}, {23, '\x98', '\x8D'},
               {24, '\x99', '\x94'}, {31, '\x9E', '\x9F'}, {22, '\x9A', '\x81'}};
  for (bool caps : {true, false}) {
    for (const auto& c : cases) {
      Harness h;
      h.keys.caps_lock = caps;
      h.keys.Barrier();
      h.keys.Type({Ext(c.scan), kEnter});
      Field f = Edit(h, 10);
      char want = caps ? c.capital : c.small;
      // The scan code is cast to int so that a failure prints its number and not a character.
      EXPECT_EQ(f.text, std::string(1, want)) << int(c.scan) << " caps " << caps;
      EXPECT_EQ(h.RowBytes(5)[9], want);
    }
  }
}

// Keys from terminal bytes, as the real key source decodes them: Alt with
// a capital letter means Caps Lock on, with a small one off.
class DecodedKeys : public KeySource {
 public:
  explicit DecodedKeys(std::vector<std::string> typed) : typed_(typed.begin(), typed.end()) {}
  std::string Poll() override {
    if (typed_.empty()) return {};
    // Time moves on by 1000 for each typed string and the key is asked for 100 later, so the
    // decoder sees every string as apart from the one before.
    now_ += 1000;
    decoder_.Feed(typed_.front(), now_);
    typed_.pop_front();
    return decoder_.Next(now_ + 100);
  }
  std::string Wait() override {
    std::string k = Poll();
    // Throws instead of blocking, so an editor that wants more keys than were typed fails the test
    // and does not hang it.
    if (k.empty()) throw test::ScriptEnded{};
    return k;
  }
  // Keeps the keys when the editor empties the keyboard, which is why this source needs no
  // barrier.
  void Discard() override {}
  bool CapsLock() const override { return decoder_.caps_lock(); }

 private:
  std::deque<std::string> typed_;
  KeyDecoder decoder_;
  int64_t now_ = 0;
};

TEST(EditField, TurkishLettersFromTheTerminal) {
  struct Case {
    // Each string is one key press. "\x1b" stands apart from "C" and "c" because these are hex
    // digits and would join the escape.
    std::vector<std::string> bytes;
    std::string text;
  } cases[] = {
      {{"\x1bS", "\x1bs", "\r"}, "\x9E\x9F"},
      {{"\x1b" "C", "\x1b" "c", "\x1bi", "\x1bI", "\r"}, "\x80\x87\x8D\x98"},
      {{"ş", "Ğ", "ü", "İ", "ı", "\r"}, "\x9F\xA6\x81\x98\x8D"},
  };
  for (const auto& c : cases) {
    test::NullDisplay display;
    test::RecordingSink sink;
    DecodedKeys keys(c.bytes);
    Console con(display, keys, sink);
    std::string text;
    int row = 3, column = 1;
    EditField(con, text, row, column, 39);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(con.screen().RowBytes(3).substr(0, c.text.size()), c.text);
  }
}

}  // namespace
}  // namespace vemko
