// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/identification_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "database/database.h"
#include "system/codepage.h"
#include "system/display_width.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// Builds the printed text of one identification, and cleans the lab's own heading lines for it.
// IdentificationRecordText makes one Writer, passes it with the sources to the section functions
// in the order they stand on paper, and takes the text out at the end. Widths are counted in
// display columns, so that the lists stay aligned whatever bytes a name takes, and text reaches
// the output through Writer::Line, which holds it to kRecordWidth. The sections on the Willcox
// scores and on the next tests read s.analysis and are called only when it is set.
constexpr size_t kLabelWidth = 12;     // "Operator:   "
// The lists put six columns before the name, a number of four and ". ", so their headings are
// fitted to 6 + kNameWidth.
constexpr size_t kNameWidth = 46;      // a bacterium's name in the lists
constexpr size_t kTestNameWidth = 19;  // as the catalogue holds them
// Three cells of 21 columns (name, blank, symbol), two gaps of 4 and the indent of 2 make a line
// of 73 columns.
constexpr size_t kResultsPerLine = 3;

// Display columns, not bytes nor characters: what a line takes on paper.
size_t Columns(std::string_view s) { return DisplayColumns(s); }
std::string Cut(std::string_view s, size_t columns) { return CutToColumns(s, columns); }

std::string Fit(std::string_view s, size_t columns) {
  // Cut first, so that the unsigned subtraction below cannot wrap; a cut that falls short of the
  // width is filled with blanks.
  std::string out = Cut(s, columns);
  out.append(columns - Columns(out), ' ');
  return out;
}

// Pads but never cuts: a number too wide for its column pushes the rest of the line to the right
// rather than losing digits.
std::string Right(std::string s, size_t columns) {
  size_t c = Columns(s);
  if (c < columns) s.insert(0, columns - c, ' ');
  return s;
}

// Four significant digits: a modal fraction may be 1e-12.
std::string Significant(double value) {
  if (!std::isfinite(value)) return "-";
  char buffer[64];
  // to_chars ignores the locale and writes no terminating zero, so the string is made from the two
  // pointers. 0.123456 gives "0.1235".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
  return ec == std::errc() ? std::string(buffer, end) : "-";
}

// The grid's symbol of a result; empty for a test not done.
std::string_view ResultSymbol(unsigned char code) {
  // Codes 100 to 110 are negative, 111 to 189 variable and 190 to 200 positive; a code outside 100
  // to 200 has no symbol.
  if (code < 100 || code > 200) return {};
  if (code > 189) return "+";
  if (code < 111) return "-";
  return "v";
}

class Writer {
 public:
  void Line(std::string_view text) {
    // A control character from outside (an id, a folder's name) would
    // break the line or reach the printer as a command.
    std::string line = Cut(text, kRecordWidth);
    // Checking byte by byte leaves UTF-8 letters whole, as the bytes of a longer character are all
    // 0x80 or above. A line feed in the text also becomes "?", so one call writes one line.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out_ += line;
    out_ += '\n';
  }
  void Blank() { out_ += '\n'; }

  // "Label:      value", a long value carried on below the first.
  void Field(std::string_view label, std::string_view value) {
    // An empty label still takes the 12 columns, which sets the value under the one of the field
    // before.
    Items(Fit(label.empty() ? std::string() : std::string(label) + ":", kLabelWidth), {std::string(value)}, "");
  }

