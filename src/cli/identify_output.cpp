// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/identify_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <cmath>
#include <cstdio>

#include "cli/csv.h"
#include "cli/json.h"
#include "database/sample_record.h"
#include "system/codepage.h"
#include "system/number_format.h"
#include "system/program_version.h"

namespace vemko::cli {
namespace {

// Turns the outcome of identifying one sample into output in one of six formats, from readable
// text to CSV, JSON and laboratory messages. The constructor encodes once what repeats for every
// sample, and AppendRows sends each sample through a table to the writer of the chosen format.
// Rows are counted as one sequence, similarity hits first and Willcox scores after them, so text
// and JSON can be written in pieces: the piece from row 0 writes the head, the piece that ends at
// the last row the tail. Text also needs Measure over all rows beforehand, since its columns share
// widths.
void AddInt(std::string* out, long long value) {
  // Room for the longest 64-bit value, 20 characters with its sign, so the conversion needs no
  // error check.
  char text[24];
  auto r = std::to_chars(text, text + sizeof text, value);
  out->append(text, r.ptr);
}

// A text from outside (an id, a file or folder name) in the text and CSV
// formats: its control characters as glyphs. JSON escapes them instead.
std::string Shown(std::string_view utf8) { return ControlsAsGlyphs(utf8); }

// A real in the text format, to the places the analysis window shows:
// percentages to 2, d to 3, z to 2; the modal fraction to 4 figures, as
// the record gives it.
std::string Places(double value, int decimals) { return std::isfinite(value) ? FormatFixed(value, decimals) : "-"; }
// Four significant figures, not four decimals: 0.98766 gives 0.9877, and a very small value turns
// to exponent form, as 0.00001234 gives 1.234e-05.
std::string Figures(double value) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
  return std::string(text, r.ptr);
}

// The columns of the CSV, in order.
constexpr const char* kCsvColumns[] = {
    "id",        "willcox_record", "willcox_name", "W", "Wb", "modal", "d", "z", "n", "background", "verdict", "atypical",
    "answer_level", "answer_names", "answer_score", "answer_band",
    "used_tests", "next_tests", "rests_on", "candidates", "similarity_first_record", "similarity_first_name",
    "similarity_first_percent", "similarity_first_tests", "threshold", "results", "error", "database", "hash",
    "format", "version", "source", "line"};

// The result a code of the grid stands for.
char ResultOf(uint8_t code) {
  // Any other code gives 0, which Results takes as no result and passes over.
  switch (code) {
    case 200: return '+';
    case 100: return '-';
    case 150: return 'v';
    default: return 0;
  }
}

}  // namespace

// The offset pushed is the end of this text and so also where the next one begins; all texts share
// one buffer. Texts can only be told apart by these offsets, since nothing parts them in the
// bytes.
void ResultWriter::Texts::Add(std::string_view text) {
  bytes += text;
  start.push_back(static_cast<uint32_t>(bytes.size()));
}

// The one place that ties a format to its name and its writing method. HL7 and FHIR share a method
// because the constructor has already put the right writer in lis_.
std::span<const ResultWriter::Named> ResultWriter::Writers() {
  static constexpr Named kWriters[] = {
      {"text", Format::kText, &ResultWriter::Text},         {"csv", Format::kCsv, &ResultWriter::WholeCsv},
      {"json", Format::kJson, &ResultWriter::PiecedJson},   {"record", Format::kRecord, &ResultWriter::WholeRecord},
      {"hl7", Format::kHl7, &ResultWriter::WholeLis},       {"fhir", Format::kFhir, &ResultWriter::WholeLis}};
  return kWriters;
}

// The match is exact and minds case; an unknown name gives nullptr, which the caller has to check.
const ResultWriter::Named* ResultWriter::Find(std::string_view name) {
  for (const Named& w : Writers())
    if (name == w.name) return &w;
  return nullptr;
}

