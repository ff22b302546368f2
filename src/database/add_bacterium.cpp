#include "database/add_bacterium.h"

#include <cmath>
#include <string>
#include <string_view>

#include "app/journal.h"
#include "app/loading.h"
#include "app/tables.h"
#include "app/text_file.h"
#include "console/edit_field.h"
#include "console/number_format.h"
#include "database/recovery.h"
#include "system/files.h"

namespace vemko {
namespace {

constexpr int kWindowRow = 12, kWindowColumn = 2, kWindowWidth = 47, kWindowHeight = 1;
constexpr double kMaxNewNumber = 1'000'000;

// What the scan of "index" found.
struct IndexScan {
  bool readable = false;   // every record read whole
  bool duplicate = false;  // the name occurs inside a name line
  double last = 0;         // the number of the last record
};

IndexScan ScanIndex(App& app, const std::string& name) {
  IndexScan scan;
  TextFile file(app.errors);
  if (!file.OpenInput("index")) return scan;
  do {
    // A failing read is reported once; the scan stops there.
    bool at_end = file.Eof();
    double number = NumericValue(file.ReadLine());
    if (at_end) return scan;
    at_end = file.Eof();
    std::string line = file.ReadLine();
    if (at_end) return scan;
    if (line.find(name) != std::string::npos) {
      scan.duplicate = true;
      return scan;
    }
    scan.last = std::nearbyint(number);
  } while (!file.Eof());
  file.Close();
  scan.readable = true;
  return scan;
}

bool Refused(const std::string& name) {
  if (name == "\x1b") return true;
  if (name[0] >= '2' && name[0] <= '9') return true;
  return static_cast<uint8_t>(name.back()) > 250;
}

bool Append(App& app, const char* file_name, const std::string& bytes) {
  TextFile file(app.errors);
  if (!file.OpenAppend(file_name)) return false;
  file.Write(bytes);
  return file.Close();
}

// Writes the new record into "index" and "bak.bak" and creates its
// encyclopedia file. When "bak.bak" cannot take the record, "index" gets
// its old bytes back, so the two files keep pairing up.
bool WriteBacterium(App& app, const std::string& name, double last) {
  // A damaged last number line (no number, 0, negative, too large) gives no
  // new number: 1 would take the name and the text file of bacterium 1.
  double number = last + 1;
  if (!(last >= 1 && number <= kMaxNewNumber)) {
    app.errors.Handle(9);
    return false;
  }
  std::string old_index;
  if (int err = ReadWholeFile("index", &old_index); err != 0) {
    app.errors.Handle(err);
    return false;
  }
  // An "index" that already ends its last line gets no second line end.
  // The text ends at an end-of-file mark, which the append writes over;
  // the restore below puts back all the old bytes.
  std::string_view index_text = TextPart(old_index);
  bool open_line = index_text.empty() || index_text.back() != '\n';
  std::string number_line = FormatNumber(number) + "\r\n";
  if (!Append(app, "index", (open_line ? "\r\n" : "") + number_line + " " + name)) return false;
  // A "bak.bak" whose last line was left open gets it closed first, so
  // that the new number line stands on its own.
  std::string old_profiles;
  bool open_profile = ReadTextFile("bak.bak", &old_profiles) == 0 && !old_profiles.empty() &&
                      old_profiles.back() != '\n';
  std::string old_bak;
  const bool had_bak = ReadWholeFile("bak.bak", &old_bak) == 0;
  std::string record = number_line + std::string(kProfileLength, ' ') + "\r\n";
  if (!Append(app, "bak.bak", (open_profile ? "\r\n" : "") + record)) {
    if (int err = WriteFileAtomic("index", old_index); err != 0) app.errors.Handle(err);
    return false;
  }
  TextFile text(app.errors);
  text.OpenOutput(EncyclopediaFileName(static_cast<int>(number)));
  text.Write(EncyclopediaText(name));
  if (!text.Close()) {
    // Without its text the bacterium is not added: "bak.bak", then
    // "index", get their old bytes back. Were it left, a later addition
    // would leave it for good without a text (the start-up mends only the
    // last one).
    int err = had_bak ? WriteFileAtomic("bak.bak", old_bak) : RemoveDataFile("bak.bak");
    if (err != 0) app.errors.Handle(err);
    if (int err = WriteFileAtomic("index", old_index); err != 0) app.errors.Handle(err);
    return false;
  }
  return true;
}

}  // namespace

void AddBacterium(App& app) {
  Console& con = app.con;
  con.DrawWindow(kWindowRow, kWindowColumn, kWindowWidth, kWindowHeight, 4, 1);
  con.SetColor(0);
  con.Locate(13, 3);
  con.PrintText("Name      :");
  std::string name;
  int row = 13, column = 14;
  EditField(con, name, row, column, 39);

  if (name.empty() || Refused(name)) {
    con.PlayTune("o4");
  } else {
    IndexScan scan = ScanIndex(app, name);
    if (scan.duplicate) {
      con.Locate(25, 24);
      con.SetColor(4);
      con.PrintText("CAUTION: NAME ALREADY EXIST");
      con.PlayTune("t180 l20 abababa");
      con.WaitKey();
      RestartProgram();
    }
    if (scan.readable && WriteBacterium(app, name, scan.last)) {
      Journal(app, {"add", static_cast<int>(scan.last) + 1, JournalText(name), {}});
      con.PlayTune("o1");
      con.Locate(25, 5);
      con.PrintText("Saved Ok!, select \xAE" "Change Old One\xAF ...");
      con.PlayTune("l29ca");
      con.WaitKey();
      con.Locate(25, 5);
      con.PrintText(std::string(49, ' '));
    } else {
      con.PlayTune("o4");
    }
  }
  con.PlayTune("l29ca");
  con.DrawWindow(kWindowRow, kWindowColumn, kWindowWidth, kWindowHeight, 4, 0);
  app.BarPosition = 2;
}

}  // namespace vemko
