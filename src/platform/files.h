// Files of the data directory, which is the process's current directory.
// Names are matched without regard to letter case; failures come back as
// the DOS run-time error codes.
#pragma once

#include <string>
#include <string_view>

namespace vemko {

// The DOS run-time error for an errno value (ENOENT 53, EACCES 70, ...).
int DosErrorFromErrno(int err);

// The path of an existing entry whose name equals `name` in any letter case
// (the exact spelling first), else `name` itself, so new files get the
// spelling the program gives.
std::string DataPath(std::string_view name);

// Each returns 0 or a DOS error code.
int ReadWholeFile(std::string_view name, std::string* contents);
// Writes beside the file, flushes, and renames over it: a killed process
// leaves the old file or the new one, never a part.
int WriteFileAtomic(std::string_view name, std::string_view contents);
int AppendFileAtomic(std::string_view name, std::string_view tail);
int RemoveDataFile(std::string_view name);
int RenameDataFile(std::string_view from, std::string_view to);
bool DataFileExists(std::string_view name);

}  // namespace vemko
