// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/analysis_record.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "app/outside_programs.h"
#include "app/protocol.h"
#include "app/screen_journal.h"
#include "console/console.h"
#include "database/database.h"
#include "database/journal.h"
#include "database/sample_identification.h"
#include "database/sample_record.h"
#include "system/codepage.h"
#include "system/files.h"

namespace vemko {
namespace {

constexpr size_t kNoteWidth = 70;  // the window's text

// The protocol file's name without ".HST": the number, or the name given with "@:".
std::string ProtocolStem(std::string_view file) {
  if (file.size() >= 4 && SameNameIgnoringCase(file.substr(file.size() - 4), ".HST")) file.remove_suffix(4);
  return std::string(file);
}

// The journal's fields for a record: the protocol number in the record's
// place, a protocol name in the name's.
JournalEntry RecordEntry(const std::string& stem, std::string detail) {
  JournalEntry entry{"record", 0, {}, {std::move(detail)}};
  char* end = nullptr;
  errno = 0;
  long long number = stem.empty() ? 0 : std::strtoll(stem.c_str(), &end, 10);
  if (!stem.empty() && errno == 0 && *end == '\0' && number > 0) {
    entry.record = number;
  } else {
    entry.name = JournalText(stem);
  }
  return entry;
}

// The protocol that holds the sample as it stands; empty when none does.
std::string SavedProtocol(App& app) {
  if (app.SampleProtocol.empty() || !ProtocolHoldsSample(app, app.SampleProtocol)) return {};
  return app.SampleProtocol;
}

// Row 25 asks for the number, as the grid's save does: Esc (or 0) gives
// up, a number whose protocol exists is asked again, saying why. The
// screen comes back as it was. The protocol file, or empty.
std::string AskAndSaveProtocol(App& app) {
  Console& con = app.con;
  const Screen saved = con.screen();
  const int fg = con.foreground(), bg = con.background();
  std::string file, why;
  con.SetColor(4, 7);
  for (;;) {
    ProtocolAnswer protocol = ReadProtocolAnswer(AskProtocolNumber(app, why));
    if (protocol.kind == ProtocolAnswer::kZero) break;
    if (protocol.kind == ProtocolAnswer::kRefused) {
      why = "Not a protocol number";
      continue;
    }
    if (!protocol.named && DataFileExists(protocol.file_name)) {
      why = "Protocol " + ProtocolStem(protocol.file_name) + " is in use";
      continue;
    }
    why.clear();
    if (WriteProtocolFile(app, protocol.file_name)) {
      file = protocol.file_name;
      app.SavedByRecord = file;
      break;
    }
  }
  con.screen() = saved;
  con.SetColor(fg, bg);
  return file;
}

RecordNote Note(bool done, std::string text) {
  if (text.size() > kNoteWidth) text = text.substr(0, kNoteWidth - 3) + "...";
  return {done, std::move(text)};
}

}  // namespace

std::string RecordFileName(std::string_view protocol_file) { return ProtocolStem(protocol_file) + ".REC"; }

bool WindowRecordText(App& app, const std::string& sample, std::string* text, std::string* why) {
  Database db;
  std::vector<std::string> warnings;
  if (!LoadDatabase(".", &db, why, &warnings)) return false;
  IdentifyScratch scratch;
  const Identification identified = Identify(db, app.SampleProfile, kRecordBest, scratch);
  std::error_code ec;
  const RecordHeader header = SampleRecordHeader(db, std::filesystem::current_path(ec).string(), JournalText(sample));
  if (!header.lab_refused.empty()) {
    *why = header.lab_refused;
    return false;
  }
  *text = SampleRecordText(db, app.SampleProfile, identified, header);
  return true;
}

RecordNote PrintWindowRecord(App& app, const std::function<void(std::string_view)>& note) {
  note("Printing the record ...");
  if (!app.machine.printer.Ready()) return Note(false, std::string(kNoPrinterText));
  const std::string protocol = SavedProtocol(app);
  const std::string stem = ProtocolStem(protocol);
  std::string text, message;
  if (!WindowRecordText(app, stem, &text, &message)) return Note(false, "Not printed: " + OneScreenLine(message, kNoteWidth));
  const std::string job = protocol.empty() ? std::string("record.txt") : RecordFileName(protocol);
  if (!app.machine.printer.PrintUtf8(job, text, &message))
    return Note(false, "Not printed: " + OneScreenLine(message, kNoteWidth));
  Journal(app, RecordEntry(stem, "printed"));
  return Note(true, protocol.empty() ? std::string("Record printed (the sample is not saved)")
                               : "Record of protocol " + stem + " printed");
}

RecordNote SaveWindowRecord(App& app) {
  std::string protocol = SavedProtocol(app);
  const bool ask = protocol.empty();
  if (ask) protocol = AskAndSaveProtocol(app);
  if (protocol.empty()) return Note(false, "Not saved: no protocol number given");
  const std::string stem = ProtocolStem(protocol);
  const std::string file = RecordFileName(protocol);
  // What was done before the record, when the protocol was saved first.
  const std::string saved = ask ? "Protocol " + stem + " saved; " : std::string();
  std::string text, why;
  if (!WindowRecordText(app, stem, &text, &why))
    return Note(false, saved + "no record: " + OneScreenLine(why, kNoteWidth));
  // Records follow one another, the newest last, a form feed between two
  // (on a line of its own, also after a file that lost its last line end).
  std::string before, tail;
  if (ReadTextFile(file, &before) == 0 && !before.empty())
    tail = (before.back() == '\n' ? "" : "\n") + std::string(kRecordSeparator);
  tail += text;
  if (int err = AppendFileAtomic(file, tail); err != 0)
    return Note(false, saved + file + " not written: " + DosErrorText(err));
  Journal(app, RecordEntry(stem, "saved to " + file));
  return Note(true, (ask ? saved + "record " : std::string("Record ")) + "added to " + file);
}

}  // namespace vemko
