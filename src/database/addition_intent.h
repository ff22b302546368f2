// SPDX-License-Identifier: GPL-3.0-or-later
// The proof that an addition is under way: the file "add.vemko-intent",
// written (and flushed) before the addition's first write and removed after
// its last. It names the bacterium and what each file is to get, so that
// the next start can finish an addition that a stop cut short, and touch
// nothing when there is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemko {

inline constexpr std::string_view kAdditionIntentFile = "add.vemko-intent";

// The standard text of a new bacterium's encyclopedia file.
std::string EncyclopediaText(std::string_view name);

// One file that the addition appends to: the bytes of its text kept at the
// start (up to any end-of-file marks), and whether the appended record
// first closes a last line left open.
struct AppendedFile {
  size_t kept = 0;
  uint64_t kept_hash = 0;
  bool close_line = false;
};

// A digest of the kept bytes, to know them again.
uint64_t KeptHash(std::string_view bytes);

struct AdditionIntent {
  int number = 0;
  std::string name;
  AppendedFile index, profiles;

  // What "index" and "bak.bak" get after their kept bytes.
  std::string IndexTail() const;
  std::string ProfileTail() const;
  // The new bacterium's encyclopedia file.
  std::string TextFileName() const;
};

// The names that Add takes: what the field editor gives (1 to 37
// characters, no blank at either end, none of the control characters it
// never types: NUL, BS, TAB, LF, CR, ESC, DEL; nor the end-of-file mark,
// which would hide the rest of "index") that neither begins with a digit 2
// to 9 nor ends with the mark of an arrow key (a byte above 250).
// NameProblem says why a name is not one of them; empty when it is.
inline constexpr size_t kMaxNewNameLength = 37;
std::string NameProblem(std::string_view name);
inline bool AddTakesName(std::string_view name) { return NameProblem(name).empty(); }

// What Add reads of the texts of "index" and "bak.bak": the highest whole
// number in use in either (a fraction takes the next one up, as the
// loaders round it; a number line without its second line counts too),
// whether `name` stands in a name line of "index", and whether the last
// record of "index" is cut short.
struct NumbersInUse {
  double highest = 0;
  bool name_taken = false;
  bool index_cut_short = false;
};
NumbersInUse ReadNumbersInUse(std::string_view index_text, std::string_view profiles_text, std::string_view name);

// Why an intent cannot be one that Add wrote on the kept bytes of "index"
// and "bak.bak" (its name in "index" already, its number not above every
// one in use there); empty when it can be.
std::string IntentProblem(const AdditionIntent& intent, std::string_view index_kept, std::string_view profiles_kept);

std::string FormatIntent(const AdditionIntent& intent);
// Nothing when the bytes are not an intent this program wrote.
std::optional<AdditionIntent> ParseIntent(std::string_view bytes);

// Where a file stands in the addition, judged from all its bytes (none for
// a missing file).
enum class AppendState { kBefore, kAfter, kNeither };
AppendState StateOf(const AppendedFile& file, std::string_view tail, std::string_view bytes);

}  // namespace vemko
