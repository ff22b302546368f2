// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input to DOS key strings: an ordinary character, or character 0
// followed by the PC scan code. Pure: bytes and a clock in, keys out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemko {

class KeyDecoder {
 public:
  // A lone ESC (or an unfinished sequence) waits this long for more bytes.
  static constexpr int64_t kEscapeDelayMs = 50;

  // Bytes as read from the terminal at time now_ms (any split is fine).
  void Feed(std::string_view bytes, int64_t now_ms);
  // The next key, or an empty string when none is complete at now_ms.
  std::string Next(int64_t now_ms);
  // Milliseconds until Next can settle the bytes held back (0 when it can
  // now), or -1 when nothing is held back.
  int64_t PendingDelay(int64_t now_ms) const;
  // Caps Lock as last seen: Alt with a small letter means off, with a
  // capital letter on.
  bool caps_lock() const { return caps_lock_; }
  // Forgets every byte not yet decoded.
  void Reset();
  // Escape sequences of the terminal's own (from terminfo) and their keys;
  // the built-in table stays first, so only the sequences it does not know
  // are taken.
  void AddSequences(const std::vector<std::pair<std::string, std::string>>& sequences);

  // What one step of decoding found at the start of the input.
  struct Step {
    enum Kind { kKey, kNeedMore, kDrop } kind = kNeedMore;
    std::string key;
    size_t used = 0;
    int caps = -1;  // 0 or 1 when the key tells the Caps Lock state
  };

 private:
  // Pre: held starts with ESC. A sequence of the terminal's own at its start.
  bool ExtraStep(std::string_view held, bool timed_out, Step* step) const;

  std::vector<std::pair<std::string, std::string>> extra_;
  std::string buf_;
  size_t settled_ = 0;  // leading bytes of buf_ whose wait has run out
  int64_t last_input_ms_ = 0;
  int64_t cr_ms_ = -1;  // when the last CR was decoded, for CR LF
  bool caps_lock_ = false;
};

}  // namespace vemko
