#include "database/recovery.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/journal.h"
#include "app/loading.h"
#include "app/tables.h"
#include "console/number_format.h"
#include "system/files.h"

namespace vemko {
namespace {

// Lines as the text files read them (up to an end-of-file mark, which the
// caller has cut off): a final line break ends the last line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The highest number a record may carry; the loaders take the same.
constexpr double kMaxRecordNumber = 1'000'000;

// The number of a number line when it is a bacterium number, else 0.
int RecordNumber(std::string_view line) {
  double n = NumericValue(line);
  if (!(n >= 1 && n <= kMaxRecordNumber) || n != std::floor(n)) return 0;
  return static_cast<int>(n);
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

AdditionMend MendInterruptedAddition() {
  AdditionMend mend;
  std::string index;
  if (ReadTextFile("index", &index) != 0) return mend;
  auto names = Lines(index);
  if (names.size() < 2 || names.size() % 2 != 0) return mend;
  int last = RecordNumber(names[names.size() - 2]);
  std::string_view name_line = names.back();
  if (last == 0 || name_line.size() < 2 || name_line[0] != ' ') return mend;
  std::string_view name = name_line.substr(1);

  std::string profiles;
  int err = ReadTextFile("bak.bak", &profiles);
  // A missing "bak.bak" is only the first addition's.
  if (err == 53 && names.size() != 2) return mend;
  if (err != 0 && err != 53) return mend;
  if (!profiles.empty() && profiles.back() != '\n') return mend;
  auto records = Lines(profiles);
  if (records.size() % 2 != 0) return mend;
  int highest = 0;
  bool blank_profile = false;  // the last bacterium's record has no values yet
  for (size_t i = 0; i < records.size(); i += 2) {
    int n = RecordNumber(records[i]);
    if (n == 0) return mend;
    if (n > highest) highest = n;
    if (n == last) blank_profile = records[i + 1] == std::string(kProfileLength, ' ');
  }
  // The record of the last bacterium comes after all others.
  if (highest < last) {
    std::string record = FormatNumber(last) + "\r\n" + std::string(kProfileLength, ' ') + "\r\n";
    if (AppendFileAtomic("bak.bak", record) != 0) return mend;
    mend.profile_added = true;
  }
  // Only an addition cut short leaves a bacterium without values and
  // without its text; a text deleted later stays deleted.
  if (!mend.profile_added && !blank_profile) return mend;
  std::string file = EncyclopediaFileName(last);
  if (!DataFileExists(file)) mend.encyclopedia_added = WriteFileAtomic(file, EncyclopediaText(name)) == 0;
  // The addition's own journal line was never written; a journal that
  // cannot be written is left unsaid, as the mend shows nothing.
  if (mend.profile_added || mend.encyclopedia_added)
    AppendJournal({"add", last, JournalText(name), {"finished at start-up"}});
  return mend;
}

}  // namespace vemko
