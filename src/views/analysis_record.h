// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace vemko {

// What a key did, for the window's status line.
struct RecordNote {
  bool done = false;
  std::string text;  // code page 857
};

// The record of app.SampleProfile, from the database as the tools read it
// (so that `vemko identify --format record` of the protocol gives the same);
// `sample` is the protocol number or name (empty: not saved). False, with
// the reason, when the database cannot be read.
bool WindowRecordText(App& app, const std::string& sample, std::string* text, std::string* why);

// P: prints the record. `note` shows a line before the printer is asked,
// since that can take a while.
RecordNote PrintWindowRecord(App& app, const std::function<void(std::string_view)>& note);

// S: appends the record to "N.REC", asking for the protocol number on row
// 25 first (as the save of the grid does) when the sample is not saved as
// it stands.
RecordNote SaveWindowRecord(App& app);

// "127.REC" for "127.HST".
std::string RecordFileName(std::string_view protocol_file);

}  // namespace vemko