// Prepares the parts that are the same for every sample, already in the form the format needs, so
// the writing methods can append them as they are.
ResultWriter::ResultWriter(Format format, const Database& db, std::string dir_label, WriterOptions options)
    : format_(format), db_(db), options_(std::move(options)), dir_(std::move(dir_label)) {
  if (format == Format::kHl7 || format == Format::kFhir) {
    // The codes are moved out of options_ here, so nothing later may read them from there. The run
    // carries the address of the caller's database, not a copy.
    LisRun run{&db, std::move(options_.codes), options_.when, options_.mllp};
    lis_ = format == Format::kHl7 ? MakeHl7Writer(std::move(run)) : MakeFhirWriter(std::move(run));
  }
  // Kept as a finished JSON object, quotes and escapes included, because each JSON sample repeats
  // it.
  database_json_ = "{\"dir\":" + JsonString(dir_) + ",\"hash\":" + JsonString(db.hash) + "}";
  shown_dir_ = Shown(dir_);
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, db.threshold);
  threshold_.assign(text, r.ptr);
  // JSON test names are stored quoted and escaped. CSV names stay plain, because they are first
  // joined into lists and the list as a whole is then made one field; quoting each name here would
  // quote twice.
  auto encode = [format](std::string_view cp857) {
    std::string utf8 = Utf8Of(cp857);
    switch (format) {
      case Format::kJson: return JsonString(utf8);
      case Format::kCsv:
      case Format::kText:
      case Format::kRecord:
      case Format::kHl7:
      case Format::kFhir: return utf8;
    }
    return utf8;
  };
  // Test numbers start at 1 and tests_ at 0, so test t is found at t - 1 everywhere below.
  for (int t = 1; t <= db.test_count(); ++t) tests_.Add(encode(db.TestName(t)));
  if (format == Format::kRecord) record_ = SampleRecordHeader(db, dir_, {});
}

// Gives the name ready to append: quoted for JSON, made a field for CSV. Callers must not pass it
// through JsonString or CsvField again.
std::string ResultWriter::Name(size_t b) const {
  const std::string utf8 = Utf8Of(db_.bacteria[b].name);
  switch (format_) {
    case Format::kJson: return JsonString(utf8);
    case Format::kCsv: return CsvField(utf8, options_.separator);
    case Format::kText:
    case Format::kRecord:
    case Format::kHl7:
    case Format::kFhir: break;
  }
  return utf8;
}

// Calls each(test name, result sign) for the tests that have a result, in order of test number,
// wherever TestIndex places them in the sample. The name comes in the format's own encoding, so
// JSON callers add no quotes to it.
template <typename Each>
void ResultWriter::Results(std::string_view sample, Each each) const {
  const int count = db_.test_count();
  for (int t = 1; t <= count; ++t) {
    const size_t at = TestIndex(t, count);
    // A sample shorter than the grid counts as having no result for the places it lacks.
    if (at >= sample.size()) continue;
    if (char r = ResultOf(static_cast<uint8_t>(sample[at]))) each(tests_[static_cast<size_t>(t - 1)], r);
  }
}

std::string ResultWriter::Header() const {
  switch (format_) {
    case Format::kText:
      return "Database " + shown_dir_ + " (" + db_.hash + "), " + std::to_string(db_.bacteria.size()) + " bacteria, " +
             std::to_string(db_.test_count()) + " tests; " + kIdentifyFormat + ", vemko " +
             std::string(ProgramVersion()) + "\n\n";
    case Format::kCsv: {
      std::string out;
      // The separator is added only once out holds something, so the line neither begins nor ends
      // with one.
      for (const char* c : kCsvColumns) (out.empty() ? out : out += options_.separator) += c;
      return out + "\n";
    }
    case Format::kHl7:
    case Format::kFhir: return lis_->Header();
    // A JSON sample carries its format, version and database itself, so there is nothing to put in
    // front.
    case Format::kJson:
    case Format::kRecord: return {};
  }
  return {};
}

// lis_ is set only for HL7 and FHIR; the other formats end without a footer.
std::string ResultWriter::Footer(size_t identified) const { return lis_ ? lis_->Footer(identified) : std::string(); }

void ResultWriter::Lis(std::string* out, const SampleItem& item, const Identification* r) const {
  lis_->Append(out, item, r);
}

// With ';' between fields the decimal point becomes a comma: 0.5 is written 0,5. With any other
// separator the point stays, since a comma could then part the number in two.
void ResultWriter::CsvNumber(std::string* out, double value) const {
  // Only the characters added from here on are changed, so points in earlier fields of the line
  // stay.
  const size_t from = out->size();
  AppendShortestNumber(out, value);
  if (options_.separator == ';')
    for (size_t i = from; i < out->size(); ++i)
      if ((*out)[i] == '.') (*out)[i] = ',';
}

