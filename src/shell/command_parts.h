// The pieces behind RunCommand, one per command of the system.
#pragma once

#include <string>

#include "shell/app.h"

namespace vemko {

// Sorts the lines of `input` into `output` (work files of the data directory).
void SortCommand(App& app, const std::string& input, const std::string& output, bool reverse);
// Writes `output` as the bytes of `first` followed by those of `second`.
void CopyCommand(App& app, const std::string& first, const std::string& second,
                 const std::string& output);
// Sends a file to the printer.
void TypeToPrinter(App& app, const std::string& file);
// The viewer ("okuma") and the editor chain, each given the file name.
void RunViewer(App& app, const std::string& file);
void RunEditor(App& app, const std::string& file);

// Shows an outside command's complaint the way the command interpreter
// would: at the cursor, with a line end.
void ShowCommandMessage(App& app, const std::string& message);

}  // namespace vemko
