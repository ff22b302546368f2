#include "app/threshold.h"

#include <string>

#include "app/database_files.h"
#include "app/text_file.h"
#include "console/number_format.h"

namespace vemko {

float OpenThreshold(App& app) {
  TextFile file(app.errors);
  app.errors.Expect();
  file.OpenInput("sinir");
  if (!app.errors.Succeeded()) {
    WriteThreshold(app, kDefaultThreshold);
    return static_cast<float>(kDefaultThreshold);
  }
  std::string line = file.ReadLine();
  file.Close();
  return ThresholdValue(line);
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
