// SPDX-License-Identifier: GPL-3.0-or-later
#include "identify/report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/outside_commands.h"
#include "app/text_file.h"
#include "system/files.h"
#include "system/line_spans.h"
#include "system/number_format.h"

namespace vemko {
namespace {

const std::string kRule(80, '\xCD');
const std::string kCrLine = "\r\r\n";  // a line that holds one CR

// The records of "index" as the names were last loaded: numbers to names
// and names to the first number that carries them.
struct IndexRecords {
  std::unordered_map<int, std::string> name_of;
  std::unordered_map<std::string, int> first_with;
};

IndexRecords IndexOf(const App& app) {
  IndexRecords records;
  for (const IndexedName& b : app.table.index) {
    std::string name(TrimBlanks(b.line));
    records.first_with.emplace(name, b.record);
    if (b.record != 0) records.name_of.emplace(b.record, name);
  }
  return records;
}

// A candidate line's name: the text after its first "%", blanks stripped.
std::string CandidateName(const std::string& line) {
  size_t percent = line.find('%');
  std::string_view rest = line;
  if (percent != std::string::npos) rest.remove_prefix(percent + 1);
  return std::string(TrimBlanks(rest));
}

std::string TrimEnd(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

struct Found {
  int record = 0;
  std::string name;
};

// The record of candidate slot m: the one the ranking kept beside it, else
// the first record of "index" with the candidate's name.
Found FindRecord(const App& app, const IndexRecords& index, size_t m) {
  std::string name = CandidateName(app.table.names.get(m));
  Found found{app.table.RecordOf(m), name};
  if (found.record == 0) {
    auto it = index.first_with.find(name);
    if (it != index.first_with.end()) found.record = it->second;
  } else if (auto it = index.name_of.find(found.record); it != index.name_of.end()) {
    found.name = it->second;
  }
  return found;
}

// The code of test t in a profile of the catalogue's layout.
uint8_t CodeOf(std::string_view profile, int test, int test_count) {
  size_t at = TestIndex(test, test_count);
  return at < profile.size() ? static_cast<uint8_t>(profile[at]) : ' ';
}

std::string TestName(const App& app, int test) {
  return app.tests.entries.get(test).substr(0, 19);
}

// The frequency at the start of an analysis line (" 12 ...").
long long LeadingNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  long long value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && value < (1LL << 50))
    value = value * 10 + (line[i++] - '0');
  return value;
}

// The text sort puts " 2 ..." before " 12 ...": order the sorted lines of
// "temp" by the frequency as a number, keeping the text order among equal
// ones, and write them back when that changed anything.
void OrderByFrequency(App& app) {
  std::string data;
  if (ReadWholeFile("temp", &data) != 0) return;
  std::vector<std::pair<long long, std::string>> lines;
  for (size_t pos = 0; pos < data.size();) {
    std::string line(NextLine(data, &pos));
    long long frequency = LeadingNumber(line);
    lines.emplace_back(frequency, std::move(line));
  }
  auto higher = [](const auto& x, const auto& y) { return x.first > y.first; };
  if (std::is_sorted(lines.begin(), lines.end(), higher)) return;
  std::stable_sort(lines.begin(), lines.end(), higher);
  std::string out;
  for (const auto& entry : lines) out += entry.second + "\r\n";
  if (int err = WriteFileAtomic("temp", out)) app.errors.Handle(err);
}

}  // namespace