// The one-call way: the widths are measured over all rows of this sample and then everything is
// written as a single piece. A refused sample has no rows and is written as the piece from 0 to 0,
// which still counts as the first.
void ResultWriter::Append(std::string* out, const SampleItem& item, const Identification* result) const {
  Widths widths = HeadWidths();
  Measure(result, 0, Rows(result), &widths);
  AppendRows(out, item, result, widths, 0, Rows(result));
}

// The total that decides which piece is the last; null, a refused sample, gives 0.
size_t ResultWriter::Rows(const Identification* r) {
  return r ? r->similarity.size() + r->analysis.ranked.size() : 0;
}

// Writes rows from up to but not including to. Pieces must follow one another without gap or
// overlap and be appended in order, with the same widths for each. With 5 hits and 10 scores, the
// pieces 0 to 8 and 8 to 15 give the same text as 0 to 15. If kept is given, it holds the cells
// Measure made, indexed by score and not by row.
void ResultWriter::AppendRows(std::string* out, const SampleItem& item, const Identification* result,
                              const Widths& widths, size_t from, size_t to, const Cells* kept) const {
  for (const Named& w : Writers())
    if (w.format == format_) return (this->*w.writer)(out, item, result, widths, from, to, kept);
}

// The formats that are not pieced come whole with the first piece.
void ResultWriter::WholeCsv(std::string* out, const SampleItem& item, const Identification* r, const Widths&,
                            size_t from, size_t, const Cells*) const {
  if (from == 0) Csv(out, item, r);
}

void ResultWriter::WholeRecord(std::string* out, const SampleItem& item, const Identification* r, const Widths&,
                               size_t from, size_t, const Cells*) const {
  if (from == 0) Record(out, item, r);
}

void ResultWriter::WholeLis(std::string* out, const SampleItem& item, const Identification* r, const Widths&,
                            size_t from, size_t, const Cells*) const {
  if (from == 0) Lis(out, item, r);
}

void ResultWriter::PiecedJson(std::string* out, const SampleItem& item, const Identification* r, const Widths&,
                              size_t from, size_t to, const Cells*) const {
  Json(out, item, r, from, to);
}

// A refused sample adds nothing in this format.
void ResultWriter::Record(std::string* out, const SampleItem& item, const Identification* r) const {
  if (!r) return;
  // The shared header is copied because only the sample's name differs, and this method must leave
  // the writer unchanged.
  RecordHeader header = record_;
  header.sample = Shown(item.id);
  out->append(SampleRecordText(db_, item.sample, *r, header));
}

// ,"answer":{"level":…,"names":[…],"score":…,"band":…}
void ResultWriter::AnswerJson(std::string* out, const LabAnswer& answer) const {
  out->append(",\"answer\":{\"level\":\"").append(AnswerLevelWord(answer.level)).append("\",\"names\":[");
  for (size_t i = 0; i < answer.names.size(); ++i) {
    if (i) out->push_back(',');
    out->append(JsonString(Utf8Of(answer.names[i])));
  }
  out->append("],\"score\":");
  AppendJsonNumber(out, answer.score);
  out->append(",\"band\":\"").append(AnswerBandWord(answer)).append("\"}");
}

// "  Answer: genus Kluyvera (score 99.30 %, Very good)"; for none the closest.
void ResultWriter::AnswerText(std::string* out, const LabAnswer& answer) const {
  out->append("  Answer: ").append(AnswerLevelWord(answer.level));
  const bool none = answer.level == AnswerLevel::kNone;
  for (size_t i = 0; i < answer.names.size(); ++i)
    out->append(i ? (none ? ", " : " or ") : (none ? ", closest " : " ")).append(Utf8Of(answer.names[i]));
  if (std::isfinite(answer.score)) {
    out->append(" (score ").append(Places(answer.score * 100, 2)).append(" %, ");
    out->append(AnswerBandWord(answer)).push_back(')');
  }
  out->push_back('\n');
}

// ,level,names,score,band
void ResultWriter::AnswerCsv(std::string* out, const LabAnswer& answer) const {
  std::string names;
  for (const std::string& name : answer.names) names.append(names.empty() ? "" : "; ").append(Utf8Of(name));
  const char separator = options_.separator;
  out->push_back(separator);
  out->append(AnswerLevelWord(answer.level)).push_back(separator);
  out->append(CsvField(names, separator)).push_back(separator);
  if (std::isfinite(answer.score)) CsvNumber(out, answer.score);
  out->push_back(separator);
  out->append(AnswerBandWord(answer));
}

