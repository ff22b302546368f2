// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on the samples of a CSV, one thread, against a database
// folder, as identify runs it (AnalyseBlock, blocks of kBlockSamples), or
// one sample at a time (Analyse) with "one": the baseline of the identify
// figures (bench/identify_figures.py, bench/anchor_figures.py). Prints the
// seconds per sample, the samples and a checksum.
//   vemko_engine_time DIR SAMPLES.csv [TOP [one]]
#include <algorithm>
#include <chrono>
#include <span>
#include <string_view>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/database.h"
#include "cli/sample_input.h"
#include "engine/analysis.h"
#include "engine/analysis_block.h"
#include "system/files.h"

int main(int argc, char** argv) {
  using namespace vemko;
  using namespace vemko::cli;
  if (argc < 3) {
    std::fprintf(stderr, "usage: vemko_engine_time DIR SAMPLES.csv [TOP]\n");
    return 2;
  }
  const size_t top = argc > 3 ? static_cast<size_t>(std::atol(argv[3])) : 5;
  const bool one = argc > 4 && std::string(argv[4]) == "one";
  Database db;
  std::string error;
  std::vector<std::string> warnings;
  if (!LoadDatabase(argv[1], &db, &error, &warnings)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::vector<SampleItem> items;
  SampleReader reader(db, argv[2]);
  std::vector<SampleItem> block;
  while (reader.Next(&block))
    for (SampleItem& item : block)
      if (item.error.empty()) items.push_back(std::move(item));
  std::vector<std::string> samples;
  for (const SampleItem& item : items) samples.push_back(EngineProfile(item.sample, db.test_count()));
  double checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  if (one) {
    for (const std::string& s : samples) {
      Analysis a = Analyse(db.engine, s, db.test_count(), top);
      if (!a.ranked.empty()) checksum += a.ranked.front().W;
    }
  } else {
    const std::vector<std::string_view> views(samples.begin(), samples.end());
    for (size_t from = 0; from < views.size(); from += kBlockSamples) {
      const size_t count = std::min(kBlockSamples, views.size() - from);
      for (const Analysis& a : AnalyseBlock(db.engine, std::span(views).subspan(from, count), db.test_count(), top))
        if (!a.ranked.empty()) checksum += a.ranked.front().W;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.9g %zu %g\n", samples.empty() ? 0 : seconds / static_cast<double>(samples.size()), samples.size(),
              checksum);
  return 0;
}
