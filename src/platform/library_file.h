// SPDX-License-Identifier: GPL-3.0-or-later
// A shared library looked at before it is loaded: the loader maps its
// segments, and a file cut short (a failed copy, a full disk) faults on
// the first page past its end instead of failing to load.
#pragma once

#include <string>

namespace vemko {

// The file that a library name stands for: a name with a slash is the path
// itself; else the first one of LD_LIBRARY_PATH's folders, then the C
// library's own folder and the usual ones, that holds it. Empty when none
// holds it (the loader may still know a place of its own).
std::string FindLibraryFile(const std::string& name);

// True when the file is a whole ELF object of this machine's word size:
// its program headers and every loadable segment lie within its size.
bool LibraryFileWhole(const std::string& path);

}  // namespace vemko