// One object per sample on a line of its own. The pieces are fragments that are valid JSON only
// once joined.
void ResultWriter::Json(std::string* out, const SampleItem& item, const Identification* r, size_t from,
                        size_t to) const {
  if (from == 0) {
    out->append("{\"format\":\"").append(kIdentifyFormat).append("\",\"version\":");
    out->append(JsonString(ProgramVersion())).append(",\"id\":").append(JsonString(item.id));
    out->append(",\"database\":").append(database_json_);
    out->append(",\"source\":").append(JsonString(item.source)).append(",\"line\":");
    if (item.line > 0) {
      AddInt(out, item.line);
    } else {
      out->append("null");
    }
    // The object for a refused sample is closed here, with error in place of the results; later
    // pieces for it add nothing.
    if (!r) {
      out->append(",\"error\":").append(JsonString(item.error)).append("}\n");
      return;
    }
    out->append(",\"results\":{");
    bool first = true;
    Results(item.sample, [&](std::string_view test, char result) {
      if (!first) out->push_back(',');
      first = false;
      out->append(test).append(":\"").push_back(result);
      out->push_back('"');
    });
    out->append("},\"threshold\":").append(threshold_).append(",\"candidates\":");
    AddInt(out, static_cast<long long>(r->candidates));
    out->append(",\"similarity\":[");
  }
  // The brace and the similarity array opened above stay open for the pieces that follow.
  if (!r) return;
  const size_t S = r->similarity.size();
  for (size_t i = from; i < std::min(to, S); ++i) {
    const SimilarityHit& h = r->similarity[i];
    // The comma depends on the row's place in the whole list, not in the piece, so a piece that
    // begins at row 3 starts with a comma.
    out->append(i ? ",{\"record\":" : "{\"record\":");
    AddInt(out, db_.bacteria[h.bacterium].record);
    out->append(",\"name\":").append(Name(h.bacterium)).append(",\"similarity\":");
    AddInt(out, h.similarity);
    out->append(",\"tests\":");
    AddInt(out, h.tests);
    out->push_back('}');
  }
  const Analysis& a = r->analysis;
  const size_t rows = S + a.ranked.size();
  // Just one piece may close the similarity array and open the next: the one that holds the first
  // score or, when there are no scores, the last one. With 5 hits and 10 scores, the piece 0 to 5
  // leaves it to the piece 5 to 15. An extra empty piece at the end of a result without scores
  // would write it twice.
  if (from <= S && (S < to || to == rows)) out->append("],\"willcox\":[");
  for (size_t i = std::max(from, S); i < std::min(to, rows); ++i) {
    const Score& s = a.ranked[i - S];
    out->append(i > S ? ",{\"record\":" : "{\"record\":");
    AddInt(out, s.record);
    out->append(",\"name\":").append(Name(s.index)).append(",\"W\":");
    AppendJsonNumber(out, s.W);
    out->append(",\"Wb\":");
    AppendJsonNumber(out, s.Wb);
    out->append(",\"modal\":");
    AppendJsonNumber(out, s.modal);
    out->append(",\"d\":");
    // With n at 0, d and z are passed on as NaN whatever the score holds, just as the text shows a
    // dash and the CSV an empty field.
    AppendJsonNumber(out, s.n == 0 ? NAN : s.d);
    out->append(",\"z\":");
    AppendJsonNumber(out, s.n == 0 ? NAN : s.z);
    out->append(",\"n\":");
    AddInt(out, s.n);
    out->push_back('}');
  }
  // Everything below belongs to the whole sample and is written once, by the last piece.
  if (to != rows) return;
  out->append("],\"background\":");
  AppendJsonNumber(out, a.background);
  out->append(",\"verdict\":\"").append(VerdictText(a.verdict)).append("\",\"atypical\":");
  out->append(a.atypical ? "true" : "false");
  AnswerJson(out, r->answer);
  out->append(",\"used_tests\":");
  AddInt(out, a.used_tests);
  out->append(",\"next_tests\":[");
  for (size_t i = 0; i < a.next_tests.size(); ++i) {
    out->append(i ? ",{\"test\":" : "{\"test\":").append(tests_[static_cast<size_t>(a.next_tests[i].test - 1)]);
    out->append(",\"gain\":");
    AppendJsonNumber(out, a.next_tests[i].gain);
    out->push_back('}');
  }
  out->append("],\"rests_on\":[");
  for (size_t i = 0; i < a.rests_on.size(); ++i) {
    if (i) out->push_back(',');
    out->append(tests_[static_cast<size_t>(a.rests_on[i] - 1)]);
  }
  out->append("]}\n");
}

