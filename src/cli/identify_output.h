// SPDX-License-Identifier: GPL-3.0-or-later
// The results of `vemko identify` in its formats: text (a block a sample),
// CSV (a row a sample: the first of each list) and JSON Lines (an object a
// sample), as docs/identify-output.md describes them; and the
// identification record (a page a sample, as the analysis window prints it). Each names the
// database (its folder and content hash) and echoes the results identified.
// The names of the bacteria and the tests are encoded for the format once,
// when the writer is made.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/lis_output.h"
#include "cli/sample_input.h"
#include "database/database.h"
#include "database/identification_record.h"
#include "database/sample_identification.h"

namespace vemko::cli {

enum class Format { kText, kCsv, kJson, kRecord, kHl7, kFhir };


// How a run writes: the CSV's separator (';' writes decimal commas), HL7's
// MLLP frames, and the time and codes of the HL7 and FHIR messages.
struct WriterOptions {
  char separator = ',';
  bool mllp = false;
  std::time_t when = 0;
  OrganismCodes codes;
};

// What every JSON line names as its format.
inline constexpr char kIdentifyFormat[] = "vemko-identify/1";

class ResultWriter {
 public:
  ResultWriter(Format format, const Database& db, std::string dir_label, WriterOptions options = {});

  // What comes before the first result: the text's database line, the CSV's
  // header, HL7's batch header; nothing for JSON.
  std::string Header() const;
  // What comes after the last: HL7's batch trailer, with the count of the
  // messages (the identified samples).
  std::string Footer(size_t identified) const;
  // The writer of a format, by the name --format takes (the table of them
  // in the order the help lists them).
  struct Widths;
  struct Cells;
  using Writer = void (ResultWriter::*)(std::string*, const SampleItem&, const Identification*, const Widths&,
                                        size_t from, size_t to, const Cells*) const;
  struct Named {
    const char* name;
    Format format;
    Writer writer;
  };
  static std::span<const Named> Writers();
  static const Named* Find(std::string_view name);

  // One sample's result, appended to out; `result` is null for a refused
  // row or input. A refused row has no record (its message goes to
  // standard error); the caller puts kRecordSeparator between two records.
  void Append(std::string* out, const SampleItem& item, const Identification* result) const;
  // For records: why "lab.txt" could not be read (then no record is made);
  // else empty.
  const std::string& LabRefused() const { return record_.lab_refused; }

  // A long result in pieces: its rows are the similarity candidates, then
  // the Willcox scores; the piece of rows [from, to) holds what comes
  // before them when from is 0 and what comes after when to is Rows. Text
  // and JSON are pieced so; CSV and the record are whole in the first.
  static size_t Rows(const Identification* result);
  // The text's column widths, widened by Measure to every piece's rows.
  struct Widths {
    std::array<size_t, 7> column{};
  };
  static Widths HeadWidths();
  // The text's cells of a Willcox row; Measure may keep them (kept[j] for
  // the j-th score) for AppendRows, so that no number is made twice.
  struct Cells {
    char text[7][24];
    uint8_t size[7];
  };
  void Measure(const Identification* result, size_t from, size_t to, Widths* widths, Cells* kept = nullptr) const;
  void AppendRows(std::string* out, const SampleItem& item, const Identification* result, const Widths& widths,
                  size_t from, size_t to, const Cells* kept = nullptr) const;
  bool Pieced() const { return format_ == Format::kText || format_ == Format::kJson; }
  bool Measures() const { return format_ == Format::kText; }

 private:
  // Texts side by side, each found by its index.
  struct Texts {
    std::string bytes;
    std::vector<uint32_t> start{0};
    void Add(std::string_view text);
    std::string_view operator[](size_t i) const { return std::string_view(bytes).substr(start[i], start[i + 1] - start[i]); }
  };
  void Lis(std::string* out, const SampleItem& item, const Identification* r) const;
  // The table's writers: the formats that are not pieced come whole with the first piece.
  void WholeCsv(std::string* out, const SampleItem& item, const Identification* r, const Widths&, size_t from,
                size_t to, const Cells*) const;
  void WholeRecord(std::string* out, const SampleItem& item, const Identification* r, const Widths&, size_t from,
                   size_t to, const Cells*) const;
  void WholeLis(std::string* out, const SampleItem& item, const Identification* r, const Widths&, size_t from,
                size_t to, const Cells*) const;
  void PiecedJson(std::string* out, const SampleItem& item, const Identification* r, const Widths&, size_t from,
                  size_t to, const Cells*) const;
  // Bacterium b's name for the format, made when it is written.
  std::string Name(size_t b) const;
  void Json(std::string* out, const SampleItem& item, const Identification* r, size_t from, size_t to) const;
  void Csv(std::string* out, const SampleItem& item, const Identification* r) const;
  void AnswerJson(std::string* out, const LabAnswer& answer) const;
  void AnswerCsv(std::string* out, const LabAnswer& answer) const;
  void AnswerText(std::string* out, const LabAnswer& answer) const;
  void Text(std::string* out, const SampleItem& item, const Identification* r, const Widths& widths, size_t from,
            size_t to, const Cells* kept) const;
  void Record(std::string* out, const SampleItem& item, const Identification* r) const;
  // The sample's results: test name and +, - or v, in catalogue order.
  template <typename Each>
  void Results(std::string_view sample, Each each) const;

  // A real in the CSV: a decimal comma with the separator ';'.
  void CsvNumber(std::string* out, double value) const;

  Format format_;
  const Database& db_;
  WriterOptions options_;
  std::unique_ptr<LisWriter> lis_;  // HL7 and FHIR
  std::string dir_;
  std::string shown_dir_;      // for text and CSV
  std::string database_json_;  // {"dir":…,"hash":…}
  std::string threshold_;      // shortest form
  Texts tests_;                // of the tests, for the format
  RecordHeader record_;        // the lab, when, who: the same for every record of a run
};

// One sample's result in a writer of its own (for tests; a run makes one
// writer).
std::string FormatResult(Format format, const Database& db, const std::string& dir_label,
                         const SampleItem& item, const Identification* result);

}  // namespace vemko::cli
