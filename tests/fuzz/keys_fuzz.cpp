// SPDX-License-Identifier: GPL-3.0-or-later
// Any key sequence from the desktop: the whole program runs headless on a
// small database, outside programs and the printer faked. It must neither
// crash, spin or show a run-time error, and keys that lead out of every
// screen end it; afterwards the database still loads and no work file is
// left behind.
//
// One byte is one key: printable bytes are themselves, control bytes are
// Esc, Enter, Tab, Backspace, arrows, function and Alt keys (see
// ControlKey), bytes from 7Fh on pick from a table weighted towards the
// keys that move between screens.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/loading.h"
#include "app/outside_commands.h"
#include "console/console.h"
#include "database/addition_intent.h"
#include "database/database_files.h"
#include "database/recovery.h"
#include "shell/menu_bar.h"
#include "system/files.h"
#include "scratch_dir.h"

namespace {

using namespace vemko;

std::string Ext(char scan) { return std::string{'\0', scan}; }

constexpr char kBackspace[] = "\x08";
constexpr char kEsc[] = "\x1b";
// Not a key: Caps Lock goes on or off.
const std::string kCapsLock = std::string("\x01\x02" "caps");

// Bytes 00h-1Fh.
std::string ControlKey(uint8_t b) {
  switch (b) {
    case 0x01: return Ext(keys::kUp);
    case 0x02: return Ext(keys::kDown);
    case 0x03: return Ext(keys::kLeft);
    case 0x04: return Ext(keys::kRight);
    case 0x05: return Ext(keys::kF1);
    case 0x06: return Ext(keys::kF2);
    case 0x07: return Ext(keys::kDel);
    case 0x08: return kBackspace;
    case 0x09: return "\t";
    case 0x0b: return Ext(keys::kHome);
    case 0x0c: return Ext(keys::kEnd);
    case 0x0e: return Ext(keys::kPgUp);
    case 0x0f: return Ext(keys::kPgDn);
    case 0x10: return Ext(keys::kAltE);
    case 0x11: return Ext(keys::kAltU);
    case 0x12: return Ext(keys::kAltI);
    case 0x13: return Ext(keys::kAltD);
    case 0x14: return Ext(keys::kAltH);
    case 0x15: return Ext(keys::kAltX);
    case 0x16: return Ext(keys::kAltC);
    case 0x17: return Ext(keys::kAltG);
    case 0x18: return Ext(keys::kAltO);
    case 0x19: return Ext(keys::kAltS);
    case 0x1b: return kEsc;
    case 0x1c: return "\x80";  // a code page 857 letter typed directly
    case 0x1d: return Ext(82);  // Ins: no use anywhere
    case 0x1e: return kCapsLock;
    case 0x1f: return Ext(keys::kF3);
    default: return "\r";  // 00h, 0Ah, 0Dh, 1Ah
  }
}

// Bytes 7Fh-FFh: the keys that reach screens, often.
const std::vector<std::string>& WeightedKeys() {
  static const std::vector<std::string> table = [] {
    const std::pair<std::string, int> weights[] = {
        {"\r", 14},  {kEsc, 12},          {" ", 6},
        {Ext(keys::kUp), 8},  {Ext(keys::kDown), 10}, {Ext(keys::kLeft), 5},
        {Ext(keys::kRight), 5}, {"\t", 4},          {Ext(keys::kDel), 3},
        {Ext(keys::kF1), 4},  {Ext(keys::kF2), 4},   {"+", 6},
        {"-", 5},            {"*", 4},              {kBackspace, 3},
        {Ext(keys::kAltE), 3}, {Ext(keys::kAltU), 3}, {Ext(keys::kAltI), 4},
        {Ext(keys::kAltD), 2}, {Ext(keys::kAltH), 1}, {Ext(keys::kAltX), 1},
        {"1", 2},            {"5", 1},              {"9", 1},
        {"y", 2},            {"n", 1},              {"a", 1},
        {Ext(keys::kAltC), 1}, {Ext(keys::kAltS), 1}, {Ext(keys::kPgDn), 1},
        {Ext(keys::kPgUp), 1}, {Ext(keys::kHome), 1}, {Ext(keys::kEnd), 1},
    };
    std::vector<std::string> t;
    for (const auto& [key, weight] : weights)
      for (int i = 0; i < weight; ++i) t.push_back(key);
    return t;
  }();
  return table;
}

std::string KeyOf(uint8_t b) {
  if (b < 0x20) return ControlKey(b);
  if (b < 0x7f) return std::string(1, static_cast<char>(b));
  const auto& t = WeightedKeys();
  return t[(b - 0x7f) % t.size()];
}

constexpr size_t kMaxKeys = 600;
// Screen updates, tones and polls between two key reads: far more than any
// screen makes for one key; beyond it the program spins without reading.
constexpr long kMaxStepsPerKey = 200'000;
// Keys that lead out of any screen once the script has ended.
constexpr int kWayOutKeys = 400;

// The script, then the way out, have run out.
struct KeysEnded {};

void Spin(const char* what) {
  std::fprintf(stderr, "keys_fuzz: %s without reading a key\n", what);
  std::abort();
}

class FuzzKeys : public KeySource {
 public:
  std::string Poll() override {
    Step("polls");
    return {};
  }
  std::string Wait() override {
    steps = 0;
    while (next < script.size() && script[next] == kCapsLock) {
      caps = !caps;
      ++next;
    }
    if (next < script.size()) return script[next++];
    if (next++ == script.size() && show != nullptr) Show();
    if (way_out_left <= 0) throw KeysEnded{};
    --way_out_left;
    // Esc leaves screens and answers questions with no; Alt+X leaves the
    // desktop; Enter passes messages that want any key.
    static const std::string kCycle[] = {kEsc, Ext(keys::kAltX), kEsc, "n", "\r"};
    return kCycle[way_out_left % 5];
  }
  bool CapsLock() const override { return caps; }
  // Every key is typed after the screen asked for it.
  void Discard() override {}
  void Step(const char* what) {
    if (++steps > kMaxStepsPerKey) Spin(what);
  }