// One line per sample, with only the first score and the first similarity hit. Each branch must
// write as many separators as kCsvColumns asks for, so a new column needs a change in the header
// list, in both branches and in the counts below.
void ResultWriter::Csv(std::string* out, const SampleItem& item, const Identification* r) const {
  const char separator = options_.separator;
  auto sep = [out, separator] { out->push_back(separator); };
  auto field = [separator](std::string_view text) { return CsvField(text, separator); };
  out->append(field(Shown(item.id)));
  if (!r) {
    // Empty up to the error.
    out->append(22, separator);
    out->append(4, separator);  // the answer's columns
    out->append(field(Shown(item.error)));
  } else {
    const Analysis& a = r->analysis;
    if (!a.ranked.empty()) {
      const Score& s = a.ranked.front();
      // Name has already made the field; passing it through field as well would quote it twice.
      sep(), AddInt(out, s.record), sep(), out->append(Name(s.index));
      sep(), CsvNumber(out, s.W), sep(), CsvNumber(out, s.Wb);
      sep(), CsvNumber(out, s.modal), sep();
      if (s.n != 0 && std::isfinite(s.d)) CsvNumber(out, s.d);
      sep();
      if (s.n != 0 && std::isfinite(s.z)) CsvNumber(out, s.z);
      sep(), AddInt(out, s.n);
    } else {
      // Stands for the eight columns from willcox_record to n, each led by its separator.
      out->append(8, separator);
    }
    sep();
    // Without tests the background stays empty instead of giving a figure that means nothing.
    if (a.verdict != Verdict::kNoTests) CsvNumber(out, a.background);
    sep(), out->append(VerdictText(a.verdict)), sep(), out->append(a.atypical ? "yes" : "no");
    AnswerCsv(out, r->answer);
    sep(), AddInt(out, a.used_tests), sep();
    // Test names hold commas ("Dulcitol, acid"): a list is parted by "; ".
    std::string list;
    for (const NextTest& t : a.next_tests)
      list.append(list.empty() ? "" : "; ").append(tests_[static_cast<size_t>(t.test - 1)]);
    // The list is quoted as a whole, which also covers a ';' separator that the "; " between names
    // would otherwise clash with.
    out->append(field(list)), sep();
    list.clear();
    for (int t : a.rests_on) list.append(list.empty() ? "" : "; ").append(tests_[static_cast<size_t>(t - 1)]);
    out->append(field(list)), sep();
    AddInt(out, static_cast<long long>(r->candidates));
    if (!r->similarity.empty()) {
      const SimilarityHit& h = r->similarity.front();
      sep(), AddInt(out, db_.bacteria[h.bacterium].record), sep(), out->append(Name(h.bacterium));
      sep(), AddInt(out, h.similarity), sep(), AddInt(out, h.tests);
    } else {
      // Stands for the four similarity_first columns.
      out->append(4, separator);
    }
    sep(), CsvNumber(out, db_.threshold), sep();
    list.clear();
    Results(item.sample, [&](std::string_view test, char result) {
      list.append(list.empty() ? "" : "; ").append(test).append(" ").push_back(result);
    });
    // This separator ends the results and leaves error empty; the next one, shared with refused
    // samples, opens the database column.
    out->append(field(list)), sep();
  }
  sep(), out->append(field(shown_dir_)), sep(), out->append(db_.hash);
  sep(), out->append(kIdentifyFormat), sep(), out->append(ProgramVersion());
  sep(), out->append(field(Shown(item.source))), sep();
  if (item.line > 0) AddInt(out, item.line);
  out->push_back('\n');
}

