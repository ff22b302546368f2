// SPDX-License-Identifier: GPL-3.0-or-later
// Code page text to UTF-8 and back gives the same bytes; any UTF-8 (or
// garbage) converts without fault.
#include <cstdlib>
#include <string>

#include "system/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (vemko::TextFromUtf8(vemko::TextToUtf8(bytes)) != bytes) std::abort();
  std::string back = vemko::TextFromUtf8(bytes);
  (void)vemko::TextToUtf8(back);
  return 0;
}
