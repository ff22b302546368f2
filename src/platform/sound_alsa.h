// The sound card through ALSA's default PCM device: each tone is played as
// a square wave and Play returns when it has been heard.
#pragma once

#include <memory>

#include "console/devices.h"

namespace vemko {

// nullptr when ALSA is not built in or its default device does not open.
// ALSA's own error messages are silenced, so nothing reaches the terminal.
std::unique_ptr<ToneSink> OpenAlsaSink();

}  // namespace vemko
