// SPDX-License-Identifier: GPL-3.0-or-later
// Protocol files: a sample's profile saved under a number (or a name given
// with "@:") in the file of that name and ".HST".
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace vemko {

struct ProtocolAnswer {
  enum Kind {
    kZero,     // value 0: Esc, empty, "0", or text without a number
    kRefused,  // not a usable protocol number or name: the prompt asks again
    kFile,     // file_name is the protocol file
  };
  Kind kind = kZero;
  std::string file_name;
  // A name given with "@:"; such files may be replaced.
  bool named = false;
};

// Reads an answer of the protocol prompt. Numbers must be whole and written
// without an exponent (letters after the digits are ignored); a name after
// "@:" must be a plain file name of the data directory.
ProtocolAnswer ReadProtocolAnswer(std::string_view answer);

// Row 25: the prompt "Input a protocol number    " and the field for the
// answer, in the colours in force; `why`, when given, after the field (why
// the last answer was refused).
std::string AskProtocolNumber(App& app, std::string_view why = {});

// Reads the file's first line as app.SampleProfile, padded with blanks to
// the full length, and sets the StateCell of each test to its character
// (test t at index test_count - t, as the grid keeps it).
// An empty file keeps the profile (its read fails with error 62). False,
// in silence, when the file cannot be opened. The file becomes
// app.SampleProtocol.
bool LoadProtocolFile(App& app, const std::string& file_name);

// Whether the protocol file holds app.SampleProfile as it stands. Reports
// nothing.
bool ProtocolHoldsSample(App& app, const std::string& file_name);

// Writes app.SampleProfile as the file's one line. False when it failed
// (the error handler has reported it); else the file becomes
// app.SampleProtocol.
bool WriteProtocolFile(App& app, const std::string& file_name);

}  // namespace vemko
