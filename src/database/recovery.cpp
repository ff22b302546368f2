// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/recovery.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "database/journal.h"
#include "system/files.h"

namespace vemko {
namespace {

std::string Bacterium(const AdditionIntent& intent) {
  return intent.name + " (" + std::to_string(intent.number) + ")";
}

// A file of the addition as it is now: its bytes, none when missing.
int ReadPart(const char* name, std::string* bytes) {
  int err = ReadWholeFile(name, bytes);
  return err == 53 ? 0 : err;
}

}  // namespace

std::string FinishInterruptedAddition() {
  std::string bytes;
  // Vemko writes the intent under this exact name: looking for other
  // spellings would cost a search of a big folder at every start.
  const std::string intent_name(kAdditionIntentFile);
  struct stat st;
  if (::lstat(intent_name.c_str(), &st) != 0 && errno == ENOENT) return {};
  int err = ReadWholeFile(kAdditionIntentFile, &bytes);
  if (err == 53) return {};
  if (err != 0) return intent_name + " cannot be read (Error Number " + std::to_string(err) + "): nothing done";
  auto intent = ParseIntent(bytes);
  if (!intent) return intent_name + " is not one that Vemko wrote: nothing done";
  // What Add would not have written is not written now either; the
  // intent stays, to be looked at.
  if (std::string problem = NameProblem(intent->name); !problem.empty())
    return intent_name + " refused, " + problem + ": nothing done";

  std::string index, profiles;
  if (int e = ReadPart("index", &index); e != 0) err = e;
  if (int e = ReadPart("bak.bak", &profiles); e != 0) err = e;
  if (err != 0)
    return "Adding " + Bacterium(*intent) + " not finished: Error Number " + std::to_string(err);
  const std::string index_tail = intent->IndexTail(), profile_tail = intent->ProfileTail();
  AppendState index_state = StateOf(intent->index, index_tail, index);
  AppendState profile_state = StateOf(intent->profiles, profile_tail, profiles);
  // The files are written in this order; any other state is not the
  // addition's doing, and is left as it is.
  bool ours = index_state != AppendState::kNeither && profile_state != AppendState::kNeither &&
              !(index_state == AppendState::kBefore && profile_state == AppendState::kAfter);
  if (!ours) {
    RemoveDataFile(kAdditionIntentFile);
    return "Adding " + Bacterium(*intent) + " was cut short; index or bak.bak changed since: nothing done";
  }
  // The kept bytes are known again: a name or number that Add would not
  // have given over them is refused the same way.
  if (std::string problem = IntentProblem(*intent, std::string_view(index).substr(0, intent->index.kept),
                                          std::string_view(profiles).substr(0, intent->profiles.kept));
      !problem.empty())
    return intent_name + " refused, " + problem + ": nothing done";
  const std::string text_file = intent->TextFileName();
  bool finished = false;
  if (index_state == AppendState::kBefore) {
    err = WriteFileAtomic("index", std::string(TextPart(index)) + index_tail);
    finished = true;
  }
  if (err == 0 && profile_state == AppendState::kBefore) {
    err = WriteFileAtomic("bak.bak", std::string(TextPart(profiles)) + profile_tail);
    finished = true;
  }
  if (err == 0 && !DataFileExists(text_file)) {
    err = WriteNewFile(text_file, EncyclopediaText(intent->name));
    if (err == 58) err = 0;  // made meanwhile: it stays
    finished = true;
  }
  if (err != 0)
    return "Adding " + Bacterium(*intent) + " not finished: Error Number " + std::to_string(err);
  RemoveDataFile(kAdditionIntentFile);
  if (!finished) return {};
  // The addition's own journal line was never written; a journal that
  // cannot be written (a link of another user's, a pipe) is said too.
  const std::string done = "Finished adding " + Bacterium(*intent) + ", cut short before";
  if (int e = AppendJournal({"add", intent->number, JournalText(intent->name), {"finished at start-up"}}); e != 0) {
    // One line of the bottom row: the record's number where the name
    // leaves no room.
    const std::string refused = "; journal.txt not written: Error Number " + std::to_string(e);
    if (done.size() + refused.size() <= 80) return done + refused;
    return "Finished adding record " + std::to_string(intent->number) + refused;
  }
  return done;
}

}  // namespace vemko
