// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/rank.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "app/outside_commands.h"
#include "app/screen_identification.h"
#include "app/text_file.h"
#include "database/database_files.h"
#include "engine/candidate_order.h"
#include "identify/candidate_line.h"
#include "system/codepage.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// The first number of "sinir"; a file that cannot be read is told, and
// gives 0.
float ReadThreshold(App& app) {
  ThresholdFile sinir = vemko::ReadThreshold();
  if (sinir.file.error != 0) app.errors.Handle(sinir.file.error);
  ReportProblems(app.errors, sinir.problems);
  return sinir.value;
}

}  // namespace

void RankBacteria(App& app, int& count, float* threshold_used) {
  Console& con = app.con;
  BacteriumTable& table = app.table;

  const int total = table.bacteriumCount;
  // "450 / 450" fits the DOS box; a count too wide for it goes on two
  // rows of a box one row taller, which stays clear of the candidate
  // window beside it.
  const std::string scanned_line = FormatNumber(total) + "/" + FormatNumber(total);
  const bool tall = scanned_line.size() > 11;
  const int found_row = tall ? 15 : 14;
  con.DrawWindow(10, 2, 9, tall ? 5 : 4, 0, 1);
  con.PlayTune("o2 l15 aee");
  count = 0;
  con.SetColor(4);
  con.Locate(11, 3);
  con.PrintText("Scanning:");
  con.Locate(found_row - 1, 3);
  con.PrintText("Found   :");
  float threshold = ReadThreshold(app);
  if (threshold_used) *threshold_used = threshold;
  con.SetColor(0, 7);
  con.Locate(10, 4);
  con.PrintText(" >" + FormatNumber(threshold) + "% ");

  // The one identification of the sample: its candidates in the window's
  // order, and the analysis that row 24 and F3 show.
  const Identification& identified = IdentifySample(app, threshold).result;
  // The names as loaded, slots 1..total; they are replaced only once every
  // candidate line is made.
  const size_t listed = static_cast<size_t>(std::max(total, 0));
  auto list_name = [&](size_t bacterium) -> const std::string& { return table.names.get(bacterium + 1); };
  std::vector<SimilarityHit> in_table_order = identified.similarity;
  std::sort(in_table_order.begin(), in_table_order.end(),
            [](const SimilarityHit& a, const SimilarityHit& b) { return a.bacterium < b.bacterium; });

  // The work files as the sort leaves them: "sil" with the candidates in
  // table order, "sil1" with them in the window's order.
  std::string sil;
  int found = 0;
  for (const SimilarityHit& h : in_table_order) {
    if (h.bacterium >= listed) continue;
    sil += CandidateLine(h.similarity, list_name(h.bacterium));
    sil += "\r\n";
    ++found;
  }
  // The progress line would be rewritten for every test; nothing is shown
  // before the loop ends, so only its last state is written (below).
  const bool last_found = total > 0 && !in_table_order.empty() &&
                          in_table_order.back().bacterium == static_cast<size_t>(total - 1);
  // The last states of the progress lines, in the order they were last
  // written, so that the cursor stands where the loop would leave it.
  auto show_found = [&] {
    con.Locate(found_row, 3);
    con.PrintNumber(found);
  };
  auto show_scanning = [&] {
    con.Locate(12, 3);
    if (!tall) {
      con.PrintText(scanned_line);
      return;
    }
    con.PrintText(FormatNumber(total) + "/");
    con.Locate(13, 3);
    con.PrintText(FormatNumber(total));
  };
  // The scanning line is written once per test, so not at all for an
  // empty sample; the found counter once per candidate.
  const bool scanned = total > 0 && !app.SampleProfile.empty();
  if (found > 0 && !last_found) show_found();
  if (scanned) show_scanning();
  if (last_found) show_found();
  if (int err = WriteWorkFile("sil", sil)) app.errors.Handle(err);
  std::string().swap(sil);
  con.PlayTune("o2 l15 eec");

  std::vector<std::string> lines;
  std::vector<int> records;
  std::string sorted;
  for (const SimilarityHit& h : identified.similarity) {
    if (h.bacterium >= listed) continue;
    lines.push_back(CandidateLine(h.similarity, list_name(h.bacterium)));
    records.push_back(table.RecordOf(h.bacterium + 1));
    sorted += lines.back() + "\r\n";
  }
  if (int err = WriteWorkFile("sil1", sorted)) app.errors.Handle(err);
  if (int err = RemoveDataFile("sil")) app.errors.Handle(err);
  for (size_t k = 0; k < lines.size(); ++k) {
    table.names[k + 1] = std::move(lines[k]);
    table.SetRecord(k + 1, records[k]);
  }
  // The lines that rest on fewer than half of the tests entered.
  const size_t entered = static_cast<size_t>(
      std::count_if(app.SampleProfile.begin(), app.SampleProfile.end(), [](char c) { return c != ' '; }));
  table.few_tests.assign(lines.size() + 1, 0);
  for (size_t k = 0; k < identified.similarity.size() && k < lines.size(); ++k)
    table.few_tests[k + 1] = 2 * static_cast<size_t>(identified.similarity[k].tests) < entered;
  count = static_cast<int>(lines.size()) + 1;
  if (int err = RemoveDataFile("sil1")) app.errors.Handle(err);
  con.DiscardKeys();
}

void SimilarityPass(std::string_view sample, const SlotList& profiles, int count, int* out) {
  // Slots 1.. lie side by side; those never written have no profile.
  const int held = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(profiles.size()) - 1));
  if (held >= 1) SimilarityPass(sample, std::span<const std::string>(&profiles.get(1), held), out + 1);
  for (int i = std::max(held, 0) + 1; i <= count; ++i) out[i] = Similarity(sample, {});
}

void SimilarityPassPlain(std::string_view sample, const SlotList& profiles, int count, int* out) {
  for (int i = 1; i <= count; ++i)
    out[i] = SimilarityPlain(sample, profiles.get(static_cast<size_t>(i)));
}

}  // namespace vemko
