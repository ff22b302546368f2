// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/protocol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/text_file.h"
#include "console/edit_field.h"
#include "database/database_files.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko {
namespace {

constexpr size_t kEntryLength = 20;  // 19 characters of name, then the StateCell

// Whether the number at the start of the text carries an exponent, read
// the way NumericValue reads it (blanks skipped).
bool HasExponent(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
  if (i >= s.size() || std::strchr("eEdD", s[i]) == nullptr) return false;
  size_t j = i + 1;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  return j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]));
}

// A name that stays a file of the data directory.
bool PlainFileName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    // 254 and 255 are what the field adds for Up and Down.
    if (b < 32 || b == 127 || b == '/' || b == '\\' || b == 254 || b == 255) return false;
  }
  return true;
}

}  // namespace

ProtocolAnswer ReadProtocolAnswer(std::string_view answer) {
  ProtocolAnswer result;
  if (answer.substr(0, 2) == "@:") {
    std::string_view name = answer.substr(2);
    if (!PlainFileName(name)) {
      result.kind = ProtocolAnswer::kRefused;
      return result;
    }
    result.kind = ProtocolAnswer::kFile;
    result.file_name = std::string(name) + ".HST";
    result.named = true;
    return result;
  }
  double value = NumericValue(answer);
  if (value == 0) return result;
  if (value != std::trunc(value) || std::fabs(value) >= 1e15 || HasExponent(answer)) {
    result.kind = ProtocolAnswer::kRefused;
    return result;
  }
  result.kind = ProtocolAnswer::kFile;
  result.file_name = std::to_string(static_cast<long long>(value)) + ".HST";
  return result;
}

std::string AskProtocolNumber(App& app, std::string_view why) {
  Console& con = app.con;
  con.Locate(25, 1);
  con.PrintText(std::string(80, ' '));
  if (!why.empty()) {
    constexpr int kWhyColumn = 50;  // two after the field
    con.Locate(25, kWhyColumn);
    con.PrintText(std::string(why.substr(0, Screen::kColumns - kWhyColumn)));
  }
  con.Locate(25, 10);
  con.PrintText("Input a protocol number    ");
  std::string answer;
  int row = 25, column = 38;
  EditField(con, answer, row, column, 10);
  return answer;
}

bool LoadProtocolFile(App& app, const std::string& file_name) {
  app.errors.Expect();
  DataFileText text = ReadDataFileText(app.errors, file_name);
  if (!app.errors.Succeeded()) return false;
  // A short line is padded so that every test keeps a place; the cells
  // follow the padded profile.
  TestCatalogue& tests = app.tests;
  const size_t length = std::max<size_t>(kProfileLength, std::max(tests.test_count, 0));
  ProtocolFile file = ParseProtocol(text, length);
  // An empty file fails the read (the error handler reports it); the
  // profile then stays as it was.
  ReportProblems(app.errors, file.problems);
  std::string line = file.has_line ? file.profile : app.SampleProfile;
  line.resize(length, ' ');
  app.SampleProfile = line;
  for (int test = 1; test <= tests.test_count; ++test) {
    std::string& entry = tests.entries[test];
    if (entry.size() < kEntryLength) entry.resize(kEntryLength, ' ');
    entry[kEntryLength - 1] = line[TestIndex(test, tests.test_count)];
  }
  app.SampleProtocol = file_name;
  return true;
}

bool ProtocolHoldsSample(App& app, const std::string& file_name) {
  DataFileText text;
  text.opened = ReadTextFile(file_name, &text.text) == 0;
  if (!text.opened) return false;
  const size_t length = std::max<size_t>(kProfileLength, std::max(app.tests.test_count, 0));
  ProtocolFile file = ParseProtocol(text, length);
  if (!file.has_line) return false;
  std::string held = file.profile, sample = app.SampleProfile;
  held.resize(length, ' ');
  sample.resize(std::max(length, sample.size()), ' ');
  return held == sample;
}

bool WriteProtocolFile(App& app, const std::string& file_name) {
  TextFile file(app.errors);
  if (!file.OpenOutput(file_name)) return false;
  file.WriteLine(app.SampleProfile);
  if (!file.Close()) return false;
  app.SampleProtocol = file_name;
  return true;
}

}  // namespace vemko
