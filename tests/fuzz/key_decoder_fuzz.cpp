// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input of any bytes, split and timed in any way: every key is a
// DOS key string, no more keys come out than bytes went in, and once the
// escape delay has passed nothing is held back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_decoder.h"

namespace {

bool IsDosKey(const std::string& key) {
  if (key.size() == 1) return true;
  return key.size() == 2 && key[0] == '\0';
}

}  // namespace

// The input is a run of chunks: one control byte (bits 0-3: length - 1,
// bits 4-7: milliseconds to wait before it, times 8), then its bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vemko::KeyDecoder decoder;
  int64_t now = 0;
  size_t fed = 0, keys = 0;
  size_t i = 0;
  auto drain = [&] {
    for (;;) {
      std::string key = decoder.Next(now);
      if (key.empty()) break;
      if (!IsDosKey(key)) std::abort();
      if (++keys > fed) std::abort();
    }
    int64_t pending = decoder.PendingDelay(now);
    if (pending < -1 || pending > vemko::KeyDecoder::kEscapeDelayMs) std::abort();
  };
  while (i < size) {
    uint8_t control = data[i++];
    size_t length = (control & 15u) + 1;
    now += (control >> 4) * 8;
    if (length > size - i) length = size - i;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now);
    fed += length;
    i += length;
    drain();
  }
  now += vemko::KeyDecoder::kEscapeDelayMs;
  drain();
  if (decoder.PendingDelay(now) != -1) std::abort();
  return 0;
}