namespace {

// The order is fixed by the cell numbers in CellsOf, and PutCell aligns columns 0 and 6 by number,
// so the three have to change together.
constexpr const char* kHeads[] = {"record", "W %", "Wb %", "modal", "d", "z", "n"};

// The cells of a Willcox row in the text: the reals to the screen's places.
void CellsOf(const Score& s, ResultWriter::Cells* c) {
  auto whole = [c](int k, long long v) {
    auto r = std::to_chars(c->text[k], c->text[k] + sizeof c->text[k], v);
    c->size[k] = static_cast<uint8_t>(r.ptr - c->text[k]);
  };
  auto real = [c](int k, const std::string& text) {
    // A text too long for its cell is cut, so the copy never runs past it.
    const size_t n = std::min(text.size(), sizeof c->text[k]);
    std::copy_n(text.data(), n, c->text[k]);
    c->size[k] = static_cast<uint8_t>(n);
  };
  whole(0, s.record);
  real(1, Places(s.W * 100, 2));
  real(2, Places(s.Wb * 100, 2));
  real(3, Figures(s.modal));
  real(4, s.n != 0 ? Places(s.d, 3) : "-");
  real(5, s.n != 0 ? Places(s.z, 2) : "-");
  whole(6, s.n);
}

// Numbers of one column end where its head ends for record and n, and
// begin where it begins for the reals.
char* PutCell(char* at, std::string_view text, size_t width, size_t c) {
  const size_t pad = width - text.size();
  if (c == 0 || c == 6) at = std::fill_n(at, pad, ' ');
  at = std::copy(text.begin(), text.end(), at);
  if (c != 0 && c != 6) at = std::fill_n(at, pad, ' ');
  return std::fill_n(at, 2, ' ');
}

// A whole number right-aligned in `width` columns, as "%*.0f" shows it.
void AppendWhole(std::string* out, long long value, size_t width) {
  char text[24];
  auto r = std::to_chars(text, text + sizeof text, value);
  const size_t n = static_cast<size_t>(r.ptr - text);
  // A value wider than the column is written in full and pushes the rest of the line right: 95 in
  // width 3 gets one space, 1234 none.
  if (n < width) out->append(width - n, ' ');
  out->append(text, n);
}

}  // namespace

// The narrowest each column may be. Measure only widens from here, so the heads fit too.
ResultWriter::Widths ResultWriter::HeadWidths() {
  Widths w;
  for (size_t c = 0; c < w.column.size(); ++c) w.column[c] = std::strlen(kHeads[c]);
  return w;
}

// Widens the columns to fit the scores among the given rows. It can be called piece by piece with
// the same widths, but all pieces must be measured before the first is written, or the columns
// would not line up. Formats other than text return at once, with kept left unfilled.
void ResultWriter::Measure(const Identification* r, size_t from, size_t to, Widths* widths, Cells* kept) const {
  if (!r || format_ != Format::kText) return;
  const size_t S = r->similarity.size();
  Cells cells;
  for (size_t i = std::max(from, S); i < std::min(to, Rows(r)); ++i) {
    // kept needs a place for each score, counted from the first score and not from the first row.
    Cells& c = kept ? kept[i - S] : cells;
    CellsOf(r->analysis.ranked[i - S], &c);
    for (size_t k = 0; k < widths->column.size(); ++k) widths->column[k] = std::max<size_t>(widths->column[k], c.size[k]);
  }
}

