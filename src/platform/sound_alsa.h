// The sound card through ALSA's default PCM device: each tone is played as
// a square wave and Play returns when it has been heard, or a little after
// the tone's length when the device does not take the samples (it is then
// left silent until it has caught up).
#pragma once

#include <memory>

#include "console/devices.h"

namespace vemko {

// nullptr when ALSA is not built in or its default device does not open.
// ALSA's own error messages are silenced, so nothing reaches the terminal.
std::unique_ptr<ToneSink> OpenAlsaSink();

}  // namespace vemko
