// Finds, for each line that comes back from a sort, the entry it was made
// from: equal lines go to their entries in the entries' order. It keeps
// eight bytes per entry and reads the texts where they are.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace vemko {

class LineOrigins {
 public:
  // Entries 1..count; text(i) must stay as it is while this lives.
  LineOrigins(int count, std::function<std::string_view(int)> text);
  // The first entry not yet handed out whose text is `line`, or 0.
  int Take(std::string_view line);

 private:
  std::function<std::string_view(int)> text_;
  std::vector<int> order_;  // the entries by their text, equal texts by entry
  std::vector<int> taken_;  // at the first place of each equal run: how many are handed out
};

}  // namespace vemko
