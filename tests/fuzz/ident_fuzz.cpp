// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as "ident", beside a small well-formed database: loading,
// lookups, ranking and report neither crash nor hang.
#include "database_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko::fuzz;
  vemko::App& app = FreshApp();
  PutFile("ident", std::string_view(reinterpret_cast<const char*>(data), size));
  PutSmallIndex();
  PutSmallBak();
  UseDatabase(app);
  return 0;
}