  // KEYS_FUZZ_SHOW set: the screen as the script ended, on stderr (for
  // writing seeds).
  void Show() {
    for (int r = 1; r <= show->screen().rows(); ++r)
      std::fprintf(stderr, "%2d|%s\n", r, show->screen().RowBytes(r).c_str());
  }

  std::vector<std::string> script;
  Console* show = nullptr;
  size_t next = 0;
  int way_out_left = 0;
  long steps = 0;
  bool caps = false;
};

class CountingDisplay : public Display {
 public:
  explicit CountingDisplay(FuzzKeys& keys) : keys_(keys) {}
  void Present(const Screen&, const CursorInfo&) override { keys_.Step("screen updates"); }

 private:
  FuzzKeys& keys_;
};

class CountingSink : public ToneSink {
 public:
  explicit CountingSink(FuzzKeys& keys) : keys_(keys) {}
  void Play(const ToneEvent&) override { keys_.Step("tones"); }

 private:
  FuzzKeys& keys_;
};

// The viewer and the editor: the editor, when it edits, adds a line to
// its working copy.
class FakeRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv, std::string*) override {
    if (edits && argv.size() >= 2 && argv.back().find("/vemko-edit-") != std::string::npos) {
      std::ofstream out(argv.back(), std::ios::binary | std::ios::app);
      if (out) out << "edited\r\n";
    }
    return status;
  }
  bool edits = false;
  int status = 0;
};

class FakePrinter : public Printer {
 public:
  bool Ready() override { return ready; }
  bool Print(const std::string&, std::string* message) override {
    if (!print_ok) *message = "lp: no default destination";
    return print_ok;
  }
  bool PrintUtf8(const std::string& name, std::string_view, std::string* message) override {
    return Print(name, message);
  }
  bool ready = true, print_ok = true;
};

const char* const kNames[] = {"Vibrio cholerae", "Aeromonas hydrophila", "Escherichia coli",
                              "Proteus mirabilis", "Vibrio cholerae"};
const char* const kTestNames[] = {"Indole",   "Malonate", "Citrate",       "Ornithine decarbox.",
                                  "Motility", "Urease",   "Glucose, acid", "H2S production"};

