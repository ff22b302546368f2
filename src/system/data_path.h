// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a file of the data directory without regard to letter case.
#pragma once

#include <string>
#include <string_view>

namespace vemko {

// The path of an existing entry whose name equals `name` in any letter case
// (the exact spelling first), else `name` itself, so new files get the
// spelling the program gives. Of several spellings that exist, the one
// first in byte order (capitals before small letters) is taken.
//
// The exact spelling costs one lstat. Other spellings come from a folded
// listing of the directory, kept while the directory's identity and time
// stamps stay as they were when it was read. While the listing cannot be
// trusted (the directory has changed, or changed so recently that a
// further change might keep its time stamps), a name with few letters has
// its spellings tried one by one rather than the directory read again.
std::string DataPath(std::string_view name);
// The same in the folder `dir` (the data directory when empty): the path
// of the entry, or `dir`/`name`. The tools and the screens resolve names
// through this one look-up.
std::string DataPath(std::string_view dir, std::string_view name);

// Whether two file names are one in any letter case (ASCII letters, as
// DOS matched them).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The folder part of a path ("." for a plain name, "/" for one at the
// root) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Drops the trust in the listing; the writers call it after every change
// they make to the data directory.
void ForgetDataListing();

// What the look-ups have cost since the start, for tests and benchmarks.
struct DataPathCounts {
  int listings_read = 0;   // directory reads
  int spellings_tried = 0;  // lstat calls on other spellings
};
DataPathCounts DataPathCountsSoFar();

}  // namespace vemko
