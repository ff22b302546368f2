// The identification record of the analysis window: P prints it, S appends
// it to the sample's "N.REC" (saving the sample as protocol N first when it
// is not saved yet). Each leaves one line saying what was done, and a line
// in the journal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "engine/analysis.h"
#include "engine/bacteria.h"

namespace vemko {

// What the window has shown: the bacteria as the analysis read them, each
// one's profile as the grid lays it out, and the analysis.
struct ShownAnalysis {
  std::vector<BacteriumEntry> bacteria;
  std::vector<std::string> grid_profiles;
  std::string engine_sample;
  int test_count = 0;
  Analysis analysis;
};

// The record of app.SampleProfile; `sample` is the protocol number or name
// (empty: not saved).
std::string WindowRecordText(App& app, const ShownAnalysis& shown, const std::string& sample);

// What the window says when no printer is ready.
inline constexpr std::string_view kNoPrinterNote = "No printer: set a default CUPS queue (lpadmin -d) or VEMKO_PRINT";

// P: prints the record. `note` shows a line before the printer is asked,
// since that can take a while. Returns the line saying what was done.
std::string PrintWindowRecord(App& app, const ShownAnalysis& shown, const std::function<void(std::string_view)>& note);

// S: appends the record to "N.REC", asking for the protocol number on row
// 25 first (as the save of the grid does) when the sample is not saved as
// it stands. Returns the line saying what was done.
std::string SaveWindowRecord(App& app, const ShownAnalysis& shown);

// "127.REC" for "127.HST".
std::string RecordFileName(std::string_view protocol_file);

}  // namespace vemko
