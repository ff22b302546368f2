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

std::string FormatIntent(const AdditionIntent& intent);
// Nothing when the bytes are not an intent this program wrote.
std::optional<AdditionIntent> ParseIntent(std::string_view bytes);

// Where a file stands in the addition, judged from all its bytes (none for
// a missing file).
enum class AppendState { kBefore, kAfter, kNeither };
AppendState StateOf(const AppendedFile& file, std::string_view tail, std::string_view bytes);

}  // namespace vemko
