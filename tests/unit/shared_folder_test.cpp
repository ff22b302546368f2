// SPDX-License-Identifier: GPL-3.0-or-later
// A lab's shared data folder (mode 2775, group lab) with two members: what
// one member puts in it never makes the other's Vemko read or write the
// other's own files, and what one member makes the other may append to.
// Real user and group IDs: the tests run as root and skip otherwise.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/outside_commands.h"
#include "database/addition_intent.h"
#include "database/database.h"
#include "database/journal.h"
#include "database/recovery.h"
#include "fake_platform.h"
#include "fault_helpers.h"
#include "system/data_lock.h"
#include "system/files.h"

namespace vemko {
namespace {

using test::ReadFile;
using test::WriteFile;

constexpr uid_t kVictim = 2701, kCoUser = 2702;
constexpr gid_t kLab = 2790;
const std::string kBashrc = "alias ll='ls -l'\n";
const std::string kNetrc = "machine example.org login v password S3cr3t-pw\n";

// Runs `work` in a child as the member `uid` (groups: its own and lab),
// with `mask`, in `dir`; gives back its text, or "not run".
std::string AsMember(uid_t uid, const std::string& dir, const std::function<std::string()>& work,
                     mode_t mask = 022) {
  return test::InChild(
      [&] {
        const gid_t groups[] = {static_cast<gid_t>(uid), kLab};
        if (::setgroups(2, groups) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0 ||
            ::chdir(dir.c_str()) != 0)
          return false;
        ::umask(mask);
        return true;
      },
      work, "not run");
}

std::string Code(int code) { return std::to_string(code); }

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two members of a group";
    root_ = dir_.path().string();
    ::chmod(root_.c_str(), 0755);
    // The victim's home, and the lab's folder (the lab's, group lab, 2775).
    home_ = root_ + "/victim";
    lab_ = root_ + "/lab";
    std::filesystem::create_directory(home_);
    WriteFile(home_ + "/.bashrc", kBashrc);
    WriteFile(home_ + "/.netrc", kNetrc);
    ::chmod((home_ + "/.netrc").c_str(), 0600);
    for (const char* f : {"", "/.bashrc", "/.netrc"}) ASSERT_EQ(::chown((home_ + f).c_str(), kVictim, kVictim), 0);
    ::chmod(home_.c_str(), 0711);
    std::filesystem::create_directory(lab_);
    ASSERT_EQ(::chown(lab_.c_str(), 0, kLab), 0);
    ASSERT_EQ(::chmod(lab_.c_str(), 02775), 0);
    WriteFile(lab_ + "/index", kIndex);
    WriteFile(lab_ + "/bak.bak", kBak);
    for (const char* f : {"/index", "/bak.bak"}) {
      ASSERT_EQ(::chown((lab_ + f).c_str(), 0, kLab), 0);
      ASSERT_EQ(::chmod((lab_ + f).c_str(), 0664), 0);
    }
  }

  // The co-user plants a link in the lab's folder.
  void CoUserLinks(const std::string& name, const std::string& to) {
    ASSERT_EQ(AsMember(kCoUser, lab_, [&] { return Code(::symlink(to.c_str(), name.c_str())); }), "0");
  }

  void ExpectVictimsFilesUntouched() {
    EXPECT_EQ(ReadFile(home_ + "/.bashrc"), kBashrc);
    EXPECT_EQ(ReadFile(home_ + "/.netrc"), kNetrc);
    EXPECT_EQ(ModeOf(home_ + "/.bashrc"), 0644u);
    EXPECT_EQ(ModeOf(home_ + "/.netrc"), 0600u);
  }

  const std::string kIndex = " 1 \r\n Escherichia coli\r\n 2 \r\n Vibrio cholerae\r\n";
  const std::string kBak = " 1 \r\n" + std::string(61, 'd') + "\r\n 2 \r\n" + std::string(61, 'e') + "\r\n";
  test::TempDataDir dir_;
  std::string root_, home_, lab_;
};

