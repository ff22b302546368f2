// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound.h"

#include <string_view>

#include "platform/sound_alsa.h"
#include "platform/sound_wav.h"

namespace vemko {

std::unique_ptr<ToneSink> MakeToneSink(const char* setting, std::string* notice) {
  std::string_view s = setting ? setting : "";
  std::unique_ptr<ToneSink> sink;
  if (s.empty()) {
    sink = OpenAlsaSink(notice);
  } else if (s.starts_with("wav:")) {
    sink = WavSink::Create(std::string(s.substr(4)));
  }
  // "off", an unknown value, or a sink that could not be opened.
  if (!sink) sink = std::make_unique<SilentSink>();
  return sink;
}

}  // namespace vemko
