// SPDX-License-Identifier: GPL-3.0-or-later
// "sinir" of any content: the identification screen and the ranking read
// the same threshold, neither faults nor rewrites a file that exists, and a
// threshold that the grid writes reads back as the same value.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/threshold.h"
#include "fuzz_machine.h"
#include "identify/rank.h"
#include "system/files.h"

namespace {

const std::string kProfiles =
    " 1 \r\n" + std::string(61, '\xC8') + "\r\n 2 \r\n" + std::string(61, 'd') + "\r\n";
const std::string kNames = " 1 \r\n Escherichia coli\r\n 2 \r\n Vibrio cholerae\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  App& app = fuzz::FreshApp();
  fuzz::PutFile("sinir", bytes);

  float threshold = OpenThreshold(app);
  WriteThresholdTitle(app, kOpeningThresholdLabel, threshold);
  std::string title = app.con.screen().RowBytes(3).substr(38);
  std::string after;
  if (ReadWholeFile("sinir", &after) != 0 || after != bytes) std::abort();

  // The ranking reads the same file again.
  app.table.profiles[1] = std::string(61, '\xC8');
  app.table.profiles[2] = std::string(61, 'd');
  fuzz::PutFile("bak.bak", kProfiles);
  fuzz::PutFile("index", kNames);
  app.table.names[1] = " Escherichia coli";
  app.table.names[2] = " Vibrio cholerae";
  app.table.names[1].resize(kListWidth, ' ');
  app.table.names[2].resize(kListWidth, ' ');
  app.table.bacteriumCount = 2;
  app.SampleProfile = std::string(61, ' ');
  app.SampleProfile[0] = '\xC8';
  int count = 0;
  RankBacteria(app, count);
  if (count < 1 || count > 3) std::abort();
  // The ranking's box shows the same threshold as the title.
  std::string border = app.con.screen().RowBytes(10).substr(5);
  if (title.substr(0, title.find('%')) != border.substr(0, border.find('%'))) std::abort();

  // What the threshold dialog accepts is written and read back.
  if (threshold > 0 && threshold < 100) {
    if (!WriteThreshold(app, threshold)) std::abort();
    float back = OpenThreshold(app);
    if (std::fabs(back - threshold) > 1e-6f * threshold) std::abort();
  }
  return 0;
}
