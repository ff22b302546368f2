// SPDX-License-Identifier: GPL-3.0-or-later
// One whole use of the database for the fuzz targets: every loader, the
// lookups, a ranking and, when there are candidates, a report. The caller
// has written the file under test; the others come from here. Aborts when
// a result breaks what the screens rely on.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "database/addition_intent.h"
#include "database/database_files.h"
#include "app/loading.h"
#include "fuzz_machine.h"
#include "identify/rank.h"
#include "identify/report.h"
#include "system/files.h"

namespace vemko::fuzz {

inline std::string SmallProfile(int code) {
  std::string p(kProfileLength, ' ');
  for (size_t j = 0; j < p.size(); j += 3) p[j] = static_cast<char>(code + static_cast<int>(j % 7));
  return p;
}

inline void PutSmallIndex() {
  PutFile("index",
          " 1 \r\n Vibrio cholerae\r\n 2 \r\n Aeromonas hydrophila\r\n 3 \r\n Vibrio cholerae");
}
inline void PutSmallBak() {
  PutFile("bak.bak", " 1 \r\n" + SmallProfile(190) + "\r\n 2 \r\n" + SmallProfile(150) +
                         "\r\n 3 \r\n" + SmallProfile(193) + "\r\n");
}
inline void PutSmallIdent() {
  std::string ident;
  for (int t = 1; t <= 61; ++t) ident += "Test " + std::to_string(t) + "\r\n";
  PutFile("ident", ident);
}

inline void Check(bool ok) {
  if (!ok) std::abort();
}

inline void UseDatabase(App& app) {
  PutFile("sinir", " 50 \r\n");
  LoadTests(app);
  for (int t = 1; t <= app.tests.test_count; ++t) Check(app.tests.entries.get(t).size() == 20);
  LoadNames(app, NameForm::kRaw);
  FindBacteriumNumber(app, "Vibrio cholerae");
  // Add's reading of the same files.
  ReadNumbersInUse(TextPart(ReadIndex().file.bytes), TextPart(ReadProfiles().file.bytes), "Vibrio cholerae");
  LoadProfiles(app);
  LoadNames(app, NameForm::kList);
  const int bacteria = app.table.bacteriumCount;
  for (int k = 1; k <= bacteria; ++k) Check(app.table.names.get(k).size() == kListWidth);

  app.SampleProfile = SmallProfile(195);
  int count = -1;
  RankBacteria(app, count);
  Check(count >= 1 && count <= bacteria + 1);
  Check(!DataFileExists("sil") && !DataFileExists("sil1"));
  for (int k = 1; k < count; ++k) {
    const std::string& line = app.table.names.get(k);
    Check(line.find('%') != std::string::npos && line.size() <= 37);
  }
  if (count >= 2) {
    WriteIdentificationReport(app, count, count - 1);
    Check(DataFileExists("sil.sil") && !DataFileExists("sil"));
    // Whatever the database held, the report is whole: head first, trailer last.
    std::string report;
    Check(ReadWholeFile("sil.sil", &report) == 0);
    const std::string rule(80, '\xCD');
    const std::string trailer = "End of identification report\r\n" + rule + "\r\r\r\r\r\r\n";
    Check(report.rfind("\r\r\n\r\r\n\r\r\n", 0) == 0);
    Check(report.size() >= trailer.size() &&
          report.compare(report.size() - trailer.size(), trailer.size(), trailer) == 0);
  }
}

}  // namespace vemko::fuzz
