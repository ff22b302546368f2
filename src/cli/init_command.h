// SPDX-License-Identifier: GPL-3.0-or-later
// vemko init DIR: a new database directory, a copy of the bundled sample.
#pragma once

#include <string>
#include <vector>

namespace vemko {

int RunInit(int argc, char** argv);

// The bundled sample database: the source tree's when vemko runs from its
// build tree, else share/vemko/sample of the installation, found from
// where the program lies. Empty when neither is there; *looked gets the
// places tried.
std::string FindSampleDatabase(std::vector<std::string>* looked);

// Copies the sample's files, all but its README.md, into the new directory
// `target` (an empty one is taken too). The copy is made in a sibling and
// renamed into place, so a failure leaves nothing behind. Returns "" or
// the reason it failed.
std::string CopySampleDatabase(const std::string& sample, const std::string& target);

// What init says when it is done, for a terminal of 80 columns: where the
// database is, wrapped at blanks, then the command that starts Vemko on it
// (`start`) on a line of its own.
std::string InitDoneMessage(const std::string& where, const std::string& start);

}  // namespace vemko
