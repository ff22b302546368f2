// SPDX-License-Identifier: GPL-3.0-or-later
// "scr.scr" of any content restores without fault.
#include <string_view>

#include "fuzz_machine.h"

// Restores the screen from the input bytes, saves it and restores again, so saving also starts
// from whatever the input left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vemko::App& app = vemko::fuzz::FreshApp();
  vemko::fuzz::PutFile("scr.scr", std::string_view(reinterpret_cast<const char*>(data), size));
  app.con.RestoreScreen();
  app.con.SaveScreen();
  app.con.RestoreScreen();
  return 0;
}
