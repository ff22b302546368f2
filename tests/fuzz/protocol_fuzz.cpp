// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol files of any content and any answer at the protocol prompt.
// Input: one byte n, then n bytes of the answer (n mod 12), then the file.
// The answer never names a file outside the data directory; a loaded
// protocol fills the whole profile, its cells follow it, the grid draws it,
// and it saves and loads back unchanged.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/protocol.h"
#include "fuzz_machine.h"
#include "views/profile_grid.h"

namespace {

void CheckAnswer(std::string_view answer) {
  using vemko::ProtocolAnswer;
  ProtocolAnswer a = vemko::ReadProtocolAnswer(answer);
  if (a.kind != ProtocolAnswer::kFile) {
    if (!a.file_name.empty()) std::abort();
    return;
  }
  const std::string& name = a.file_name;
  if (name.size() <= 4 || name.substr(name.size() - 4) != ".HST") std::abort();
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) std::abort();
  if (a.named) {
    if (answer.substr(0, 2) != "@:" || name != std::string(answer.substr(2)) + ".HST") std::abort();
  } else {
    for (size_t i = 0; i + 4 < name.size(); ++i)
      if (!(name[i] >= '0' && name[i] <= '9') && !(i == 0 && name[i] == '-')) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t n = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]) % 12;
  std::string_view rest = bytes.empty() ? bytes : bytes.substr(1);
  std::string_view answer = rest.substr(0, std::min(n, rest.size()));
  std::string_view file = rest.substr(answer.size());
  CheckAnswer(answer);

  App& app = fuzz::FreshApp();
  for (int t = 1; t <= 61; ++t) {
    app.tests.entries[t] = "Test " + std::to_string(t);
    app.tests.entries[t].resize(20, ' ');
  }
  app.tests.test_count = 61;
  app.SampleProfile = std::string(kProfileLength, ' ');
  fuzz::PutFile("12.HST", file);
  if (!LoadProtocolFile(app, "12.HST")) std::abort();
  if (app.SampleProfile.size() != static_cast<size_t>(kProfileLength)) std::abort();
  for (int t = 1; t <= 61; ++t)
    if (app.tests.entries[t].size() != 20 || app.tests.entries[t][19] != app.SampleProfile[61 - t])
      std::abort();

  // The grid in identification mode leaves at the first Enter.
  app.ModeByte() = 0;
  ListView view{3, 57, 1, 19, 0, 1};
  EditProfileGrid(app, view);
  app.ModeByte() = 1;
  for (int t = 1; t <= 61; ++t) {
    app.con.Locate(4, 58);
    DrawTestLine(app, app.tests.entries[t]);
  }
  app.ModeByte() = 0;

  std::string profile = app.SampleProfile;
  if (!WriteProtocolFile(app, "13.HST")) std::abort();
  app.SampleProfile.clear();
  if (!LoadProtocolFile(app, "13.HST") || app.SampleProfile != profile) std::abort();
  return 0;
}
