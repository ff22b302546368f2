// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/key_decoder.h"

#include <algorithm>

#include "console/console.h"
#include "system/codepage.h"

namespace vemko {
namespace {

using Step = KeyDecoder::Step;

constexpr char kEsc = 0x1B;
constexpr size_t kMaxSequence = 32;

// PC scan codes of the letters a-z, for Alt+letter.
constexpr char kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Final byte of CSI or SS3 to scan code (arrows, Home, End, F1-F4, Shift+Tab).
struct FinalKey {
  char final;
  char scan;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', 72}, {'B', 80}, {'C', 77}, {'D', 75}, {'H', 71}, {'F', 79},
    {'P', 59}, {'Q', 60}, {'R', 61}, {'S', 62}, {'Z', 15},
};

// CSI number ~ (vt220 style keys).
struct TildeKey {
  int number;
  char scan;
};
constexpr TildeKey kTildeKeys[] = {
    {1, 71},  {2, 82},  {3, 83},  {4, 79},  {5, 73},  {6, 81},  {7, 71},
    {8, 79},  {11, 59}, {12, 60}, {13, 61}, {14, 62}, {15, 63}, {17, 64},
    {18, 65}, {19, 66}, {20, 67}, {21, 68}, {23, static_cast<char>(133)},
    {24, static_cast<char>(134)},
};

// SS3 keypad keys in application mode: the character they stand for.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyMX";
constexpr std::string_view kKeypadChars = "*+,-./0123456789\r=";

Step Key(std::string key, size_t used, int caps = -1) {
  return Step{Step::kKey, std::move(key), used, caps};
}
Step Drop(size_t used) { return Step{Step::kDrop, {}, used, -1}; }
Step NeedMore() { return Step{}; }

// Alt with a plain character: letters and the digit row; nothing otherwise.
Step AltStep(unsigned char ch, size_t used) {
  if (ch >= 'a' && ch <= 'z') return Key(keys::Extended(kLetterScan[ch - 'a']), used, 0);
  if (ch >= 'A' && ch <= 'Z') return Key(keys::Extended(kLetterScan[ch - 'A']), used, 1);
  if (ch >= '1' && ch <= '9') return Key(keys::Extended(static_cast<char>(120 + ch - '1')), used);
  if (ch == '0') return Key(keys::Extended(static_cast<char>(129)), used);
  if (ch == '-') return Key(keys::Extended(static_cast<char>(130)), used);
  if (ch == '=') return Key(keys::Extended(static_cast<char>(131)), used);
  return Drop(used);
}

Step FinalStep(char final, size_t used) {
  for (const auto& k : kFinalKeys)
    if (k.final == final) return Key(keys::Extended(k.scan), used);
  return Drop(used);
}

// Pre: s starts with ESC [ and holds the whole sequence up to its final byte
// at s[end].
Step CsiStep(std::string_view s, size_t end) {
  char final = s[end];
  std::string_view params = s.substr(2, end - 2);
  if (final == '~') {
    int number = 0;
    for (char c : params) {
      if (c < '0' || c > '9') break;
      if (number > 999) return Drop(end + 1);  // no key has such a number
      number = number * 10 + (c - '0');
    }
    for (const auto& k : kTildeKeys)
      if (k.number == number) return Key(keys::Extended(k.scan), end + 1);
    return Drop(end + 1);
  }
  // Private-parameter forms (ESC [ ? ..., ESC [ < ...) are reports, not keys.
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return Drop(end + 1);
  return FinalStep(final, end + 1);
}

// Pre: s starts with ESC.
Step EscapeStep(std::string_view s) {
  if (s.size() < 2) return NeedMore();
  auto second = static_cast<unsigned char>(s[1]);
  if (second == kEsc) return Key("\x1b", 1);  // ESC ESC: Esc, then the rest
  if (second == '[') {
    if (s.size() < 3) return NeedMore();
    if (s[2] == '[') {  // Linux console F1-F5: ESC [ [ A-E
      if (s.size() < 4) return NeedMore();
      if (s[3] >= 'A' && s[3] <= 'E') return Key(keys::Extended(static_cast<char>(59 + s[3] - 'A')), 4);
      return Drop(4);
    }
    for (size_t i = 2; i < s.size(); ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x40 && c <= 0x7E) return CsiStep(s, i);
      if (c < 0x20 || c > 0x3F) return Drop(i);  // broken off: drop what came so far
      if (i + 1 >= kMaxSequence) return Drop(i + 1);
    }
    return NeedMore();
  }
  if (second == 'O') {
    for (size_t i = 2; i < s.size(); ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      if (c >= '0' && c <= '9' && i < 6) continue;  // modifier digits
      if (c < 0x40 || c > 0x7E) return Drop(i);
      auto pos = kKeypadFinals.find(static_cast<char>(c));
      if (pos != std::string_view::npos) return Key(std::string(1, kKeypadChars[pos]), i + 1);
      return FinalStep(static_cast<char>(c), i + 1);
    }
    return NeedMore();
  }
  if (second >= 0x80) return Drop(1);  // Alt with a non-ASCII character: the character
  return AltStep(second, 2);
}

// Pre: s[0] >= 80h. A UTF-8 character, or an ASCII key with the meta bit.
Step HighStep(std::string_view s, bool timed_out) {
  char32_t cp = 0;
  int n = DecodeUtf8(s, &cp);
  if (n == 0 && !timed_out) return NeedMore();
  // A character that never completed is no key the user typed (not Alt).
  if (n == 0) return Drop(s.size());
  if (n > 0) {
    auto byte = ByteForCodePoint(cp);
    if (byte && *byte >= 0x80) return Key(std::string(1, static_cast<char>(*byte)), n);
    return Drop(n);
  }
  return AltStep(static_cast<unsigned char>(s[0]) & 0x7F, 1);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  // Bytes held back whose wait ran out before these came are settled on
  // their own: a late "[" never joins an Esc into a sequence.
  if (!buf_.empty() && now_ms - last_input_ms_ >= kEscapeDelayMs) settled_ = buf_.size();
  buf_.append(bytes);
  last_input_ms_ = now_ms;
}

std::string KeyDecoder::Next(int64_t now_ms) {
  while (!buf_.empty()) {
    bool timed_out = settled_ > 0 || now_ms - last_input_ms_ >= kEscapeDelayMs;
    std::string_view held = settled_ > 0 ? std::string_view(buf_).substr(0, settled_) : buf_;
    auto b = static_cast<unsigned char>(buf_[0]);
    Step step;
    if (b == kEsc) {
      step = EscapeStep(held);
      // The table first: a terminal's own sequence only where the table
      // gives no key and no longer waits.
      bool table_waits = step.kind == Step::kNeedMore && !timed_out;
      bool own = step.kind != Step::kKey && !table_waits && ExtraStep(held, timed_out, &step);
      if (!own && step.kind == Step::kNeedMore && timed_out) {
        if (held.size() == 1) {
          step = Key("\x1b", 1);
        } else if (held.size() == 2 && held[1] == 'O') {
          step = AltStep('O', 2);  // Alt+Shift+O, not an unfinished SS3
        } else {
          step = Drop(held.size());
        }
      }
    } else if (b >= 0x80) {
      step = HighStep(held, timed_out);
    } else if (b == '\r') {
      step = Key("\r", 1);
      cr_ms_ = last_input_ms_;
    } else if (b == '\n') {
      bool after_cr = cr_ms_ >= 0 && last_input_ms_ - cr_ms_ <= kEscapeDelayMs;
      step = after_cr ? Drop(1) : Key("\r", 1);
    } else if (b == 0x7F || b == 0x08) {
      step = Key("\b", 1);
    } else if (b == 0) {
      step = Key(keys::Extended(3), 1);  // Ctrl+Space, as the PC gives it
    } else {
      step = Key(std::string(1, static_cast<char>(b)), 1);
    }
    if (step.kind == Step::kNeedMore) return {};
    if (b != '\r') cr_ms_ = -1;
    size_t used = std::max<size_t>(step.used, 1);
    buf_.erase(0, used);
    settled_ -= std::min(settled_, used);
    if (step.kind == Step::kKey) {
      if (step.caps >= 0) caps_lock_ = step.caps == 1;
      return step.key;
    }
  }
  return {};
}

int64_t KeyDecoder::PendingDelay(int64_t now_ms) const {
  if (buf_.empty()) return -1;
  if (settled_ > 0) return 0;
  return std::max<int64_t>(0, kEscapeDelayMs - (now_ms - last_input_ms_));
}

bool KeyDecoder::ExtraStep(std::string_view held, bool timed_out, Step* step) const {
  if (extra_.empty()) return false;
  const std::pair<std::string, std::string>* found = nullptr;
  bool longer = false;
  for (const auto& extra : extra_) {
    const std::string& seq = extra.first;
    if (held.substr(0, seq.size()) == seq) {
      if (!found || seq.size() > found->first.size()) found = &extra;
    } else if (seq.size() > held.size() && std::string_view(seq).substr(0, held.size()) == held) {
      longer = true;
    }
  }
  if (longer && !timed_out) {
    *step = NeedMore();
    return true;
  }
  if (!found) return false;
  *step = Key(found->second, found->first.size());
  return true;
}

void KeyDecoder::AddSequences(const std::vector<std::pair<std::string, std::string>>& sequences) {
  for (const auto& [seq, key] : sequences) {
    if (seq.size() < 2 || seq[0] != kEsc || seq.size() > kMaxSequence || key.empty()) continue;
    // Known to the table (as this key or another) or cut short by it: not added.
    Step table = EscapeStep(seq);
    if (table.kind == Step::kKey) continue;
    bool have = false;
    for (const auto& extra : extra_) have = have || extra.first == seq;
    if (!have) extra_.emplace_back(seq, key);
  }
}

void KeyDecoder::Reset() {
  buf_.clear();
  settled_ = 0;
  cr_ms_ = -1;
}

}  // namespace vemko
