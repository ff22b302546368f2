#include "identify/rank.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <deque>
#include <unordered_map>
#include <vector>

#include "app/database_files.h"
#include "app/outside_commands.h"
#include "app/text_file.h"
#include "console/number_format.h"
#include "identify/candidate_order.h"
#include "system/files.h"

namespace vemko {
namespace {

// The first number of "sinir" (leading blanks skipped), single precision.
float ReadThreshold(App& app) {
  TextFile file(app.errors);
  file.OpenInput("sinir");
  std::string line = file.ReadLine();
  file.Close();
  return ThresholdValue(line);
}

// Where one-digit (or negative) similarities were let in, "sil1" is put
// in the order of the numbers and written back.
void ReorderSil1(App& app) {
  std::string data;
  if (ReadWholeFile("sil1", &data) != 0) return;
  std::vector<Candidate> lines;
  for (size_t pos = 0; pos < data.size();) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int similarity = LineSimilarity(line);
    lines.push_back({0, similarity, std::move(line)});
    pos = end + 1;
  }
  if (!OrderBySimilarity(lines)) return;
  std::string out;
  for (const Candidate& c : lines) out += c.line + "\r\n";
  int err = WriteFileAtomic("sil1", out);
  if (err != 0) app.errors.Handle(err);
}

}  // namespace

void RankBacteria(App& app, int& count) {
  Console& con = app.con;
  BacteriumTable& table = app.table;

  con.DrawWindow(10, 2, 9, 4, 0, 1);
  con.PlayTune("o2 l15 aee");
  count = 0;
  con.SetColor(4);
  con.Locate(11, 3);
  con.PrintText("Scanning:");
  con.Locate(13, 3);
  con.PrintText("Found   :");
  float threshold = ReadThreshold(app);
  con.SetColor(0, 7);
  con.Locate(10, 4);
  con.PrintText(" >" + FormatNumber(threshold) + "% ");

  const int total = table.bacteriumCount;
  // The whole pass first, then the lines of the candidates.
  std::vector<int> similarity(static_cast<size_t>(std::max(total, 0)) + 1);
  SimilarityPass(app.SampleProfile, table.profiles, total, similarity.data());

  const std::vector<Candidate> candidates =
      SelectCandidates(similarity.data(), table.names, total, threshold);
  TextFile sil(app.errors);
  sil.OpenOutput("sil");
  // Each line written, with the record of its bacterium, to find the
  // record again when the sorted lines come back.
  std::unordered_map<std::string, std::deque<int>> records;
  bool low_similarity = false;
  // The progress line would be rewritten for every test; nothing is shown
  // before the loop ends, so only its last state is written (below).
  for (const Candidate& c : candidates) {
    sil.WriteLine(c.line);
    records[c.line].push_back(table.RecordOf(static_cast<size_t>(c.slot)));
    if (c.similarity < 10) low_similarity = true;
  }
  const int found = static_cast<int>(candidates.size());
  const bool last_found = !candidates.empty() && candidates.back().slot == total;
  // The last states of the progress lines, in the order they were last
  // written, so that the cursor stands where the loop would leave it.
  auto show_found = [&] {
    con.Locate(14, 3);
    con.PrintNumber(found);
  };
  auto show_scanning = [&] {
    con.Locate(12, 3);
    con.PrintText(FormatNumber(total) + "/" + FormatNumber(total));
  };
  // The scanning line is written once per test, so not at all for an
  // empty sample; the found counter once per candidate.
  const bool scanned = total > 0 && !app.SampleProfile.empty();
  if (found > 0 && !last_found) show_found();
  if (scanned) show_scanning();
  if (last_found) show_found();
  sil.Close();
  con.PlayTune("o2 l15 eec");

  RunCommand(app, "sort/R<sil>sil1");
  if (low_similarity) ReorderSil1(app);
  if (int err = RemoveDataFile("sil")) app.errors.Handle(err);

  TextFile sil1(app.errors);
  sil1.OpenInput("sil1");
  int k = 0;
  while (!sil1.Eof()) {
    std::string line = sil1.ReadLine();
    int record = 0;
    auto it = records.find(line);
    if (it != records.end() && !it->second.empty()) {
      record = it->second.front();
      it->second.pop_front();
    }
    table.names[k + 1] = std::move(line);
    table.SetRecord(k + 1, record);
    ++k;
  }
  sil1.Close();
  count = k + 1;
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
