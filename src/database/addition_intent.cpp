// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/addition_intent.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "database/database_files.h"
#include "database/tables.h"
#include "system/files.h"
#include "system/number_format.h"

namespace vemko {
namespace {

// Describes one planned addition to two record files as a short text, reads that text back, and
// tells from a file's bytes whether its append has happened. FormatIntent and ParseIntent are a
// pair: the parser accepts the same six lines in the same order. For each file the intent holds
// the length and hash of the bytes kept, and IndexTail and ProfileTail build what follows them;
// StateOf compares a file with both. NameProblem and IntentProblem return an empty string when
// they find nothing wrong.
constexpr std::string_view kHeading = "Vemko addition";

// An unfinished last line empties the whole list, so a text cut short fails ParseIntent's line
// count instead of being read in part.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return {};  // every line of an intent ends
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

std::string FileLine(std::string_view label, const AppendedFile& file) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, file.kept_hash);
  return std::string(label) + " " + std::to_string(file.kept) + " " + hash + " " +
         (file.close_line ? "closes-line" : "-") + "\r\n";
}

// "LABEL KEPT HASH FLAG".
std::optional<AppendedFile> ParseFileLine(std::string_view line, std::string_view label) {
  if (line.substr(0, label.size() + 1) != std::string(label) + " ") return std::nullopt;
  std::string rest(line.substr(label.size() + 1));
  unsigned long long kept = 0;
  uint64_t hash = 0;
  char flag[16] = {};
  int used = 0;
  // %n stores how many characters were read and is not counted in the result of 3. Comparing it
  // with the size refuses anything after the flag. The width of 15 leaves room for the closing
  // zero in flag.
  if (std::sscanf(rest.c_str(), "%llu %16" SCNx64 " %15s%n", &kept, &hash, flag, &used) != 3 ||
      static_cast<size_t>(used) != rest.size())
    return std::nullopt;
  std::string_view f = flag;
  if (f != "closes-line" && f != "-") return std::nullopt;
  return AppendedFile{static_cast<size_t>(kept), hash, f == "closes-line"};
}

}  // namespace

std::string EncyclopediaText(std::string_view name) {
  std::string text = "\r\r\r\r\r\r\n";
  text += name;
  text += "\r\n This is a user file for certain encyclopedic informations of ";
  text += name;
  text += "\r\nNo data has been introduced.\r\n";
  text += "In this file, all modifications can be made by any ASCII editor program...!\r\n";
  return text;
}

// The result is written into the intent and compared later, so changing the constants or the order
// of the two steps would make stored intents match no file.
uint64_t KeptHash(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

// The name gets no line end, unlike the record in ProfileTail. When the kept text leaves its last
// line open, close_line puts the missing line end first, so the number stands on its own line.
std::string AdditionIntent::IndexTail() const {
  return (index.close_line ? "\r\n" : "") + FormatNumber(number) + "\r\n " + name;
}

std::string AdditionIntent::ProfileTail() const {
  return (profiles.close_line ? "\r\n" : "") + FormatNumber(number) + "\r\n" +
         std::string(kProfileLength, ' ') + "\r\n";
}

std::string AdditionIntent::TextFileName() const { return EncyclopediaFileName(number); }

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "its name is empty";
  if (name.size() > kMaxNewNameLength)
    return "its name has " + std::to_string(name.size()) + " characters, at most " + std::to_string(kMaxNewNameLength);
  if (name.front() == ' ' || name.back() == ' ') return "its name has blanks at an end";
  if (name[0] >= '2' && name[0] <= '9') return "its name begins with a digit 2 to 9";
  // EditField ends its text with 254 or 255 for Up and Down, so a name ending that way could be
  // taken for a key.
  if (static_cast<uint8_t>(name.back()) > 250) return "its name ends with a byte above 250";
  // The explicit length 8 is needed because the set begins with a zero byte, which would otherwise
  // end it at once.
  if (name.find_first_of(std::string_view("\0\b\t\n\r\x1a\x1b\x7f", 8)) != std::string_view::npos)
    return "its name holds a control character";
  return {};
}

