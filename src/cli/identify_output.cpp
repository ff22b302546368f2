#include "cli/identify_output.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "cli/csv.h"
#include "cli/json.h"
#include "database/journal.h"
#include "engine/identification_record.h"
#include "system/files.h"
#include "system/program_version.h"
#include "system/codepage.h"

namespace vemko::cli {
namespace {

std::string NameOf(const Database& db, size_t bacterium) { return Utf8Of(db.bacteria[bacterium].name); }
std::string TestOf(const Database& db, int t) { return Utf8Of(db.TestName(t)); }
// A text from outside (an id, a file or folder name) in the text and CSV
// formats: its control characters as glyphs. JSON escapes them instead.
std::string Shown(std::string_view utf8) { return ControlsAsGlyphs(utf8); }

std::string Fixed(double value, const char* format) {
  if (!std::isfinite(value)) return "-";
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string DatabaseJson(const Database& db, const std::string& dir) {
  return "{\"dir\":" + JsonString(dir) + ",\"hash\":" + JsonString(db.hash) + "}";
}

std::string Json(const Database& db, const std::string& dir, const SampleItem& item, const Identification* r) {
  std::string out = "{\"id\":" + JsonString(item.id) + ",\"database\":" + DatabaseJson(db, dir);
  if (!r) return out + ",\"error\":" + JsonString(item.error) + "}\n";
  out += ",\"threshold\":" + JsonNumber(db.threshold) + ",\"similarity\":[";
  for (size_t i = 0; i < r->similarity.size(); ++i) {
    const SimilarityHit& h = r->similarity[i];
    if (i) out += ',';
    out += "{\"record\":" + std::to_string(db.bacteria[h.bacterium].record) + ",\"name\":" +
           JsonString(NameOf(db, h.bacterium)) + ",\"similarity\":" + std::to_string(h.similarity) +
           ",\"tests\":" + std::to_string(h.tests) + "}";
  }
  const Analysis& a = r->analysis;
  out += "],\"willcox\":[";
  for (size_t i = 0; i < a.ranked.size(); ++i) {
    const Score& s = a.ranked[i];
    if (i) out += ',';
    out += "{\"record\":" + std::to_string(s.record) + ",\"name\":" + JsonString(NameOf(db, s.index)) +
           ",\"W\":" + JsonNumber(s.W) + ",\"Wb\":" + JsonNumber(s.Wb) + ",\"modal\":" + JsonNumber(s.modal) + ",\"d\":" +
           (s.n == 0 ? "null" : JsonNumber(s.d)) + ",\"z\":" + (s.n == 0 ? "null" : JsonNumber(s.z)) +
           ",\"n\":" + std::to_string(s.n) + "}";
  }
  out += "],\"background\":" + JsonNumber(a.background) + ",\"verdict\":" + JsonString(VerdictText(a.verdict)) + ",\"atypical\":" +
         (a.atypical ? "true" : "false") + ",\"used_tests\":" + std::to_string(a.used_tests) + ",\"next_tests\":[";
  for (size_t i = 0; i < a.next_tests.size(); ++i) {
    if (i) out += ',';
    out += "{\"test\":" + JsonString(TestOf(db, a.next_tests[i].test)) + ",\"gain\":" + JsonNumber(a.next_tests[i].gain) + "}";
  }
  out += "],\"rests_on\":[";
  for (size_t i = 0; i < a.rests_on.size(); ++i) {
    if (i) out += ',';
    out += JsonString(TestOf(db, a.rests_on[i]));
  }
  return out + "]}\n";
}

const std::vector<std::string> kCsvColumns = {
    "id",      "similarity_record", "similarity_name", "similarity", "similarity_tests", "candidates",
    "record",  "name",              "W",               "Wb",         "modal",            "d",
    "z",       "n",                 "background",      "verdict",    "atypical",         "next_tests",
    "rests_on", "error",            "database",        "hash"};

std::string Csv(const Database& db, const std::string& dir, const SampleItem& item, const Identification* r) {
  std::vector<std::string> f(kCsvColumns.size());
  f[0] = Shown(item.id);
  f[20] = Shown(dir);
  f[21] = db.hash;
  if (!r) {
    f[19] = Shown(item.error);
    return CsvLine(f);
  }
  if (!r->similarity.empty()) {
    const SimilarityHit& h = r->similarity.front();
    f[1] = std::to_string(db.bacteria[h.bacterium].record);
    f[2] = NameOf(db, h.bacterium);
    f[3] = std::to_string(h.similarity);
    f[4] = std::to_string(h.tests);
  }
  f[5] = std::to_string(r->similarity.size());
  const Analysis& a = r->analysis;
  if (!a.ranked.empty()) {
    const Score& s = a.ranked.front();
    f[6] = std::to_string(s.record);
    f[7] = NameOf(db, s.index);
    f[8] = ShortestNumber(s.W);
    f[9] = ShortestNumber(s.Wb);
    f[10] = ShortestNumber(s.modal);
    f[11] = s.n == 0 ? "" : ShortestNumber(s.d);
    f[12] = s.n == 0 ? "" : ShortestNumber(s.z);
    f[13] = std::to_string(s.n);
  }
  if (a.verdict != Verdict::kNoTests) f[14] = ShortestNumber(a.background);
  f[15] = std::string(VerdictText(a.verdict));
  f[16] = a.atypical ? "yes" : "no";
  for (const NextTest& t : a.next_tests) f[17] += (f[17].empty() ? "" : "; ") + TestOf(db, t.test);
  for (int t : a.rests_on) f[18] += (f[18].empty() ? "" : "; ") + TestOf(db, t);
  return CsvLine(f);
}

std::string Text(const Database& db, const SampleItem& item, const Identification* r) {
  std::string out = Shown(item.id) + "\n";
  if (!r) return out + "  refused: " + Shown(item.error) + "\n\n";
  out += "  Similarity (threshold " + ShortestNumber(db.threshold) + "%): ";
  out += r->similarity.empty() ? "no candidate\n" : std::to_string(r->similarity.size()) + " candidates\n";
  for (const SimilarityHit& h : r->similarity)
    out += "    " + Fixed(h.similarity, "%3.0f") + "%  " + Fixed(db.bacteria[h.bacterium].record, "%6.0f") + "  " +
           NameOf(db, h.bacterium) + " (" + std::to_string(h.tests) + (h.tests == 1 ? " test" : " tests") + " compared)\n";
  const Analysis& a = r->analysis;
  if (!a.ranked.empty()) {
    out += "  Willcox scores, best " + std::to_string(a.ranked.size()) + " of " + std::to_string(db.bacteria.size()) +
           " (" + std::to_string(a.used_tests) + " tests used):\n";
    out += "    record  W                        Wb                       modal      d        z          n  name\n";
    for (const Score& s : a.ranked) {
      std::string w = ShortestNumber(s.W), wb = ShortestNumber(s.Wb);
      w.resize(std::max<size_t>(w.size(), 23), ' ');
      wb.resize(std::max<size_t>(wb.size(), 23), ' ');
      out += "    " + Fixed(s.record, "%6.0f") + "  " + w + "  " + wb + "  " + Fixed(s.modal, "%-9.4g") + "  " +
             (s.n == 0 ? std::string("-        ") : Fixed(s.d, "%-7.4f  ")) + " " +
             (s.n == 0 ? std::string("-        ") : Fixed(s.z, "%-8.3f ")) + Fixed(s.n, "%3.0f") + "  " +
             NameOf(db, s.index) + "\n";
    }
  }
  if (a.verdict != Verdict::kNoTests) {
    out += "  Background class: " + ShortestNumber(a.background) + "\n";
  }
  out += "  Verdict: " + std::string(VerdictText(a.verdict));
  if (a.atypical) out += " (" + std::string(kAtypicalText) + ")";
  out += "\n";
  if (LoweredByBackground(a)) out += "  " + std::string(kLoweredText) + "\n";
  if (!a.next_tests.empty()) {
    out += "  Next tests:";
    for (size_t i = 0; i < a.next_tests.size(); ++i)
      out += (i ? "; " : " ") + TestOf(db, a.next_tests[i].test) + " (" + Fixed(a.next_tests[i].gain, "%.3f") + " bits)";
    out += "\n";
  } else if (a.verdict != Verdict::kNoTests) {
    out += "  Next tests: " + std::string(kNoNextTestText) + "\n";
  }
  if (a.verdict != Verdict::kNoTests) {
    out += "  Rests on:";
    if (a.rests_on.empty()) out += " no single result changes the answer";
    // Test names hold commas ("Dulcitol, acid").
    for (size_t i = 0; i < a.rests_on.size(); ++i) out += (i ? "; " : " ") + TestOf(db, a.rests_on[i]);
    out += "\n";
  }
  return out + "\n";
}

// The sample's record, as the analysis window makes it: the lab's lines of
// "lab.txt" in the database folder, now, the user.
std::string Record(const Database& db, const std::string& dir, const SampleItem& item, const Identification* r) {
  if (!r) return {};
  static const std::string user = JournalUser();
  RecordSources s;
  std::string lab;
  if (ReadWholeFile(DataFilePath(db.dir, "lab.txt"), &lab) == 0) s.header.lab = LabLines(lab);
  s.header.when = JournalTime(std::time(nullptr));
  s.header.operator_name = user;
  s.header.sample = item.id;
  s.header.version = std::string(ProgramVersion());
  s.header.database_dir = dir;
  s.header.database_hash = db.hash;
  const std::string sample = EngineProfile(item.sample, db.test_count());
  s.sample = sample;
  s.test_count = std::min(db.test_count(), kEngineTests);
  s.analysis = &r->analysis;
  std::vector<RecordCandidate> candidates;
  for (const SimilarityHit& h : r->similarity) {
    if (candidates.size() == kRecordCandidates) break;
    candidates.push_back({h.bacterium, h.similarity, h.tests});
  }
  s.candidates = candidates;
  s.candidate_count = r->candidates;
  s.threshold = db.threshold;
  s.test_name = [&db](int t) { return TestOf(db, t); };
  s.bacterium_name = [&db](size_t b) { return NameOf(db, b); };
  return IdentificationRecordText(s);
}

}  // namespace

std::string ResultsHeader(Format format, const Database& db, const std::string& dir) {
  switch (format) {
    case Format::kText:
      return "Database " + Shown(dir) + " (" + db.hash + "), " + std::to_string(db.bacteria.size()) + " bacteria, " +
             std::to_string(db.test_count()) + " tests\n\n";
    case Format::kCsv: return CsvLine(kCsvColumns);
    case Format::kJson:
    case Format::kRecord: return {};
  }
  return {};
}

std::string FormatResult(Format format, const Database& db, const std::string& dir, const SampleItem& item,
                         const Identification* result) {
  switch (format) {
    case Format::kText: return Text(db, item, result);
    case Format::kCsv: return Csv(db, dir, item, result);
    case Format::kJson: return Json(db, dir, item, result);
    case Format::kRecord: return Record(db, dir, item, result);
  }
  return {};
}

}  // namespace vemko::cli
