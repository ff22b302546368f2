// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the data directory, which is the process's current directory.
// Names are matched without regard to letter case; failures come back as
// the DOS run-time error codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/data_path.h"
#include "system/folder_links.h"
#include "system/write_steps.h"

namespace vemko {

// The DOS run-time error for an errno value (ENOENT 53, EACCES 70, ...).
int DosErrorFromErrno(int err);

// Each returns 0 or a DOS error code.
int ReadWholeFile(std::string_view name, std::string* contents);
// The largest file the database's formats allow: 1,000,000 records (the
// highest record number) of a number line and a line of up to 255
// characters (what a DOS line input holds), each ended by CR LF. A bigger
// "file" is refused (7), not loaded.
inline constexpr size_t kMaxFileBytes = size_t{1'000'000} * ((9 + 2) + (255 + 2));
// The same for a file of the folder `dir` (the data directory when empty),
// refused above max_bytes. A plain file only (else 75, never opened), and
// through a link only as the rule for links lets (else kLinkNotFollowed).
int ReadWholeFile(std::string_view dir, std::string_view name, std::string* contents,
                  size_t max_bytes = kMaxFileBytes);
// The same file read piece by piece, for a pass that keeps little of it:
// `take` gets each piece in order (at most kReadPieceBytes), and stops the
// read by returning false. A failure met after some pieces were taken is
// still returned.
inline constexpr size_t kReadPieceBytes = 64 * 1024;
[[nodiscard]] int ReadFileInPieces(std::string_view dir, std::string_view name,
                                   const std::function<bool(std::string_view)>& take,
                                   size_t max_bytes = kMaxFileBytes);
// All of a pipe or terminal (standard input) under the same rule as a
// file: more than max_bytes is refused (7) as soon as it is read.
int ReadWholeStream(int fd, std::string* contents, size_t max_bytes = kMaxFileBytes);
// A text file as DOS read it: up to its first end-of-file mark (1Ah,
// Ctrl+Z), the mark and all after it left out.
inline constexpr char kDosEndOfFile = '\x1A';
std::string_view TextPart(std::string_view bytes);
int ReadTextFile(std::string_view name, std::string* contents);
// Where an end-of-file mark stands before bytes that a text reader leaves
// out (anything but more marks): its offset, else npos. A rewrite from the
// text part would drop those bytes.
size_t HiddenTailAt(std::string_view bytes);
// Writes beside the file, flushes, and renames over it: a killed process
// leaves the old file or the new one, never a part. The new file keeps the
// old one's permissions; a file that may not be written is refused (70).
// A symbolic link is written through where the rule for links lets it be
// followed (it belongs to this user or to the folder's owner), else refused
// (kLinkNotFollowed) with nothing written: the new file goes beside the
// link's target and replaces the target, so the link stays. (A hard link is
// broken: the name gets the new file, the other names keep the old one.) A
// file that is made takes the folder's group and the mode of "index" plus
// its owner's write, as every file that members share.
// The writers take plain names of the data directory only: a name with "/"
// or a bare "." or ".." is refused (64).
int WriteFileAtomic(std::string_view name, std::string_view contents);
// The same for a work file that is removed again at once and that no user
// reads: written and renamed alike, but neither it nor the folder is
// flushed to the disk.
int WriteWorkFile(std::string_view name, std::string_view contents);
// The same for a file that the user names outside the data directory
// (`export --output`): a pipe, terminal or other device (/dev/null) is
// written into, never replaced; /dev/stdout, /dev/stderr and /dev/fd/N are
// written through their descriptor (so that a standard output opened for
// appending is appended to). The path is opened by the kernel's own rules
// for links, never resolved here, and a link in a sticky folder that anyone
// may write (/tmp) is followed only where it belongs to this user or to
// the folder's owner, also where the system has that rule off; a regular
// file reached is replaced atomically, keeping its mode, and its owner and
// group as far as the system lets; a read-only one is refused (70). A file
// that is one of the database's own in `guarded` (by device and inode,
// whatever name leads to it) is refused (kDatabaseOwnFile), and so is one
// of the database's names that is not there yet in that folder. The new bytes
// go to PATH.vemko-new.PID first.
int WriteOutputFile(const std::string& path, std::string_view contents, const std::string& guarded = {});
// The same for a file that must not exist yet: refused (58) when it does,
// also when it comes into being meanwhile.
int WriteNewFile(std::string_view name, std::string_view contents);
// Appends to a text file: the tail goes where its text ends, in place of
// end-of-file marks. A file with more after its mark is refused (54).
int AppendFileAtomic(std::string_view name, std::string_view tail);
// Appends one whole line to the file `name` of the folder `dir` (the data
// directory when empty), made when missing: one write on a file opened for
// appending, so that a reader, or a process killed meanwhile, sees whole
// lines only. A line cut short by a full disk is 61. A symbolic link to a
// file (a journal shared from another folder) is written through where the
// rule for links lets it be followed, else refused (kLinkNotFollowed);
// nothing is made through a link that leads nowhere, and a device or pipe
// is refused (75) unopened. A file that is made gets the folder's group and
// the mode of the file `like` of the folder where there is one, plus its
// owner's write (so that a lab's group-writable folder stays so).
int AppendLine(std::string_view dir, std::string_view name, std::string_view line, std::string_view like = {});

// A new folder built beside its place under a name of its own, file by
// file, and put in its place in one rename when whole, so that the place
// holds no folder or the whole one. One not put in place is removed, with
// what it holds, when the StagedFolder ends. Where the place is an empty
// folder already (one the user made, a mount point), that folder is kept
// and filled: the files are made in a folder inside it, which is marked
// whole by a rename once they all are, and then moved up one by one.
class StagedFolder {
 public:
  StagedFolder() = default;
  ~StagedFolder() { Abandon(); }
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Makes it beside `place` (".NAME.vemko-new-PID-XXXXXX" in the same
  // folder), or inside it where it is a folder (".vemko-new-PID-XXXXXX").
  int Begin(const std::string& place);
  // Or a folder of its own among the temporary files ($TMPDIR, else /tmp),
  // "PREFIX-XXXXXX", for copies handed to other programs; never placed.
  int BeginTemporary(std::string_view prefix);
  const std::string& path() const { return path_; }
  // A new file in it with `mode` (less the umask), written and flushed.
  // A failure leaves errno as the failed step set it.
  int Add(std::string_view name, std::string_view bytes, unsigned mode = 0644);
  // Flushes it, gives it the mode of a folder the user makes, renames it
  // to its place (which must not exist, or be an empty folder) and flushes
  // the folder around it.
  int Place();
  // Removes it and what it holds, unless it was put in place or kept.
  void Abandon();
  // Leaves it and what it holds when the StagedFolder ends.
  void Keep() { placed_ = true; }

 private:
  std::string place_, path_;
  bool placed_ = false;
  bool inside_ = false;  // filling a folder that is there
};

// What killed runs of StagedFolder left for `place`, by their names and
// only where the process that made them has ended: folders beside it are
// removed with the files they hold; inside it, a folder not yet whole is
// removed and a whole one is moved up as its run would have. Import and
// init call it before they look at their place.
void RemoveStagedLeftovers(const std::string& place);

int RemoveDataFile(std::string_view name);
// Refuses (58) when `to` exists.
int RenameDataFile(std::string_view from, std::string_view to);
// Renames over `to` in one step: `to` is the old file or the new one.
int ReplaceDataFile(std::string_view from, std::string_view to);
bool DataFileExists(std::string_view name);
// The names of every entry of the data directory, in no order.
std::vector<std::string> DataDirectoryNames();

// What killed writes leave ends in this.
inline constexpr std::string_view kUnfinishedSuffix = ".vemko-new";

// Where a write of the file `name` goes, in the same folder, before it is
// renamed over it: that name, kUnfinishedSuffix and this process's ID
// ("127.REC.vemko-new.4711"), so that two writers never share one.
std::string UnfinishedWriteName(std::string_view name);

// Deletes what killed writes left, where the process that left it has
// ended: in the data directory, and beside the targets of the fixed names
// that are links the rule for links lets be followed. It touches no state
// of the program, so it may run beside it.
void RemoveUnfinishedWrites();

}  // namespace vemko
