// SPDX-License-Identifier: GPL-3.0-or-later
// Files of a folder that other users may write too (a lab's shared data
// folder): which links are followed, how files are opened and made there,
// and which files are the database's own.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace vemko {

// The codes beyond DOS's for what a shared folder refuses.
inline constexpr int kLinkNotFollowed = 80;  // a link of another user
inline constexpr int kDatabaseOwnFile = 81;  // an output onto the database

// The rule for links, as the kernel keeps it in sticky folders: a link in
// `folder` is followed only where it belongs to the running user or to the
// folder's owner. 0, or kLinkNotFollowed (or the DOS code of a folder that
// cannot be looked at).
[[nodiscard]] int LinkMayBeFollowed(const std::string& folder, const struct stat& link);

// Opens the file at `path` (an entry of its folder) under that rule: a link
// whose owner it lets be followed is opened through, any other link is
// refused (kLinkNotFollowed) with nothing opened through it. Only a plain
// file is opened: a device, a pipe or a folder is 75, never opened. With
// O_CREAT in `flags`, a missing file is made (never through a link), and
// *made says so; with O_NOFOLLOW, no link at all is followed. Returns the descriptor, or -1 with *err the DOS code.
int OpenFolderFile(const std::string& path, int flags, int* err, bool* made = nullptr);

// Gives a file just made in `folder` what a file that members share
// takes: the folder's group, and the mode of the file `like` (its path;
// "index") plus its owner's write, so that every member may append to it
// and save it. Without such a file, the mode the umask leaves.
void GiveSharedMode(int fd, const std::string& folder, const std::string& like);

// Whether the file (device and inode) is one of the database's own in
// `dir`: its data files, encyclopedia, protocol and record files, journal,
// lock, work files, or any of their leftovers, found by identity, not by
// the name it was given.
bool IsDatabaseFile(const std::string& dir, const struct stat& file);
// The names Vemko gives or keeps in a data folder, in any letter case.
bool IsDatabaseName(std::string_view name);
// Whether `folder` is the folder `dir` (the data directory when empty).
bool IsDataFolder(const std::string& folder, const std::string& dir);

}  // namespace vemko
