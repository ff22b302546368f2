// SPDX-License-Identifier: GPL-3.0-or-later
// The columns of a CSV of samples that are no test: the laboratory's own
// numbers, which the results echo (accession, isolate, patient), and the
// same given on the command line for protocol files.
#pragma once

#include <string>
#include <string_view>

namespace vemko::cli {

struct SampleEcho {
  std::string accession;  // the specimen's accession number (UTF-8)
  std::string isolate;    // the isolate's number within it
  std::string patient;    // the patient's id
};

// The field a header cell names ("accession", "isolate", "patient", in any
// letter case, blanks around it ignored): 1, 2 or 3; 0 for any other name.
int EchoColumnOf(std::string_view header_name);
// The header's name of field k (1 to 3).
std::string_view EchoColumnName(int k);
// Sets field k of echo to value.
void SetEcho(SampleEcho* echo, int k, std::string value);

}  // namespace vemko::cli