// The small database, or one whose lists and grid scroll.
struct Size {
  int bacteria = 5;
  int tests = 8;
  bool upper_case_names = false;  // as copied from a DOS disk
};

std::string Profile(int k, int tests) {
  std::string p(kProfileLength, ' ');
  for (int j = 0; j < tests; ++j) {
    int percent = (k * 37 + j * 23) % 101;
    if ((k + j) % 5 == 0) continue;  // no value
    p[j] = static_cast<char>(100 + percent);
  }
  return p;
}

void Put(std::string name, const std::string& bytes, bool upper = false) {
  if (upper)
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

// The database: index (last record without a line end, as shipped),
// bak.bak, ident, sinir, encyclopedia files, the manual and a protocol.
void PutDatabase(const Size& size) {
  const bool up = size.upper_case_names;
  std::string index, bak, ident;
  for (int k = 1; k <= size.bacteria; ++k) {
    const std::string number = " " + std::to_string(k) + " \r\n";
    std::string name = kNames[(k - 1) % 5];
    if (k > 5) name += " " + std::to_string(k);
    index += number + " " + name + (k < size.bacteria ? "\r\n" : "");
    bak += number + Profile(k, size.tests) + "\r\n";
    Put(EncyclopediaFileName(k), "\r\n" + name + "\r\n Notes on " + name + "\r\n", up);
  }
  for (int t = 0; t < size.tests; ++t)
    ident += kTestNames[t % 8] + (t >= 8 ? " " + std::to_string(t) : std::string()) + "\r\n";
  Put("index", index, up);
  Put("bak.bak", bak, up);
  Put("ident", ident, up);
  Put("sinir", " 50 \r\n", up);
  Put("kilavuz.dat", "VEMKO - USER MANUAL\r\n\r\nPress keys.\r\n", up);
  Put("7.HST", Profile(2, size.tests) + "\r\n", up);
}

std::set<std::string> DirectoryNames() {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.insert(e.path().filename().string());
  return names;
}

// Files the program keeps by design: the report and the work files that
// the next use replaces ("sil" after Esc in the change list, "temp" after a
// report, the screen save), protocols, new encyclopedia files, the journal.
bool KeptByDesign(const std::string& name) {
  for (const char* kept : {"sil.sil", "scr.scr", "sil", "temp", "journal.txt"})
    if (name == kept) return true;
  auto ends = [&](std::string_view tail) {
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".HST") || (ends(".bak") && name.find_first_not_of("0123456789") == name.size() - 4);
}

void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "keys_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

// The loaders on what the keys left: no error, and every bacterium of the
// list has a whole profile and its encyclopedia file.
void CheckDatabase(Machine& machine, FuzzKeys& keys, const Size& size) {
  keys.show = nullptr;
  keys.script.assign(1, "\r");
  keys.next = 0;
  keys.way_out_left = 1000;
  App app(machine);
  LoadTests(app);
  LoadNames(app, NameForm::kRaw);
  if (ReadNumbersInUse(TextPart(ReadIndex().file.bytes), TextPart(ReadProfiles().file.bytes), "\x01").index_cut_short)
    Fail("index cut short");
  LoadProfiles(app);
  LoadNames(app, NameForm::kList);
  if (app.errors.shown_count != 0) Fail("database does not load, error", std::to_string(app.errors.last_code));
  if (app.tests.test_count != size.tests) Fail("tests changed");
  if (app.table.bacteriumCount < size.bacteria) Fail("bacteria lost");
  for (int k = 1; k <= app.table.bacteriumCount; ++k) {
    int record = app.table.RecordOf(k);
    if (record < 1) Fail("bad record number in index");
    if (app.table.profiles.get(record).size() != static_cast<size_t>(kProfileLength))
      Fail("profile missing or cut for record", std::to_string(record));
    if (!DataFileExists(EncyclopediaFileName(record)))
      Fail("encyclopedia file missing for record", std::to_string(record));
    for (int j = 1; j < k; ++j)
      if (app.table.RecordOf(j) == record) Fail("record number repeated", std::to_string(record));
  }
  // A report left is whole: head first, trailer last.
  std::string report;
  if (ReadWholeFile("sil.sil", &report) == 0) {
    const std::string trailer = "End of identification report\r\n" + std::string(80, '\xCD') + "\r\r\r\r\r\r\n";
    if (report.rfind("\r\r\n\r\r\n\r\r\n", 0) != 0 || report.size() < trailer.size() ||
        report.compare(report.size() - trailer.size(), trailer.size(), trailer) != 0)
      Fail("report cut");
  }
  // Every text the program wrote keeps DOS line ends; the journal, a
  // UTF-8 file of our own, has whole lines ending in LF.
  std::string journal;
  if (ReadWholeFile("journal.txt", &journal) == 0 && !journal.empty() &&
      (journal.back() != '\n' || journal.find('\r') != std::string::npos))
    Fail("journal line cut");
  for (const std::string& name : DirectoryNames()) {
    std::string bytes;
    if (name == "scr.scr" || name == "journal.txt" || ReadWholeFile(name, &bytes) != 0) continue;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) Fail("line end without CR in", name);
  }
}