// Every file Vemko opens in the folder, read or written, by each way the
// victim's Vemko comes to it: a co-user's link there is refused in one code
// (told as "a link of another user, not followed") and nothing of the
// victim's is read or written through it.
TEST_F(SharedFolder, ACoUsersLinkIsNeverFollowed) {
  const struct {
    const char* name;
    const char* to;  // in the victim's home
    std::function<int()> use;
  } cases[] = {
      {"journal.txt", ".bashrc", [] { return AppendJournal({"write", 1, "Escherichia coli", {"ONPG: 90 -> 10"}}); }},
      {"127.REC", ".bashrc", [] { return AppendFileAtomic("127.REC", "\f\r\nrecord\r\n"); }},
      {"128.REC", ".bashrc", [] {
         std::string before;
         return ReadTextFile("128.REC", &before);
       }},
      {"lab.txt", ".netrc", [] {
         std::string lab;
         return ReadWholeFile({}, "lab.txt", &lab);
       }},
      {"sinir", ".bashrc", [] { return WriteFileAtomic("sinir", " 65 \r\n"); }},
      {"32.bak", ".netrc", [] {
         std::string text;
         return ReadWholeFile("32.bak", &text);
       }},
      {"12.HST", ".bashrc", [] { return WriteFileAtomic("12.HST", "protocol\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoUserLinks(c.name, home_ + "/" + c.to);
    EXPECT_EQ(AsMember(kVictim, lab_, [&] { return Code(c.use()); }), Code(kLinkNotFollowed));
    ExpectVictimsFilesUntouched();
    EXPECT_TRUE(std::filesystem::is_symlink(lab_ + "/" + c.name));
  }
  EXPECT_EQ(DosErrorText(kLinkNotFollowed), "a link of another user, not followed");
  std::cout << "table: a co-user's link in a shared folder at journal.txt, N.REC (append, read), lab.txt, sinir, "
               "N.bak, N.HST, to the victim's files | 7 | refused in one line; nothing read or written through it\n";
}

// An encyclopedia text that is a co-user's link to the victim's ~/.netrc
// is given to no viewer (okuma, or another that would get a copy) and no
// editor: the error shows, and no program runs on it.
TEST_F(SharedFolder, NoViewerOrEditorGetsACoUsersLink) {
  CoUserLinks("32.bak", home_ + "/.netrc");
  for (const char* viewer : {"less", "okuma"}) {
    SCOPED_TRACE(viewer);
    const std::string got = AsMember(kVictim, root_, [&] {
      ::setenv("VEMKO_VIEWER", viewer, 1);
      ::setenv("VEMKO_EDITOR", "vi", 1);
      test::Harness h;
      if (::chdir(lab_.c_str()) != 0) return std::string("no folder");
      std::string viewed = "script ended";
      try {
        h.keys.Type({" ", " ", " ", " "});
        RunCommand(*h.app, "okuma 32.bak");
        viewed = std::to_string(h.runner.runs.size());
        RunCommand(*h.app, "editor 32.bak");
      } catch (const test::ScriptEnded&) {
      }
      return viewed + " " + std::to_string(h.runner.runs.size()) + " " + Code(h.app->errors.last_code);
    });
    // okuma gets the name and refuses the link itself (its own check).
    EXPECT_EQ(got, std::string(viewer) == "okuma" ? "1 1 80" : "0 0 80");
  }
  ExpectVictimsFilesUntouched();
  std::cout << "table: an encyclopedia text a co-user's link to ~/.netrc, viewed (okuma, less) and edited | 2 | no copy "
               "made, no editor run; the error shows\n";
}

// The start-up repair of an addition cut short, with a co-user's intent
// whose name is a shell command and the journal linked to the victim's
// .bashrc: the victim only starts Vemko, and the line lands nowhere; the
// start-up line says the journal was not written.
TEST_F(SharedFolder, TheStartUpRepairJournalsNothingThroughACoUsersLink) {
  AdditionIntent intent;
  intent.number = 66;
  intent.name = "$(id>/tmp/x)";
  intent.index = {kIndex.size(), KeptHash(kIndex), false};
  intent.profiles = {kBak.size(), KeptHash(kBak), false};
  const std::string text = FormatIntent(intent);
  ASSERT_EQ(AsMember(kCoUser, lab_, [&] { return Code(WriteFileAtomic("add.vemko-intent", text)); }), "0");
  CoUserLinks("journal.txt", home_ + "/.bashrc");
  const std::string notice = AsMember(kVictim, lab_, [] { return FinishInterruptedAddition(); });
  EXPECT_NE(notice.find("Finished adding"), std::string::npos) << notice;
  EXPECT_NE(notice.find("journal.txt not written"), std::string::npos) << notice;
  ExpectVictimsFilesUntouched();
  std::cout << "table: a co-user's intent named $(id>/tmp/x) and journal.txt linked to the victim's .bashrc, the "
               "victim starts | 1 | the addition finished; the journal line refused and said; .bashrc untouched\n";
}

// The folder's owner may link a file for the lab (one shared journal), and
// a member may link their own: those links are followed.
TEST_F(SharedFolder, TheOwnersAndOnesOwnLinksAreFollowed) {
  std::filesystem::create_directory(root_ + "/shared");
  ::chmod((root_ + "/shared").c_str(), 0777);
  ASSERT_EQ(::symlink((root_ + "/shared/journal.txt").c_str(), (lab_ + "/journal.txt").c_str()), 0);
  WriteFile(root_ + "/shared/journal.txt", "");
  ::chmod((root_ + "/shared/journal.txt").c_str(), 0666);
  EXPECT_EQ(AsMember(kVictim, lab_, [] { return Code(AppendJournal({"add", 3, "C", {}})); }), "0");
  EXPECT_NE(ReadFile(root_ + "/shared/journal.txt").find("\tadd\t3\tC\n"), std::string::npos);
  EXPECT_EQ(AsMember(kVictim, lab_, [&] {
              if (::symlink((home_ + "/.netrc").c_str(), "lab.txt") != 0) return std::string("no link");
              std::string lab;
              return Code(ReadWholeFile({}, "lab.txt", &lab)) + " " + lab;
            }),
            "0 " + kNetrc);
}

// A journal that is a pipe or a device is refused unopened, as a link is,
// and said, also by the start-up repair: a reader at the pipe's other end
// gets nothing.
TEST_F(SharedFolder, AJournalThatIsAPipeOrADeviceIsRefused) {
  AdditionIntent intent;
  intent.number = 66;
  intent.name = "Vibrio fluvialis";
  intent.index = {kIndex.size(), KeptHash(kIndex), false};
  intent.profiles = {kBak.size(), KeptHash(kBak), false};
  WriteFile(lab_ + "/add.vemko-intent", FormatIntent(intent));
  const std::string journal = lab_ + "/journal.txt";
  ASSERT_EQ(::mkfifo(journal.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
  int reader = ::open(journal.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string notice = AsMember(kVictim, lab_, [] { return FinishInterruptedAddition(); });
  EXPECT_NE(notice.find("Finished adding"), std::string::npos) << notice;
  EXPECT_NE(notice.find("journal.txt not written: Error Number 75"), std::string::npos) << notice;
  char buf[64];
  EXPECT_LE(::read(reader, buf, sizeof buf), 0);
  ::close(reader);
  std::filesystem::remove(journal);
  ASSERT_EQ(::mknod(journal.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);  // /dev/null
  ASSERT_EQ(::chmod(journal.c_str(), 0666), 0);
  EXPECT_EQ(AsMember(kVictim, lab_, [] { return Code(AppendJournal({"add", 3, "C", {}})); }), "75");
  std::cout << "table: journal.txt a FIFO with a reader (at the start-up repair), a character device | 2 | refused "
               "unopened and said; nothing written\n";
}

// What one member makes in the folder (a record file, a protocol, the
// journal, the lock) takes the folder's group and the mode of "index" plus
// the owner's write, also under a umask of 077 for the lock: the next
// member appends and saves, and is kept out while the first holds it.
TEST_F(SharedFolder, WhatAMemberMakesTheOtherMayAppendTo) {
  EXPECT_EQ(AsMember(kVictim, lab_, [] {
              return Code(AppendFileAtomic("200.REC", "first\r\n")) + Code(WriteFileAtomic("200.HST", "p\r\n")) +
                     Code(AppendJournal({"add", 3, "C", {}}));
            }),
            "000");
  for (const char* name : {"200.REC", "200.HST", "journal.txt"}) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::stat((lab_ + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_gid, kLab);
  }
  EXPECT_EQ(AsMember(kCoUser, lab_, [] {
              return Code(AppendFileAtomic("200.REC", "second\r\n")) + Code(WriteFileAtomic("200.HST", "q\r\n")) +
                     Code(AppendJournal({"add", 4, "D", {}}));
            }),
            "000");
  EXPECT_EQ(ReadFile(lab_ + "/200.REC"), "first\r\nsecond\r\n");
  // The lock of a member with umask 077 keeps the other out.
  int go[2], held[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(held), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    ::close(go[1]);
    ::close(held[0]);
    AsMember(kVictim, lab_, [&] {
      std::string why;
      const std::string got = Code(LockDataDirectory(&why)) + why;
      ssize_t ignored = ::write(held[1], got.data(), got.size());
      (void)ignored;
      char c;
      ignored = ::read(go[0], &c, 1);
      return got;
    }, 077);
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(held[1]);
  char buf[256] = {};
  ASSERT_GT(::read(held[0], buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "0");
  EXPECT_EQ(ModeOf(lab_ + "/.vemko.lock"), 0664u);
  const std::string second = AsMember(kCoUser, lab_, [] {
    std::string why;
    return Code(LockDataDirectory(&why)) + why;
  });
  EXPECT_NE(second, "0") << "the second member started beside the first";
  ::close(go[1]);
  ::close(held[0]);
  ::waitpid(holder, nullptr, 0);
  std::cout << "table: one member makes N.REC, N.HST, journal.txt, the lock (umask 077) in a 2775 folder | 4 | "
               "group lab, mode 664; the other member appends and saves, and is kept out by the lock\n";
}

// Where no lock can be taken (a co-user's link, one that leads nowhere, a
// lock file the member may not open), one line says a second Vemko would
// not be kept out; the program goes on.
TEST_F(SharedFolder, NoLockIsNeverSilent) {
  const std::string link = "0 .vemko.lock: a link, not followed; a second Vemko would not be kept out";
  const struct {
    std::function<void()> plant;
    std::string told;
  } cases[] = {
      {[&] { CoUserLinks(".vemko.lock", home_ + "/.bashrc"); }, link},
      {[&] { CoUserLinks(".vemko.lock", root_ + "/nowhere"); }, link},
      {[&] {
         AsMember(kCoUser, lab_, [] { return Code(::close(::open(".vemko.lock", O_CREAT | O_WRONLY, 0600))); });
       },
       "0 .vemko.lock: permission denied; a second Vemko would not be kept out"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(++n));
    std::filesystem::remove(lab_ + "/.vemko.lock");
    c.plant();
    const std::string got = AsMember(kVictim, lab_, [] {
      std::string why;
      return Code(LockDataDirectory(&why)) + " " + why;
    });
    EXPECT_EQ(got, c.told);
    ExpectVictimsFilesUntouched();
    EXPECT_FALSE(std::filesystem::exists(root_ + "/nowhere"));
  }
  std::cout << "table: .vemko.lock a co-user's link, a dangling link, another member's 600 file | 3 | one line: a "
               "second Vemko would not be kept out; nothing made or written through it\n";
}

// Two members saving records of one protocol at once: each writer's
// temporary file is its own, so no save fails because the other took it.
TEST_F(SharedFolder, TwoWritersNeverShareATemporaryName) {
  WriteFile(lab_ + "/127.REC", "");
  ASSERT_EQ(::chown((lab_ + "/127.REC").c_str(), kVictim, kLab), 0);
  ::chmod((lab_ + "/127.REC").c_str(), 0664);
  auto saves = [](const std::string& who) {
    return [who] {
      std::string failures;
      for (int i = 0; i < 60; ++i)
        if (int err = AppendFileAtomic("127.REC", who + "\r\n"); err != 0) failures += Code(err) + " ";
      return failures;
    };
  };
  pid_t other = ::fork();
  if (other == 0) {
    const std::string failures = AsMember(kCoUser, lab_, saves("co-user"));
    ::_exit(failures.empty() ? 0 : 1);
  }
  EXPECT_EQ(AsMember(kVictim, lab_, saves("victim")), "");
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the co-user's saves failed";
  for (const auto& e : std::filesystem::directory_iterator(lab_))
    EXPECT_EQ(e.path().filename().string().find(".vemko-new"), std::string::npos) << e.path();
  std::cout << "table: two members saving to one N.REC at once, 60 saves each | 120 | none fails; nothing left beside\n";
}

// An output path (export --output) in a sticky folder anyone may write: a
// co-user's link there to the victim's file is not followed, whatever the
// system's own setting; and an output that is one of the database's files,
// by whatever name, is refused and leaves it as it was.
TEST_F(SharedFolder, AnOutputNeverReplacesTheVictimsOrTheDatabasesFiles) {
  const std::string pub = root_ + "/pub";
  std::filesystem::create_directory(pub);
  ::chmod(pub.c_str(), 01777);
  ASSERT_EQ(AsMember(kCoUser, pub, [&] { return Code(::symlink((home_ + "/.bashrc").c_str(), "out.csv")); }), "0");
  EXPECT_EQ(AsMember(kVictim, lab_, [&] { return Code(WriteOutputFile(pub + "/out.csv", "record,name\n", lab_)); }),
            Code(kLinkNotFollowed));
  ExpectVictimsFilesUntouched();

  for (const char* name : {"ident", "sinir", "journal.txt", ".vemko.lock", "32.bak", "127.REC"}) {
    WriteFile(lab_ + "/" + name, std::string(name) + "\r\n");
    ASSERT_EQ(::chown((lab_ + "/" + name).c_str(), kVictim, kLab), 0);
  }
  ASSERT_EQ(::symlink((lab_ + "/index").c_str(), (home_ + "/out.csv").c_str()), 0);
  const std::string paths[] = {lab_ + "/index", lab_ + "/bak.bak", lab_ + "/ident",
                               lab_ + "/sinir", lab_ + "/journal.txt", lab_ + "/.vemko.lock", lab_ + "/32.bak",
                               lab_ + "/127.REC", home_ + "/out.csv"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(AsMember(kVictim, root_, [&] { return Code(WriteOutputFile(path, "record,name\n", lab_)); }),
              Code(kDatabaseOwnFile));
  }
  // Nor is a name of the database made there.
  for (const char* name : {"LAB.TXT", "700.bak", "12.hst"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(AsMember(kVictim, root_, [&] { return Code(WriteOutputFile(lab_ + "/" + name, "x\n", lab_)); }),
              Code(kDatabaseOwnFile));
    EXPECT_FALSE(std::filesystem::exists(lab_ + "/" + name));
  }
  EXPECT_EQ(ReadFile(lab_ + "/index"), kIndex);
  EXPECT_EQ(ReadFile(lab_ + "/bak.bak"), kBak);
  EXPECT_EQ(ReadFile(lab_ + "/.vemko.lock"), ".vemko.lock\r\n");
  EXPECT_EQ(ReadFile(lab_ + "/32.bak"), "32.bak\r\n");
  EXPECT_EQ(DosErrorText(kDatabaseOwnFile), "one of the database's own files");
  // A file of the victim's own beside the database is written as asked.
  EXPECT_EQ(AsMember(kVictim, lab_, [&] { return Code(WriteOutputFile("mine.csv", "record,name\n", ".")); }), "0");
  EXPECT_EQ(ReadFile(lab_ + "/mine.csv"), "record,name\n");
}

}  // namespace
}  // namespace vemko
