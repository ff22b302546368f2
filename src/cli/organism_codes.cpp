// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/organism_codes.h"

#include <cmath>
#include <set>
#include <utility>

#include "cli/csv.h"
#include "cli/options.h"
#include "cli/sample_input.h"
#include "database/sample_identification.h"
#include "engine/taxon_names.h"
#include "system/codepage.h"
#include "system/number_format.h"

namespace vemko::cli {
namespace {

// Links answers to the codes a laboratory lists in codes.csv, and puts answers into words.
// ReadOrganismCodes checks each row against the database and files its coding under a record
// number or a folded name; AnswerCodings looks there later and falls back to a local code. Both
// sides make their name keys with NameKey, so a change to the folding must reach both. A faulty
// row is noted in problems and skipped, while bad UTF-8 or a wrong header drops the whole file.
constexpr const char* kColumns[] = {"record", "name", "system", "code", "display"};

// Only A to Z change, whatever the locale; the bytes of a multi-byte UTF-8 character stay as they
// are.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A name of codes.csv as the database's names are matched: code page 857,
// capitals, single blanks; empty when it has a character outside 857.
std::string NameKey(std::string_view utf8) {
  auto cp857 = Cp857Of(Trimmed(utf8));
  if (!cp857) return {};
  // A blank is kept only after a character that is not a blank, so "E.  coli" with two blanks
  // becomes "E. COLI".
  std::string folded = FoldCase(*cp857), out;
  for (char c : folded)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  return out;
}

// The names that codes.csv may give: each bacterium's species and genus,
// and its whole name.
std::set<std::string> KnownNames(const Database& db) {
  // The answer "not identified" goes in with the bacteria, so that its row passes the same test as
  // theirs.
  std::set<std::string> known = {NameKey(kNotIdentifiedName)};
  for (const Bacterium& b : db.bacteria) {
    known.insert(NameKey(Utf8Of(b.name)));
    known.insert(NameKey(Utf8Of(SpeciesName(b.name))));
    known.insert(NameKey(Utf8Of(GenusName(b.name))));
  }
  return known;
}

// Takes a fraction, 0.985 for 98.5; the callers add the % sign.
std::string Percent(double fraction) { return FormatFixed(fraction * 100, 2); }

}  // namespace

OrganismCodes ReadOrganismCodes(std::string_view csv, const Database& db) {
  OrganismCodes out;
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  const std::string label = kCodesFile;
  // bad counts from 0, the message from 1.
  if (size_t bad = 0; !ValidUtf8(csv, &bad)) {
    out.problems.push_back(label + ": not UTF-8 at byte " + std::to_string(bad + 1) + "; no code is used");
    return out;
  }
  CsvReader reader(csv);
  CsvRecord row;
  // Without even a header record the result stays empty and no problem is noted.
  if (!reader.Next(&row)) return out;
  bool header_ok = row.error.empty() && row.fields.size() == std::size(kColumns);
  // The number of fields was compared first, so kColumns[c] stays in range; letter case and blanks
  // around a title do not matter.
  for (size_t c = 0; header_ok && c < row.fields.size(); ++c) header_ok = Lower(Trimmed(row.fields[c])) == kColumns[c];
  if (!header_ok) {
    out.problems.push_back(label + ":" + std::to_string(row.line) +
                           ": the header must be record,name,system,code,display; no code is used");
    return out;
  }
  // Rows name a bacterium by its record field, not by its position in db.bacteria.
  std::set<int> records;
  for (const Bacterium& b : db.bacteria) records.insert(b.record);
  const std::set<std::string> known = KnownNames(db);
  std::map<std::pair<std::string, std::string>, int> seen;  // (record or name, system) -> line
  while (reader.Next(&row)) {
    const std::string at = label + ":" + std::to_string(row.line) + ": ";
    if (!row.error.empty()) {
      out.problems.push_back(at + "column " + std::to_string(row.error_column) + ": " + row.error);
      continue;
    }
    if (row.fields.size() != std::size(kColumns)) {
      out.problems.push_back(at + FieldCount(row.fields.size()) + " where the header has 5");
      continue;
    }
    const std::string record = Trimmed(row.fields[0]), name = Trimmed(row.fields[1]);
    Coding coding{Trimmed(row.fields[2]), Trimmed(row.fields[3]), Trimmed(row.fields[4])};
    if (coding.system.empty() || coding.code.empty()) {
      out.problems.push_back(at + "a row needs a system and a code");
      continue;
    }
    std::string key;
    long number = 0;
    if (!record.empty()) {
      // A row with a record is judged by it alone, and its name is not looked up. The upper bound
      // of a million also keeps number within an int for the casts here and below.
      if (!ParseCount(record, 1, 1'000'000, &number) || !records.count(static_cast<int>(number))) {
        out.problems.push_back(at + "record " + QuotedText(record) + " is not a bacterium of the database");
        continue;
      }
      key = "#" + record;
    } else {
      key = NameKey(name);
      if (name.empty() || key.empty() || !known.count(key)) {
        out.problems.push_back(at + "the name " + QuotedText(name) + " is no genus or species of the database, nor " +
                               QuotedText(kNotIdentifiedName));
        continue;
      }
    }
    // The system is brought to its URI before it is compared, so a row with SCT and one with the
    // SNOMED URI count as the same system. The first row stands and the later one is reported with
    // the line of the first.
    if (auto [it, fresh] = seen.emplace(std::make_pair(key, Lower(FhirCodeSystem(coding.system))), row.line); !fresh) {
      out.problems.push_back(at + "a second code in " + QuotedText(coding.system) + " for " +
                             (record.empty() ? QuotedText(name) : "record " + record) + " (also line " +
                             std::to_string(it->second) + ")");
      continue;
    }
    if (!record.empty()) {
      // Rows are appended in file order, and AnswerCodings hands the list on in that order.
      out.by_record[static_cast<int>(number)].push_back(std::move(coding));
    } else {
      out.by_name[key].push_back(std::move(coding));
    }
  }
  return out;
}

std::string AnswerDisplayName(const LabAnswer& a) {
  // An "either" answer does carry names, but naming the first alone would pass for an
  // identification.
  if (a.names.empty() || a.level == AnswerLevel::kNone || a.level == AnswerLevel::kEither) return "Not identified";
  return Utf8Of(a.names.front());
}

std::vector<Coding> AnswerCodings(const LabAnswer& a, const Database& db, const OrganismCodes& codes) {
  const bool identified = IsIdentification(a) && !a.names.empty();
  if (identified && a.level == AnswerLevel::kSpecies && !a.members.empty()) {
    const Bacterium& b = db.bacteria[a.members.front()];
    // The first source that has codes wins and the lists are not merged: with a row for the
    // record, rows for the bacterium's name are left aside.
    if (auto it = codes.by_record.find(b.record); it != codes.by_record.end()) return it->second;
    // A species may also be coded by its name.
    if (auto it = codes.by_name.find(NameKey(Utf8Of(b.name))); it != codes.by_name.end()) return it->second;
    return {{kLocalCodeSystem, std::to_string(b.record), Utf8Of(b.name)}};
  }
  if (identified) {
    // A genus or a species group covers several records, so only its name is looked up, and the
    // name also serves as the local code.
    const std::string name = Utf8Of(a.names.front());
    if (auto it = codes.by_name.find(NameKey(name)); it != codes.by_name.end()) return it->second;
    return {{kLocalCodeSystem, name, name}};
  }
  if (auto it = codes.by_name.find(NameKey(kNotIdentifiedName)); it != codes.by_name.end()) return it->second;
  return {{kLocalCodeSystem, kNotIdentifiedName, "Not identified"}};
}

std::string AnswerNote(const LabAnswer& a, const Identification& r, const Database& db) {
  const Analysis& an = r.analysis;
  // Gives the W of a bacterium by its index, or nothing when it is not among the ranked ones, so
  // the sentence reads well either way.
  auto w_of = [&](size_t bacterium) -> std::string {
    for (const Score& s : an.ranked)
      if (s.index == bacterium) return " (W " + Percent(s.W) + " %)";
    return {};
  };
  auto named = [&](size_t k) { return Utf8Of(a.names[k]); };
  // The tests that would tell the first two apart.
  auto separating = [&] {
    std::string tests;
    for (int t : a.separating) tests += (tests.empty() ? "" : "; ") + Utf8Of(db.TestName(t));
    return tests.empty() ? std::string() : "; tests that would separate them: " + tests;
  };
  const std::string band(AnswerBandWord(a));
  switch (a.level) {
    case AnswerLevel::kSpecies:
      return band + " identification: " + named(0) + " (" + Percent(a.score) + " %).";
    case AnswerLevel::kSpeciesGroup:
      return band + " identification: " + named(0) + ", biogroup not determined (" + Percent(a.score) + " %).";
    case AnswerLevel::kGenus:
      return band + " identification to the genus " + named(0) + ", species not determined (" +
             std::to_string(a.members.size()) + " bacteria, " + Percent(a.score) + " %).";
    case AnswerLevel::kEither:
      // With fewer than two names there is no pair to tell of, and the general text below the
      // switch is used.
      if (a.names.size() >= 2)
        return "Not identified: either " + named(0) + " or " + named(1) + " (together " + Percent(a.score) + " %)" +
               separating() + (a.separating.empty() ? "." : "");
      break;
    case AnswerLevel::kNone: break;
  }
  // This must come before named(0), which would read past the end of an empty list.
  if (a.names.empty() || an.used_tests == 0) return "Not identified: no test result to work with.";
  // names and members are read as pairs: members[0] supplies the W shown after names[0]. A name
  // without its member goes without a figure.
  std::string note = "Not identified: more tests needed; the closest " + named(0) +
                     (a.members.size() > 0 ? w_of(a.members[0]) : std::string());
  if (a.names.size() > 1) note += ", then " + named(1) + (a.members.size() > 1 ? w_of(a.members[1]) : std::string());
  note += separating();
  // The last test's name may itself end in a stop, which is then not doubled.
  return note.back() == '.' ? note : note + ".";
}

namespace {
// Pairs of URI and HL7 name, read in both directions by the two functions below, so neither column
// may hold a value twice.
constexpr std::pair<std::string_view, std::string_view> kSystems[] = {
    {"http://snomed.info/sct", "SCT"}, {"http://loinc.org", "LN"}, {kLocalCodeSystem, "L"},
    {"http://www.nlm.nih.gov/research/umls/rxnorm", "RXNORM"}};
}  // namespace

std::string Hl7CodeSystem(std::string_view system) {
  for (const auto& [uri, hl7] : kSystems)
    if (system == uri) return std::string(hl7);
  return std::string(system);
}

std::string FhirCodeSystem(std::string_view system) {
  for (const auto& [uri, hl7] : kSystems)
    if (system == hl7) return std::string(uri);
  return std::string(system);
}

}  // namespace vemko::cli
