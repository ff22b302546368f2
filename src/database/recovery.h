// Finishing, at start-up, a bacterium addition that a killed process left
// half done. Adding writes "index", then "bak.bak", then the encyclopedia
// file, each whole; a kill between them leaves the last record of "index"
// without its profile record or its encyclopedia file.
#pragma once

#include <string>
#include <string_view>

namespace vemko {

// The standard text of a new bacterium's encyclopedia file.
std::string EncyclopediaText(std::string_view name);

// What the mend did.
struct AdditionMend {
  bool profile_added = false;       // a record of 61 blanks appended to "bak.bak"
  bool encyclopedia_added = false;  // the standard encyclopedia file created
};

// Gives the last bacterium of "index" the profile record and the
// encyclopedia file that an addition writes, where they are missing. The
// text is made only for a bacterium still without values (an addition cut
// short), never in place of one the user deleted later. Leaves
// every file alone when "index" or "bak.bak" is damaged or unreadable (the
// loaders report those); never shows anything.
AdditionMend MendInterruptedAddition();

}  // namespace vemko
