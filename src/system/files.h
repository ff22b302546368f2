// Files of the data directory, which is the process's current directory.
// Names are matched without regard to letter case; failures come back as
// the DOS run-time error codes.
#pragma once

#include <string>
#include <string_view>

#include "system/data_path.h"

namespace vemko {

// The DOS run-time error for an errno value (ENOENT 53, EACCES 70, ...).
int DosErrorFromErrno(int err);

// Each returns 0 or a DOS error code.
int ReadWholeFile(std::string_view name, std::string* contents);
// A text file as DOS read it: up to its first end-of-file mark (1Ah,
// Ctrl+Z), the mark and all after it left out.
inline constexpr char kDosEndOfFile = '\x1A';
std::string_view TextPart(std::string_view bytes);
int ReadTextFile(std::string_view name, std::string* contents);
// Writes beside the file, flushes, and renames over it: a killed process
// leaves the old file or the new one, never a part. The new file keeps the
// old one's permissions; a file that may not be written is refused (70).
// The writers take plain names of the data directory only: a name with "/"
// or a bare "." or ".." is refused (64).
int WriteFileAtomic(std::string_view name, std::string_view contents);
// Appends to a text file: the tail goes where its text ends, in place of
// an end-of-file mark and whatever followed it.
int AppendFileAtomic(std::string_view name, std::string_view tail);
int RemoveDataFile(std::string_view name);
// Refuses (58) when `to` exists.
int RenameDataFile(std::string_view from, std::string_view to);
// Renames over `to` in one step: `to` is the old file or the new one.
int ReplaceDataFile(std::string_view from, std::string_view to);
bool DataFileExists(std::string_view name);

// What killed writes leave ends in this.
inline constexpr std::string_view kUnfinishedSuffix = ".vemko-new";

// Where a write of `path` goes before it is renamed over it: beside a file
// of the program's fixed names, that name with kUnfinishedSuffix; for any
// other file (an encyclopedia text, a protocol) one shared name, so that
// every leftover has a name known beforehand. One write runs at a time.
std::string UnfinishedWriteName(std::string_view path);

// Deletes what killed writes left, by those names, without reading the
// directory.
void RemoveUnfinishedWrites();

// Fault injection for tests. Every system call that changes the data
// directory is one step, counted from 1. Before step kill_at the process
// kills itself (SIGKILL); step fail_at fails with fail_errno instead of
// running. VEMKO_FAULT_KILL_AT=n in the environment sets kill_at for the
// whole run.
struct WriteFaults {
  int kill_at = 0;
  int fail_at = 0;
  int fail_errno = 0;
};
// Sets the faults and starts counting again from step 1.
void SetWriteFaults(const WriteFaults& faults);
// The steps taken since the last SetWriteFaults (or the start).
int WriteStepCount();

}  // namespace vemko
