#include "app/threshold.h"

#include <string>

#include "app/text_file.h"
#include "console/number_format.h"

namespace vemko {

float OpenThreshold(App& app) {
  TextFile file(app.errors);
  app.errors.Expect();
  file.OpenInput("sinir");
  if (!app.errors.Succeeded()) {
    // Only a missing file is made; one that is there but cannot be read
    // is kept as it is, and its error shown.
    if (app.errors.last_code == 53) {
      WriteThreshold(app, kDefaultThreshold);
    } else {
      app.errors.Handle(app.errors.last_code);
    }
    return static_cast<float>(kDefaultThreshold);
  }
  std::string line = file.ReadLine();
  file.Close();
  // The first number of the file: leading blanks skipped, up to the next
  // blank or comma, as the ranking reads it.
  std::string_view text = line;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  text = text.substr(0, text.find_first_of(" ,\t"));
  return static_cast<float>(NumericValue(text));
}

bool WriteThreshold(App& app, double value) {
  TextFile file(app.errors);
  if (!file.OpenOutput("sinir")) return false;
  file.WriteLine(FormatNumber(value, /*single_precision=*/false));
  return file.Close();
}

void WriteThresholdTitle(App& app, std::string_view label, double value) {
  Console& con = app.con;
  con.Locate(3, 22);
  con.SetColor(11, 4);
  con.PrintText(label);
  con.PrintNumber(value);
  con.PrintText("% ");
}

}  // namespace vemko