namespace {

// Rounds up so that a damaged number blocks the next whole one: 12.5 counts as 13. Zero, negative
// and NaN values count as 0.
double NumberInUse(double n) { return n > 0 ? std::ceil(n) : 0; }

// The highest number of a record file's number lines, the last one's too
// when its record is cut short.
double Highest(const RecordFile& file) {
  double highest = 0;
  for (const NumberedRecord& r : file.records) highest = std::max(highest, NumberInUse(r.number));
  if (file.number_lines > file.records.size()) highest = std::max(highest, NumberInUse(file.last_number));
  return highest;
}

}  // namespace

NumbersInUse ReadNumbersInUse(std::string_view index_text, std::string_view profiles_text, std::string_view name) {
  const RecordFile index = ParseIndex({true, std::string(index_text)});
  const RecordFile profiles = ParseIndex({true, std::string(profiles_text)});
  NumbersInUse out;
  out.highest = std::max(Highest(index), Highest(profiles));
  // A match inside a longer name is enough: "coli" is taken when a record holds "Escherichia
  // coli". Profile records are searched for numbers only.
  for (const NumberedRecord& r : index.records)
    if (r.text.find(name) != std::string::npos) out.name_taken = true;
  out.index_cut_short = !index_text.empty() && !index.problems.empty();
  return out;
}

std::string IntentProblem(const AdditionIntent& intent, std::string_view index_kept, std::string_view profiles_kept) {
  const NumbersInUse in_use = ReadNumbersInUse(index_kept, profiles_kept, intent.name);
  if (in_use.name_taken) return "its name is in index already";
  // The number must lie above the highest in either file, so gaps are not filled: with 57 in use,
  // 57 and below are refused and 58 passes.
  if (intent.number <= in_use.highest) return "number " + std::to_string(intent.number) + " is in use already";
  return {};
}

std::string FormatIntent(const AdditionIntent& intent) {
  return std::string(kHeading) + "\r\n" + "number " + std::to_string(intent.number) + "\r\n" +
         "name " + intent.name + "\r\n" + FileLine("index", intent.index) +
         FileLine("bak.bak", intent.profiles) + "text " + intent.TextFileName() + "\r\n";
}

std::optional<AdditionIntent> ParseIntent(std::string_view bytes) {
  auto lines = Lines(bytes);
  if (lines.size() != 6 || lines[0] != kHeading) return std::nullopt;
  AdditionIntent intent;
  std::string_view number = lines[1];
  // "number " has 7 characters, so sizes 8 to 14 allow one to seven digits. That is enough for
  // 1'000'000 and keeps n far from overflow.
  if (number.substr(0, 7) != "number " || number.size() < 8 || number.size() > 14) return std::nullopt;
  long long n = 0;
  for (char c : number.substr(7)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 1'000'000) return std::nullopt;
  intent.number = static_cast<int>(n);
  if (lines[2].substr(0, 5) != "name " || lines[2].size() < 6) return std::nullopt;
  intent.name = std::string(lines[2].substr(5));
  auto index = ParseFileLine(lines[3], "index");
  auto profiles = ParseFileLine(lines[4], "bak.bak");
  if (!index || !profiles) return std::nullopt;
  intent.index = *index;
  intent.profiles = *profiles;
  // The file name follows from the number, so this line works as a cross-check and needs
  // intent.number set first.
  if (lines[5] != "text " + intent.TextFileName()) return std::nullopt;
  return intent;
}

AppendState StateOf(const AppendedFile& file, std::string_view tail, std::string_view bytes) {
  // The size test comes first because substr throws when its start lies beyond the end. With 1200
  // bytes kept and a tail of 30, only a file of exactly 1230 bytes can be kAfter; a half-written
  // tail is not.
  if (bytes.size() == file.kept + tail.size() && bytes.substr(file.kept) == tail &&
      KeptHash(bytes.substr(0, file.kept)) == file.kept_hash)
    return AppendState::kAfter;
  std::string_view text = TextPart(bytes);
  // Compares the text part, not the whole file, so an end-of-file mark behind the kept text does
  // not by itself rule out kBefore.
  if (text.size() == file.kept && KeptHash(text) == file.kept_hash &&
      HiddenTailAt(bytes) == std::string_view::npos)
    return AppendState::kBefore;
  return AppendState::kNeither;
}

}  // namespace vemko