bool WriteIdentificationReport(App& app, int B, int K) {
  Console& con = app.con;
  const int n = B - 1;
  const int test_count = std::max(app.tests.test_count, 0);
  std::vector<long long> frequency(static_cast<size_t>(test_count) + 1, 0);
  std::vector<long long> separation(static_cast<size_t>(test_count) + 1, 0);

  const std::string head = kCrLine + kCrLine + kCrLine + std::string(14, ' ') +
                           "Report for absolute identification of " + TrimEnd(app.table.names.get(K)) +
                           "\r\r\n";
  {
    TextFile report(app.errors);
    report.OpenOutput("sil.sil");
    report.Write(head);
    report.Close();
  }

  IndexRecords index = IndexOf(app);
  Found chosen = FindRecord(app, index, K);
  const std::string& selected = app.table.profiles.get(chosen.record);
  con.SetColor(10);
  con.Locate(5, 10);
  con.PrintText(chosen.name);
  con.Locate(6, 5);
  con.PrintText(selected);
  con.SetColor(7);

  const std::string& sample = app.SampleProfile;
  std::string body;
  for (int m = 1; m <= n; ++m) {
    if (m == K) continue;
    body += kCrLine + kCrLine;
    std::string line = app.table.names.get(m);
    size_t percent = line.find('%');
    std::string after = percent == std::string::npos ? line : line.substr(percent + 1);
    body += "The advanced tests for selection from " + TrimEnd(after) + " only\r\n";

    Found other = FindRecord(app, index, m);
    const std::string& profile = app.table.profiles.get(other.record);
    con.Locate(7, 1);
    con.PrintText(std::string(75, ' '));
    con.Locate(8, 1);
    con.PrintText(std::string(75, ' '));
    con.Locate(7, 5);
    con.PrintText(profile);
    con.Locate(8, 10);
    con.PrintText(other.name);

    for (int t = 1; t <= test_count; ++t) {
      uint8_t a = CodeOf(selected, t, test_count), b = CodeOf(profile, t, test_count);
      // Only tests where both candidates have a value, they differ, and
      // the sample still lacks the test.
      if (b > 99 && a > 99 && a != b && CodeOf(sample, t, test_count) == ' ') {
        int parameter = a > b ? a - b : b - a;
        body += std::string(9, ' ') + TestName(app, t) + "parameter =" + FormatNumber(parameter) + "\r\n";
        ++frequency[t];
        separation[t] += parameter;
      }
    }
  }
  body += std::string(29, ' ') + " End of selection...\r\n";
  body += kRule + "\r\r\r\n";
  body += std::string(4, ' ') + "Total analysis of needed tests for further identification\r\n";
  body += kCrLine;
  body += "Frequency:  Test   :       identification parameter: {choose a highest one or more}\r\n";
  {
    TextFile report(app.errors);
    report.OpenAppend("sil.sil");
    report.Write(body);
    report.Close();
  }

  // The analysis lines as the sort and the copy are to join them.
  std::vector<std::string> analysis;
  {
    TextFile sil(app.errors);
    sil.OpenOutput("sil");
    bool divided_by_zero = false;
    for (int t = 1; t <= test_count; ++t) {
      if (frequency[t] == 0) continue;
      if (B - 2 <= 0) {
        divided_by_zero = true;
        continue;
      }
      long long tenths = (10 * separation[t]) / (B - 2);
      analysis.push_back(" " + std::to_string(frequency[t]) + " " + std::string(6, ' ') +
                         TestName(app, t) + std::string(7, ' ') + FormatNumber(tenths / 10.0));
      sil.WriteLine(analysis.back());
    }
    sil.Close();
    if (divided_by_zero) app.errors.Handle(11);
  }

  RunCommand(app, "sort/R <sil>temp");
  OrderByFrequency(app);
  if (int err = RemoveDataFile("sil")) app.errors.Handle(err);
  RunCommand(app, "copy sil.sil+temp sil >nul");
  if (int err = RemoveDataFile("sil.sil")) app.errors.Handle(err);
  if (int err = RenameDataFile("sil", "sil.sil")) app.errors.Handle(err);

  const std::string trailer = "\r\r\r\n" + kRule + "\r\n" + std::string(29, ' ') +
                              "End of identification report\r\n" + kRule + "\r\r\r\r\r\r\n";
  {
    TextFile report(app.errors);
    report.OpenAppend("sil.sil");
    report.Write(trailer);
    report.Close();
  }

  // Whole only when the file is what every step was to make of it; a part
  // (a step failed) is not kept, to be taken for a report.
  SortLines(analysis, /*reverse=*/true);
  std::stable_sort(analysis.begin(), analysis.end(), [](const std::string& x, const std::string& y) {
    return LeadingNumber(x) > LeadingNumber(y);
  });
  std::string expected = head + body;
  for (const std::string& line : analysis) expected += line + "\r\n";
  expected += trailer;
  std::string written;
  bool whole = ReadWholeFile("sil.sil", &written) == 0 && written == expected;
  if (!whole) RemoveDataFile("sil.sil");
  return whole;
}

}  // namespace vemko
