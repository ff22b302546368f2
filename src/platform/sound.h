// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "console/devices.h"

namespace vemko {

// The sink named by VEMKO_SOUND: "off", "wav:PATH", or unset for the sound
// card when its device opens (silence otherwise). Where the sound card's
// library is missing, *notice says so.
std::unique_ptr<ToneSink> MakeToneSink(const char* setting, std::string* notice = nullptr);

}  // namespace vemko