// Hits and scores are written row by row, so a piece may begin or end within either list. The
// widths must come from Measure over all scores, since PutCell relies on them being wide enough.
void ResultWriter::Text(std::string* out, const SampleItem& item, const Identification* r, const Widths& widths,
                        size_t from, size_t to, const Cells* kept) const {
  if (from == 0) {
    out->append(Shown(item.id)).push_back('\n');
    if (!r) {
      out->append("  refused: ").append(Shown(item.error)).append("\n\n");
      return;
    }
    out->append("  Similarity (threshold ").append(threshold_).append("%): ");
    if (r->candidates == 0) {
      out->append("no candidate\n");
    } else {
      AddInt(out, static_cast<long long>(r->candidates));
      out->append(r->candidates == 1 ? " candidate" : " candidates");
      // Only a shortened list says so: 12 candidates with 5 kept read "12 candidates, the first
      // 5".
      if (!r->similarity.empty() && r->similarity.size() < r->candidates) {
        out->append(", the first ");
        AddInt(out, static_cast<long long>(r->similarity.size()));
      }
      out->append("\n");
    }
  }
  if (!r) return;
  const size_t S = r->similarity.size();
  for (size_t i = from; i < std::min(to, S); ++i) {
    const SimilarityHit& h = r->similarity[i];
    out->append("    ");
    AppendWhole(out, h.similarity, 3);
    out->append("%  ");
    AppendWhole(out, db_.bacteria[h.bacterium].record, 6);
    out->append("  ").append(Name(h.bacterium)).append(" (");
    AddInt(out, h.tests);
    out->append(h.tests == 1 ? " test" : " tests").append(" compared)\n");
  }
  const Analysis& a = r->analysis;
  const size_t rows = S + a.ranked.size();
  // The heading comes with the piece that holds the first score, and is left out when there are
  // none.
  if (!a.ranked.empty() && from <= S && S < to) {
    out->append("  Willcox scores, best " + std::to_string(a.ranked.size()) + " of " +
                std::to_string(db_.bacteria.size()) + " (" + std::to_string(a.used_tests) + " tests used):\n");
    // Room for the 4 spaces of indent and seven cells of up to 24 characters with 2 spaces each,
    // 186 in all of the 190. A wider cell needs a larger buffer, here and for the rows below.
    char line[7 * (24 + 2) + 8];
    char* at = std::fill_n(line, 4, ' ');
    for (size_t c = 0; c < widths.column.size(); ++c) at = PutCell(at, kHeads[c], widths.column[c], c);
    out->append(line, at).append("name\n");
  }
  Cells made;
  for (size_t i = std::max(from, S); i < std::min(to, rows); ++i) {
    const Score& s = a.ranked[i - S];
    // Without cells from Measure they are made again here, by the same function, so they fit the
    // widths measured.
    if (!kept) CellsOf(s, &made);
    const Cells& cells = kept ? kept[i - S] : made;
    char line[7 * (24 + 2) + 8];
    char* at = std::fill_n(line, 4, ' ');
    for (size_t c = 0; c < widths.column.size(); ++c)
      at = PutCell(at, std::string_view(cells.text[c], cells.size[c]), widths.column[c], c);
    out->append(line, at).append(Name(s.index)).push_back('\n');
  }
  // What follows is about the sample as a whole and comes only with the last piece.
  if (to != rows) return;
  if (a.verdict != Verdict::kNoTests) {
    out->append("  Background class: ").append(Places(a.background * 100, 2)).append(" %\n");
  }
  out->append("  Verdict: ").append(VerdictText(a.verdict));
  if (a.atypical) out->append(" (").append(kAtypicalText).append(")");
  out->push_back('\n');
  if (LoweredByBackground(a)) out->append("  ").append(LoweredByBackgroundText(a.background)).push_back('\n');
  AnswerText(out, r->answer);
  if (!a.next_tests.empty()) {
    out->append("  Next tests:");
    for (size_t i = 0; i < a.next_tests.size(); ++i) {
      out->append(i ? "; " : " ").append(tests_[static_cast<size_t>(a.next_tests[i].test - 1)]).append(" (");
      out->append(Places(a.next_tests[i].gain, 3)).append(" bits)");
    }
    // When no test is left to propose the line says so, but a sample without any usable test gets
    // no such line.
    out->push_back('\n');
  } else if (a.verdict != Verdict::kNoTests) {
    out->append("  Next tests: ").append(kNoNextTestText).push_back('\n');
  }
  if (a.verdict != Verdict::kNoTests) {
    out->append("  Rests on:");
    if (a.rests_on.empty()) out->append(" no single result changes the answer");
    // Test names hold commas ("Dulcitol, acid").
    for (size_t i = 0; i < a.rests_on.size(); ++i)
      out->append(i ? "; " : " ").append(tests_[static_cast<size_t>(a.rests_on[i] - 1)]);
    out->push_back('\n');
  }
  out->append("  Results:");
  bool any = false;
  Results(item.sample, [&](std::string_view test, char result) {
    out->append(any ? "; " : " ").append(test).append(" ").push_back(result);
    any = true;
  });
  out->append(any ? "\n" : " none\n");
  if (!item.source.empty()) {
    out->append("  Source: ").append(Shown(item.source));
    if (item.line > 0) out->append(", line ").append(std::to_string(item.line));
    out->push_back('\n');
  }
  // The blank line parts this sample from the next; the refused branch ends with one too.
  out->push_back('\n');
}

// For a single sample with the default options, without the format's header or footer. Each call
// builds a new writer and encodes all test names again, so for many samples it is cheaper to keep
// one ResultWriter.
std::string FormatResult(Format format, const Database& db, const std::string& dir_label, const SampleItem& item,
                         const Identification* result) {
  std::string out;
  ResultWriter(format, db, dir_label).Append(&out, item, result);
  return out;
}

}  // namespace vemko::cli
