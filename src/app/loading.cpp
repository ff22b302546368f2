#include "app/loading.h"

#include <cmath>

#include "app/text_file.h"
#include "console/number_format.h"

namespace vemko {
namespace {

// The highest bacterium number a file may hold; anything beyond it is a
// damaged file, refused rather than allocated.
constexpr double kMaxBacteriumNumber = 1'000'000;

// The number of a number line, blanks ignored; 0 when it is not one.
double NumberLineValue(const std::string& line) { return NumericValue(line); }

// A number line as a table subscript: the nearest whole number when it
// lies in 1..kMaxBacteriumNumber, else 0.
int Subscript(double value) {
  double n = std::nearbyint(value);
  if (!(n >= 1 && n <= kMaxBacteriumNumber)) return 0;
  return static_cast<int>(n);
}

// Damaged records, told one by one only up to a few: then one line says
// how many more were skipped, so that a badly damaged file costs a few
// keys, not one per record.
class DamagedRecords {
 public:
  static constexpr int kShown = 3;
  DamagedRecords(App& app, std::string_view file) : app_(app), file_(file) {}
  void Found(int code) {
    if (++count_ <= kShown) app_.errors.Handle(code);
  }
  void Finish() {
    if (count_ > kShown)
      app_.errors.Tell(" " + std::to_string(count_ - kShown) + " more damaged records in " + file_ + " skipped");
  }

 private:
  App& app_;
  std::string file_;
  int count_ = 0;
};

std::string FitTo(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

// Each reader below reads whole records in a loop that ends at the end of
// the file. A read that cannot succeed (file missing, record cut short) is
// still made, so the error handler reports it, but its record is dropped.

void LoadProfiles(App& app) {
  TextFile file(app.errors);
  DamagedRecords damaged(app, "bak.bak");
  file.OpenInput("bak.bak");
  do {
    bool complete = !file.Eof();
    double n = NumberLineValue(file.ReadLine());
    complete = complete && !file.Eof();
    std::string profile = file.ReadLine();
    if (!complete) continue;
    int slot = Subscript(n);
    if (slot == 0) {
      damaged.Found(9);
      continue;
    }
    app.table.profiles[slot] = std::move(profile);
  } while (!file.Eof());
  file.Close();
  damaged.Finish();
}

void LoadNames(App& app, NameForm form) {
  TextFile file(app.errors);
  int k = 1;
  // Texts that other uses left in the slots (a pull-down's items) are no
  // names: a list shorter than them shows blank rows below its last name.
  app.table.names.clear();
  app.table.name_records.clear();
  file.OpenInput("index");
  do {
    bool complete = !file.Eof();
    double n = NumberLineValue(file.ReadLine());
    complete = complete && !file.Eof();
    std::string name = file.ReadLine();
    if (!complete) continue;
    app.table.names[k] = form == NameForm::kList ? FitTo(std::move(name), kListWidth) : name;
    app.table.SetRecord(k, Subscript(n));
    ++k;
  } while (!file.Eof());
  file.Close();
  app.table.bacteriumCount = k - 1;
}

void LoadTests(App& app) {
  TextFile file(app.errors);
  int t = 1;
  file.OpenInput("ident");
  do {
    bool complete = !file.Eof();
    std::string line = file.ReadLine();
    if (!complete) continue;
    app.tests.entries[t] = FitTo(std::move(line), 20);
    ++t;
  } while (!file.Eof());
  file.Close();
  app.tests.test_count = t - 1;
}

int FindBacteriumNumber(App& app, std::string_view name) {
  std::string_view wanted = TrimBlanks(name);
  TextFile file(app.errors);
  file.OpenInput("index");
  int result = 0;
  do {
    bool complete = !file.Eof();
    double n = NumberLineValue(file.ReadLine());
    complete = complete && !file.Eof();
    std::string line = file.ReadLine();
    if (complete && TrimBlanks(line) == wanted) {
      result = Subscript(n);
      break;
    }
  } while (!file.Eof());
  file.Close();
  return result;
}

int NextBacteriumNumber(App& app) {
  TextFile file(app.errors);
  DamagedRecords damaged(app, "index");
  file.OpenInput("index");
  int last = 0;
  do {
    bool complete = !file.Eof();
    double n = NumberLineValue(file.ReadLine());
    complete = complete && !file.Eof();
    file.ReadLine();
    if (!complete) continue;
    int number = Subscript(n);
    if (number == 0 && std::nearbyint(n) != 0) {
      damaged.Found(9);
      continue;
    }
    last = number;
  } while (!file.Eof());
  file.Close();
  damaged.Finish();
  return last + 1;
}

std::string EncyclopediaFileName(int number) { return std::to_string(number) + ".bak"; }

}  // namespace vemko
