// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the samples of `vemko identify`, read both as a CSV of
// responses and as a protocol file, against a small catalogue that has a
// Turkish name and two names that differ only in letter case. Each row is
// refused with its reason or gives a whole profile of the grid's codes
// (never a value for a test no header can name); a profile written again
// as CSV, and as a protocol line, reads back the same; and the file read as
// a stream in small blocks gives what the whole text gives.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "database/database.h"
#include "cli/sample_input.h"
#include "fuzz_files.h"
#include "scratch_dir.h"

namespace {

using vemko::Database;
using vemko::cli::SampleItem;
using vemko::fuzz::Check;
using vemko::fuzz::Put;

// "Urease" and "UREASE" both fold to one name: a header cannot name them.
constexpr int kAmbiguous[] = {5, 6};
bool Ambiguous(int t) { return t == kAmbiguous[0] || t == kAmbiguous[1]; }

const Database& Catalogue() {
  static Database* db = [] {
    const std::filesystem::path dir = vemko::fuzz::ScratchDir("vemko-sample");
    Put(dir / "index", " 1 \r\n Vibrio cholerae\r\n 2 \r\n Aeromonas hydrophila");
    Put(dir / "bak.bak", " 1 \r\n" + std::string(61, '\xC8') + "\r\n 2 \r\n" + std::string(61, 'd') + "\r\n");
    // "\x98ndol" is "İndol" in code page 857.
    Put(dir / "ident", "Indole\r\nOxidase\r\n\x98ndol\r\nGlucose, acid\r\nUrease\r\nUREASE\r\n  H2S  \r\n\"quoted\"\r\n");
    auto* d = new Database;
    std::string error;
    std::vector<std::string> warnings;
    Check(vemko::LoadDatabase(dir.string(), d, &error, &warnings));
    Check(d->test_count() == 8);
    return d;
  }();
  return *db;
}

bool IsCode(uint8_t c) { return c == ' ' || c == 100 || c == 150 || c == 200; }

void CheckProfile(const Database& db, const std::string& sample, bool csv) {
  Check(sample.size() == vemko::SampleLength(db.test_count()));
  for (size_t at = 0; at < sample.size(); ++at) {
    const uint8_t c = static_cast<uint8_t>(sample[at]);
    Check(IsCode(c));
    if (!csv) continue;
    // Only the catalogue's tests, and only those a header can name, get a value.
    const int t = db.test_count() - static_cast<int>(at);
    if (t < 1 || Ambiguous(t)) Check(c == ' ');
  }
}

// The sample as a CSV row under a header of every test a header can name.
std::string AsCsv(const Database& db, const SampleItem& item) {
  std::vector<std::string> header = {"id"}, row = {item.id};
  for (int t = 1; t <= db.test_count(); ++t) {
    if (Ambiguous(t)) continue;
    header.push_back(vemko::Utf8Of(db.TestName(t)));
    const uint8_t c = static_cast<uint8_t>(item.sample[vemko::TestIndex(t, db.test_count())]);
    row.push_back(c == 200 ? "+" : c == 100 ? "-" : c == 150 ? "*" : "");
  }
  return vemko::cli::CsvLine(header) + vemko::cli::CsvLine(row);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vemko::cli;
  const Database& db = Catalogue();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::vector<SampleItem> items;
  std::string file_error;
  if (!ReadSampleCsv(bytes, "in.csv", db, &items, &file_error)) {
    Check(items.empty() && file_error.rfind("in.csv", 0) == 0);
  } else {
    Check(file_error.empty());
    for (const SampleItem& item : items) {
      Check(item.where.rfind("in.csv:", 0) == 0);
      Check(ValidUtf8(item.id));
      Check(item.error.empty() != item.sample.empty());
      if (!item.error.empty()) {
        Check(item.error.rfind(item.where, 0) == 0);
        continue;
      }
      CheckProfile(db, item.sample, /*csv=*/true);
      std::vector<SampleItem> back;
      std::string back_error;
      Check(ReadSampleCsv(AsCsv(db, item), "again.csv", db, &back, &back_error));
      Check(back.size() == 1 && back[0].error.empty());
      Check(back[0].id == item.id && back[0].sample == item.sample);
    }
  }

  // The same bytes as a file, read a few rows and bytes a block.
  static const std::filesystem::path file = vemko::fuzz::ScratchDir("vemko-sample") / "in.csv";
  Put(file, bytes);
  std::vector<SampleItem> whole;
  std::string whole_error;
  const bool read = ReadSampleCsv(bytes, file.string(), db, &whole, &whole_error);
  SampleReader stream(db, file.string(), /*block_bytes=*/16, /*block_rows=*/3);
  std::vector<SampleItem> block, streamed;
  while (stream.Next(&block)) streamed.insert(streamed.end(), block.begin(), block.end());
  Check(stream.refusal() == whole_error);
  if (read) {
    Check(streamed.size() == whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
      Check(streamed[i].id == whole[i].id && streamed[i].where == whole[i].where &&
            streamed[i].sample == whole[i].sample && streamed[i].error == whole[i].error);
  } else {
    Check(streamed.size() == 1 && streamed[0].input_refused && streamed[0].error == whole_error);
  }

  SampleItem protocol = ReadProtocolSample(bytes, "dir/7.HST", db);
  Check(protocol.id == "7.HST");
  Check(protocol.error.empty() != protocol.sample.empty());
  if (protocol.error.empty()) {
    CheckProfile(db, protocol.sample, /*csv=*/false);
    SampleItem back = ReadProtocolSample(protocol.sample + "\r\n", "7.HST", db);
    Check(back.error.empty() && back.sample == protocol.sample);
  } else {
    Check(protocol.error.rfind("dir/7.HST", 0) == 0);
  }
  return 0;
}