const std::filesystem::path& WorkDir() { return fuzz::ScratchDir("vemko-keys"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
  FuzzKeys keys;
  CountingDisplay display(keys);
  CountingSink sink(keys);
  FakeRunner runner;
  FakePrinter printer;
  Size size;
  // A first byte that is a digit sets the world: 1 printer closed, 2 print
  // fails, 4 the editor edits; 8 a database whose lists and grid scroll, 9
  // the same with upper-case file names and outside programs that fail.
  // "F" and a byte n: the n-th system call of the write path fails with
  // a full disk; errors are then expected, but the files must still load.
  size_t start = 0;
  WriteFaults faults;
  if (length >= 2 && data[0] == 'F') {
    faults = WriteFaults{0, data[1] == 0 ? 1 : data[1], ENOSPC};
    start = 2;
  } else if (length > 0 && data[0] >= '0' && data[0] <= '9') {
    int world = data[0] - '0';
    if (world < 8) {
      printer.ready = (world & 1) == 0;
      printer.print_ok = (world & 2) == 0;
      runner.edits = (world & 4) != 0;
    } else {
      size = Size{25, 24, world == 9};
      runner.status = world - 8;
    }
    start = 1;
  }
  for (size_t i = start; i < length && keys.script.size() < kMaxKeys; ++i) keys.script.push_back(KeyOf(data[i]));
  keys.way_out_left = kWayOutKeys;

  std::filesystem::current_path(WorkDir());
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    std::error_code ec;
    std::filesystem::remove_all(e.path(), ec);
  }
  PutDatabase(size);
  const std::set<std::string> shipped = DirectoryNames();

  Persistent persistent;
  Console console(display, keys, sink);
  Machine machine{console, runner, printer, persistent};
  if (std::getenv("KEYS_FUZZ_SHOW") != nullptr) keys.show = &console;

  RemoveUnfinishedWrites();
  FinishInterruptedAddition();
  SetWriteFaults(faults);
  int errors = 0, last_error = 0;
  try {
    for (;;) {
      App app(machine);
      bool exit = false;
      try {
        RunStartup(app);
      } catch (RestartRequest&) {
      } catch (ExitRequest&) {
        exit = true;
      }
      errors += app.errors.shown_count;
      if (app.errors.shown_count != 0) last_error = app.errors.last_code;
      if (exit) break;
    }
  } catch (KeysEnded&) {
    // Esc, Alt+X, n and Enter lead out of every screen.
    Fail("no way out of the screen");
  }

  SetWriteFaults({});
  if (faults.fail_at != 0) {
    // As the next start finds them.
    RemoveUnfinishedWrites();
    FinishInterruptedAddition();
    CheckDatabase(machine, keys, size);
    return 0;
  }
  // A whole database and working files: no key gives a run-time error.
  if (errors != 0) Fail("run-time error shown:", std::to_string(last_error));
  for (const std::string& name : DirectoryNames()) {
    if (keys.show != nullptr && !shipped.count(name)) std::fprintf(stderr, "new file %s\n", name.c_str());
    if (!shipped.count(name) && !KeptByDesign(name)) Fail("work file left:", name);
  }
  CheckDatabase(machine, keys, size);
  return 0;
}