  // The head, then the items with `separator`, as many to a line as fit;
  // the lines after the first start under the first item. An item too
  // long for a whole line is broken at a blank, where it has one.
  void Items(const std::string& head, const std::vector<std::string>& items, std::string_view separator) {
    const std::string indent(Columns(head), ' ');
    // The head must be narrower than kRecordWidth, or this unsigned difference wraps.
    const size_t room = kRecordWidth - Columns(indent);
    std::string line = head;
    bool first = true;
    for (size_t i = 0; i < items.size(); ++i) {
      // The separator belongs to the item before it, so it ends a line and never starts one.
      std::string item = items[i] + (i + 1 < items.size() ? std::string(separator) : "");
      std::string gap = first ? "" : " ";
      if (!first && Columns(line) + 1 + Columns(item) > kRecordWidth) {
        Line(line);
        line = indent;
        gap.clear();
      }
      line += gap;
      // Writes full lines until the rest fits. With room for 15 columns, "Enterobacter cloacae" is
      // first cut to "Enterobacter cl", then taken back to the blank, which leaves "cloacae" for
      // the next line.
      while (Columns(item) > room - (Columns(line) - Columns(indent))) {
        size_t take = room - (Columns(line) - Columns(indent));
        std::string part = Cut(item, take);
        size_t rest = part.size();
        // The item is wider than the part cut from it, so item[rest] lies within the item.
        if (item[rest] == ' ') {
          ++rest;  // it ends at a word already
        } else if (size_t blank = part.rfind(' '); blank != std::string::npos && blank > 0) {
          // The blank at the break goes to neither line. A part without a blank is broken at the
          // column instead.
          part.resize(blank);
          rest = blank + 1;
        }
        Line(line + part);
        item.erase(0, rest);
        line = indent;
      }
      line += item;
      first = false;
    }
    // The last line is still held back at this point; with no items it is the head alone.
    Line(line);
  }

  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

void WriteHeader(Writer& w, const RecordHeader& h) {
  size_t lab = std::min(h.lab.size(), kLabLines);
  for (size_t i = 0; i < lab; ++i) w.Line(h.lab[i]);
  if (lab) w.Blank();
  w.Line("Identification record");
  w.Blank();
  w.Field("Date", h.when);
  w.Field("Operator", h.operator_name);
  w.Field("Sample", h.sample.empty() ? std::string("not saved") : h.sample);
  w.Field("Program", "Vemko " + h.version);
  w.Field("Database", h.database_dir);
  w.Field("", h.database_hash);
}

void WriteResults(Writer& w, const RecordSources& s) {
  std::vector<std::string> cells;
  for (int t = 1; t <= s.test_count; ++t) {
    // Tests not done give an empty symbol and are skipped, so the number in the heading counts
    // only the results entered.
    std::string_view symbol = ResultSymbol(TestCode(s.sample, t));
    if (!symbol.empty()) cells.push_back(Fit(s.test_name(t), kTestNameWidth) + " " + std::string(symbol));
  }
  w.Blank();
  if (cells.empty()) {
    w.Line("Results entered: none");
    return;
  }
  w.Line("Results entered: " + std::to_string(cells.size()) + " (+ positive, - negative, v variable)");
  for (size_t i = 0; i < cells.size(); i += kResultsPerLine) {
    std::string line = "  ";
    for (size_t k = i; k < std::min(cells.size(), i + kResultsPerLine); ++k)
      line += (k == i ? "" : "    ") + cells[k];
    w.Line(line);
  }
}

// "Answer: Very good identification to the genus Kluyvera (3 bacteria, 99.30 %)".
std::string AnswerText(const LabAnswer& a, const RecordSources& s) {
  // Rounds down, so that a score is never shown higher than it is: 0.99996 gives 99.99 %, not
  // 100.00 %. The 1e-6 saves a hundredth where the product falls a hair below a whole number.
  auto score = [&] { return FormatFixed(std::floor(a.score * 1e4 + 1e-6) / 100, 2) + " %"; };
  // Takes a place in a.members, not a bacterium's index. A species answer needs at least one
  // member and an either answer two.
  auto name = [&](size_t k) { return s.bacterium_name(a.members[k]); };
  const std::string band(BandText(a.band));
  const std::string count = std::to_string(a.members.size()) + " bacteria, ";
  switch (a.level) {
    case AnswerLevel::kSpecies: return band + " identification of " + name(0) + " (" + score() + ")";
    case AnswerLevel::kSpeciesGroup:
      // The names of a group are in code page 857 and are converted here.
      return band + " identification to the species " + Utf8Of(a.names[0]) + " (" + count + score() + ")";
    case AnswerLevel::kGenus:
      return band + " identification to the genus " + Utf8Of(a.names[0]) + " (" + count + score() + ")";
    case AnswerLevel::kEither:
      return "Either " + name(0) + " or " + name(1) + " (" + score() + ", " + band + "), not an identification";
    case AnswerLevel::kNone: break;
  }
  // Without an answer, an empty member list means that there is nothing to name as closest, so the
  // text for no tests stands in.
  if (a.members.empty()) return std::string(VerdictText(Verdict::kNoTests));
  return "Not identified; closest " + name(0) + (a.members.size() > 1 ? " and " + name(1) : std::string());
}

void WriteWillcox(Writer& w, const RecordSources& s) {
  const Analysis& a = *s.analysis;
  w.Blank();
  if (s.answer) w.Field("Answer", AnswerText(*s.answer, s));
  std::string verdict(VerdictText(a.verdict));
  if (a.atypical) verdict += ", " + std::string(kAtypicalText);
  if (a.verdict != Verdict::kNoTests)
    verdict += " (" + std::to_string(a.used_tests) + (a.used_tests == 1 ? " test used)" : " tests used)");
  w.Field("Verdict", verdict);
  if (LoweredByBackground(a)) w.Field("", LoweredByBackgroundText(a.background));
  // With nothing ranked there is no best to describe, and front() below needs at least one entry.
  if (a.ranked.empty()) return;

  w.Blank();
  w.Line(Fit("Best by Willcox score", 6 + kNameWidth) + "     W %");
  const size_t shown = std::min(a.ranked.size(), kRecordBest);
  for (size_t k = 0; k < shown; ++k) {
    const Score& sc = a.ranked[k];
    w.Line(Right(std::to_string(k + 1), 4) + ". " + Fit(s.bacterium_name(sc.index), kNameWidth) +
           Right(FormatFixed(sc.W * 100, 2), 8));
  }
  const Score& best = a.ranked.front();
  // d and z are shown as "-" when the best has n of 0. Wb is a fraction and is printed as a
  // percentage.
  w.Line("      The best: Wb " + FormatFixed(best.Wb * 100, 2) + " %, modal " + Significant(best.modal) + ", d " +
         (best.n > 0 ? FormatFixed(best.d, 3) : "-") + ", z " + (best.n > 0 ? FormatFixed(best.z, 2) : "-") + ", n " +
         std::to_string(best.n));
}

void WriteSimilarity(Writer& w, const RecordSources& s) {
  w.Blank();
  // A whole threshold is shown without decimals, another with one: 80 gives "80", 82.5 gives
  // "82.5".
  const std::string head = "Similarity list (threshold " + FormatFixed(s.threshold, s.threshold == std::floor(s.threshold) ? 0 : 1) + " %)";
  if (s.candidates.empty()) {
    w.Line(head + ": no candidate");
    return;
  }
  // The count may be larger than the list handed over, and the heading tells the larger of the
  // two, so it never names fewer candidates than are listed.
  const size_t count = std::max(s.candidate_count, s.candidates.size());
  // The heading's last parts are 10 and 17 columns wide, the same widths to which the numbers
  // below are set right.
  w.Line(Fit(head + ", " + std::to_string(count) + (count == 1 ? " candidate" : " candidates"),
             6 + kNameWidth) +
         "similarity   tests compared");
  const size_t shown = std::min(s.candidates.size(), kRecordCandidates);
  for (size_t k = 0; k < shown; ++k) {
    const RecordCandidate& c = s.candidates[k];
    w.Line(Right(std::to_string(k + 1), 4) + ". " + Fit(s.bacterium_name(c.bacterium), kNameWidth) +
           Right(std::to_string(c.similarity) + " %", 10) + Right(std::to_string(c.tests), 17));
  }
}

void WriteNextAndRests(Writer& w, const RecordSources& s) {
  const Analysis& a = *s.analysis;
  if (a.verdict == Verdict::kNoTests) return;
  w.Blank();
  if (a.next_tests.empty()) {
    w.Line("Next tests: " + std::string(kNoNextTestText));
  } else {
    // Six blanks stand where the other lists have their numbers, and the gain takes the 13 columns
    // of its heading.
    w.Line(Fit("Next tests", 6 + kNameWidth) + "  gain (bits)");
    for (const NextTest& t : a.next_tests)
      w.Line("      " + Fit(s.test_name(t.test), kNameWidth) + Right(FormatFixed(t.gain, 3), 13));
  }
  w.Blank();
  if (a.rests_on.empty()) {
    w.Line("Rests on: no single result changes the answer");
    return;
  }
  std::vector<std::string> tests;
  for (int t : a.rests_on) tests.push_back(s.test_name(t));
  // Test names hold commas ("Lactose, acid"): the items are kept apart by ";".
  w.Items("Rests on: ", tests, ";");
}

// One line of "lab.txt" as it may stand on paper: valid UTF-8, tabs as
// blanks, no other control character.
std::string CleanLine(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    char32_t cp = 0;
    int length = DecodeUtf8(bytes, &cp);
    if (length <= 0) {
      // A byte that does not decode becomes the replacement character and only that byte is
      // passed, so the loop moves on and the text after it is kept.
      AppendUtf8(out, 0xFFFD);
      bytes.remove_prefix(1);
      continue;
    }
    bytes.remove_prefix(static_cast<size_t>(length));
    if (cp == '\t') {
      // Other control characters vanish without a mark, among them the CR of a CR LF line end, the
      // range 0x80 to 0x9F and a byte order mark.
      out += ' ';
    } else if (cp >= 0x20 && cp != 0x7F && (cp < 0x80 || cp > 0x9F) && cp != 0xFEFF) {
      AppendUtf8(out, cp);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return Cut(out, kRecordWidth);
}

}  // namespace

std::string IdentificationRecordText(const RecordSources& s) {
  Writer w;
  WriteHeader(w, s.header);
  WriteResults(w, s);
  if (s.analysis) WriteWillcox(w, s);
  // Needs no analysis, so a record without one still has its similarity list.
  WriteSimilarity(w, s);
  if (s.analysis) WriteNextAndRests(w, s);
  w.Blank();
  w.Line("Read by: ____   Date: ____");
  w.Blank();
  w.Line("Checked by: ____");
  return w.Take();
}

std::vector<std::string> LabLines(std::string_view bytes) {
  std::vector<std::string> lines;
  // Blank lines count towards kLabLines, and those between others are kept. Only the ones at the
  // end are dropped afterwards, so a file of blank lines gives no heading at all.
  while (!bytes.empty() && lines.size() < kLabLines) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    lines.push_back(CleanLine(line));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace vemko
