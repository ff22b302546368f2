// SPDX-License-Identifier: GPL-3.0-or-later
// The sound card through ALSA's default PCM device: each tone is played as
// a square wave and Play returns when it has been heard, or a little after
// the tone's length when the device does not take the samples (it is then
// left silent until it has caught up).
#pragma once

#include <memory>
#include <string>

#include "console/devices.h"

namespace vemko {

// The ALSA library, loaded when the sound card is wanted.
inline constexpr char kAlsaLibrary[] = "libasound.so.2";

// nullptr when ALSA is not built in, its library cannot be loaded (then
// *notice, when given, says so in one line) or its default device does not
// open. ALSA's own error messages are silenced, so nothing reaches the
// terminal.
std::unique_ptr<ToneSink> OpenAlsaSink(std::string* notice = nullptr, const char* library = kAlsaLibrary);

}  // namespace vemko
