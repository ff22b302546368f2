// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces behind RunCommand, one per command of the system.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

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

// Hands the terminal to an outside program and takes it back: the console
// is suspended, argv runs, the console resumes (every cell is drawn again,
// keys typed meanwhile are dropped) and a program that could not start is
// reported with ShowCommandMessage. Returns the runner's status.
int RunOutsideProgram(App& app, const std::vector<std::string>& argv);

// The viewer and editor command lines before the file name is added.
std::vector<std::string> ViewerCommand();
std::vector<std::string> EditorCommand();

}  // namespace vemko
