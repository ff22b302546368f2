// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal byte strings to DOS key strings.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemko {
namespace {

// An extended key is a zero byte followed by its scan code. The braces build a string of exactly
// two bytes, where a literal starting with "\0" would be read as empty. The cast is needed for
// codes above 127, such as 134 for F12.
std::string X(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Feeds each chunk at its own time and collects every key, then lets the
// escape delay run out and collects the rest.
std::vector<std::string> Decode(const std::vector<std::string>& chunks, int64_t gap_ms = 1) {
  // A new decoder for each call, so bytes held back by one row cannot reach the next.
  KeyDecoder d;
  std::vector<std::string> out;
  int64_t now = 1000;
  for (const auto& chunk : chunks) {
    d.Feed(chunk, now);
    // An empty string from Next means that no key is ready at this time, not that nothing is held.
    // Everything ready is taken before the next chunk is fed, so a prefix handed out too early
    // shows up as an extra key.
    for (std::string k; !(k = d.Next(now)).empty();) out.push_back(k);
    now += gap_ms;
  }
  // By now the last chunk is gap_ms plus the full delay old, so an Esc still held has to come out.
  now += KeyDecoder::kEscapeDelayMs;
  for (std::string k; !(k = d.Next(now)).empty();) out.push_back(k);
  return out;
}

// Each chunk stands for one read from the terminal. The keys are the full expected output in
// order, so an extra key fails the row as much as a missing one.
struct Case {
  const char* what;
  std::vector<std::string> chunks;
  std::vector<std::string> keys;
};

TEST(KeyDecoder, TerminalSequencesGiveDosKeys) {
  // Some literals are split, as in "\x1b" "e", because a hex escape takes in every hex digit that
  // follows it; u, i or x need no split. The Turkish letters are expected as single bytes of code
  // page 857, so the UTF-8 pair C5 9F gives 9F. In the endless CSI row, Esc, [ and forty digits
  // make 42 bytes; 32 are dropped and ten "1" keys remain.
  const std::vector<Case> cases = {
      {"plain letters", {"aZ5"}, {"a", "Z", "5"}},
      {"Enter as CR", {"\r"}, {"\r"}},
      {"Enter as LF", {"\n"}, {"\r"}},
      {"CR LF is one Enter", {"\r\n"}, {"\r"}},
      {"Backspace DEL and BS", {"\x7f\x08"}, {"\b", "\b"}},
      {"Tab", {"\t"}, {"\t"}},
      {"lone Esc after the delay", {"\x1b"}, {"\x1b"}},
      {"Esc Esc", {"\x1b\x1b"}, {"\x1b", "\x1b"}},
      {"Esc then Up, not Alt+Up", {"\x1b\x1b[A"}, {"\x1b", X(72)}},
      {"arrows CSI", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, {X(72), X(80), X(75), X(77)}},
      {"arrows SS3", {"\x1bOA\x1bOB\x1bOD\x1bOC"}, {X(72), X(80), X(75), X(77)}},
      {"arrow with modifier", {"\x1b[1;5A"}, {X(72)}},
      {"F1 F2 xterm", {"\x1bOP\x1bOQ"}, {X(59), X(60)}},
      {"F1 F2 vt220", {"\x1b[11~\x1b[12~"}, {X(59), X(60)}},
      {"F1 F2 Linux console", {"\x1b[[A\x1b[[B"}, {X(59), X(60)}},
      {"F1 with modifier", {"\x1b[1;2P"}, {X(59)}},
      {"Del", {"\x1b[3~"}, {X(83)}},
      {"Home End CSI", {"\x1b[H\x1b[F"}, {X(71), X(79)}},
      {"Home End vt220", {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, {X(71), X(79), X(71), X(79)}},
      {"PgUp PgDn", {"\x1b[5~\x1b[6~"}, {X(73), X(81)}},
      {"Alt letters of the menus",
       {"\x1b" "e\x1bu\x1bi\x1b" "d\x1bh\x1bx"},
       {X(18), X(22), X(23), X(32), X(35), X(45)}},
      {"Alt letters of the Turkish keys", {"\x1b" "c\x1bg\x1bo\x1bs"}, {X(46), X(34), X(24), X(31)}},
      {"Alt capital", {"\x1bX"}, {X(45)}},
      {"Alt O alone is not SS3", {"\x1bO"}, {X(24)}},
      {"meta bit", {"\xf8"}, {X(45)}},
      {"Turkish letters in UTF-8",
       {"\xc5\x9f\xc4\x9f\xc4\xb1\xc3\xb6\xc3\xbc\xc3\xa7"},
       {"\x9f", "\xa7", "\x8d", "\x94", "\x81", "\x87"}},
      {"Turkish capitals in UTF-8",
       {"\xc5\x9e\xc4\x9e\xc4\xb0\xc3\x96\xc3\x9c\xc3\x87"},
       {"\x9e", "\xa6", "\x98", "\x99", "\x9a", "\x80"}},
      {"character without a byte is dropped", {"\xe2\x82\xacx"}, {"x"}},
      {"unknown CSI dropped", {"\x1b[99~a"}, {"a"}},
      {"huge CSI number dropped", {"\x1b[73709551615;~a"}, {"a"}},
      {"report dropped", {"\x1b[?1;2cb"}, {"b"}},
      {"broken CSI dropped, rest kept", {"\x1b[1\x1b[A"}, {X(72)}},
      {"Shift+Tab", {"\x1b[Z"}, {X(15)}},
      {"keypad Enter", {"\x1bOM"}, {"\r"}},
      {"keypad digits in application mode", {"\x1bOp\x1bOy"}, {"0", "9"}},
      {"F3 to F12 vt220", {"\x1b[13~\x1b[21~\x1b[24~"}, {X(61), X(68), X(134)}},
      {"Alt digits", {"\x1b" "1\x1b" "0"}, {X(120), X(129)}},
      {"Ctrl letters as characters", {"\x01\x1a"}, {"\x01", "\x1a"}},
      {"Alt with a Turkish letter gives the letter", {"\x1b\xc5\x9f"}, {"\x9f"}},
      {"Alt with Enter or Backspace dropped", {"\x1b\r\x1b\x7fz"}, {"z"}},
      {"paste brackets dropped, text kept", {"\x1b[200~ab\x1b[201~"}, {"a", "b"}},
      {"focus reports dropped", {"\x1b[I\x1b[Oc"}, {"c"}},
      {"unknown SS3 dropped", {"\x1bO~d"}, {"d"}},
      // Bounded: the first 32 bytes go, what follows is read as keys.
      {"endless CSI cut at its bound", {"\x1b[" + std::string(40, '1')},
       std::vector<std::string>(10, "1")},
      {"lone UTF-8 lead byte whose wait runs out is dropped", {"\xc5"}, {}},
      {"three-byte character cut short is dropped", {"\xe2\x96"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.chunks), c.keys) << c.what;
}

TEST(KeyDecoder, SequencesSplitAcrossReadsStayWhole) {
  // The chunks come 1 ms apart, well inside the wait, and Next is called after each one. It must
  // give nothing for an unfinished prefix and keep the bytes, or the first row would yield Esc, [
  // and A instead of Up.
  const std::vector<Case> cases = {
      {"CSI arrow in three reads", {"\x1b", "[", "A"}, {X(72)}},
      {"Del in pieces", {"\x1b[", "3", "~"}, {X(83)}},
      {"SS3 F1 in two reads", {"\x1bO", "P"}, {X(59)}},
      {"Alt+X in two reads", {"\x1b", "x"}, {X(45)}},
      {"UTF-8 letter split", {"\xc5", "\x9f"}, {"\x9f"}},
      {"three-byte character split", {"\xe2\x96", "\x91"}, {"\xb0"}},
      {"CR and LF in two reads", {"\r", "\n"}, {"\r"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.chunks), c.keys) << c.what;
}

TEST(KeyDecoder, EscWaitsForTheDelayAndNoLonger) {
  // The test passes the times in itself, so it needs no sleeping and can check the limit to the
  // millisecond.
  KeyDecoder d;
  d.Feed("\x1b", 0);
  EXPECT_EQ(d.Next(0), "");
  // PendingDelay gives the time still left, not the whole delay: 10 ms after the Esc, 10 ms less
  // remain.
  EXPECT_EQ(d.PendingDelay(10), KeyDecoder::kEscapeDelayMs - 10);
  EXPECT_EQ(d.Next(KeyDecoder::kEscapeDelayMs - 1), "");
  // The limit itself counts as run out: one millisecond earlier there is still no key.
  EXPECT_EQ(d.Next(KeyDecoder::kEscapeDelayMs), "\x1b");
  // -1 means that nothing is held, so there is no wait to time.
  EXPECT_EQ(d.PendingDelay(KeyDecoder::kEscapeDelayMs), -1);
}

TEST(KeyDecoder, SlowBytesAfterEscAreTheirOwnKeys) {
  // Bytes that come after the wait of an Esc (or CR) ran out never join it.
  EXPECT_EQ(Decode({"\x1b", "[A"}, KeyDecoder::kEscapeDelayMs + 5),
            (std::vector<std::string>{"\x1b", "[", "A"}));
  // Decode does not call Next between the end of the wait and the next Feed. The decoder must
  // therefore judge by the times it is given that the LF is 5 ms too late to belong to the CR, and
  // count a second Enter.
  EXPECT_EQ(Decode({"\r", "\n"}, KeyDecoder::kEscapeDelayMs + 5),
            (std::vector<std::string>{"\r", "\r"}));
}

TEST(KeyDecoder, AltLetterCaseTellsCapsLock) {
  KeyDecoder d;
  // S and s give the same scan code, so the case of the letter shows only in caps_lock(). The
  // latest Alt letter decides, and the small s below clears the state again.
  d.Feed("\x1bS", 0);
  EXPECT_EQ(d.Next(0), X(31));
  EXPECT_TRUE(d.caps_lock());
  d.Feed("\x1bs", 1);
  EXPECT_EQ(d.Next(1), X(31));
  EXPECT_FALSE(d.caps_lock());
}

TEST(KeyDecoder, ResetForgetsHeldBytes) {
  KeyDecoder d;
  d.Feed("\x1b[", 0);
  d.Reset();
  EXPECT_EQ(d.PendingDelay(0), -1);
  d.Feed("A", 1);
  // Had the held Esc and [ survived the Reset, this A would complete the sequence for Up.
  EXPECT_EQ(d.Next(1), "A");
}

TEST(KeyDecoder, EndlessSequenceIsBounded) {
  std::string junk = "\x1b[" + std::string(200, '1') + "A" + "z";
  auto keys = Decode({junk});
  // back() on an empty vector is undefined, so the test must stop here if no key came out.
  ASSERT_FALSE(keys.empty());
  // Only the last key is checked, as digits beyond the bound come out as keys of their own. What
  // matters is that input after the junk still gets through.
  EXPECT_EQ(keys.back(), "z");
}

// Sequences of a terminal's own join the table; the table stays first.
TEST(KeyDecoder, SequencesOfTheTerminalJoinTheTable) {
  KeyDecoder d;
  d.AddSequences({{"\x1b[224z", X(59)},   // sun F1: not in the table
                  {"\x1b[A", X(80)},      // Up in the table: stays Up
                  {"\x1bOw9", X(82)},     // the table gives keypad 7 for a part of it
                  {"\x1b[[Z!", X(61)},    // the table drops its start: a longer one waits
                  {"\x7f", X(83)}});      // not an escape sequence: Backspace stays
  struct Step {
    std::string bytes;
    std::vector<std::string> keys;
  };
  // All steps share one decoder, so they also show that a sequence leaves nothing behind for the
  // next. In the third, Esc O w is already keypad 7 in the table, so the longer added sequence
  // never matches and the 9 stays a key.
  const std::vector<Step> steps = {
      {"\x1b[224z", {X(59)}}, {"\x1b[A", {X(72)}}, {"\x1bOw9", {"7", "9"}},
      {"\x1b[[Z!", {X(61)}},   {"\x7f", {"\b"}},
  };
  int64_t now = 1000;
  for (const auto& step : steps) {
    d.Feed(step.bytes, now);
    std::vector<std::string> got;
    for (std::string k; !(k = d.Next(now)).empty();) got.push_back(k);
    now += KeyDecoder::kEscapeDelayMs;
    // A second round after the delay collects what was held in case a longer sequence followed.
    // Both rounds fill one list, so a step does not tell when its key came.
    for (std::string k; !(k = d.Next(now)).empty();) got.push_back(k);
    // The first byte of each step is a control byte; leaving it out keeps it from acting on the
    // terminal that shows a failure.
    EXPECT_EQ(got, step.keys) << step.bytes.substr(1);
    now += 1;
  }
  // Split across reads, the terminal's own sequence stays whole.
  d.Feed("\x1b[22", now);
  // The start of an added sequence must be held like one from the table; the rest comes 1 ms later
  // and completes F1.
  EXPECT_EQ(d.Next(now), "");
  d.Feed("4z", now + 1);
  EXPECT_EQ(d.Next(now + 1), X(59));
}

}  // namespace
}  // namespace vemko
