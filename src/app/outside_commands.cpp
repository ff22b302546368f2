// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/outside_commands.h"

#include <algorithm>
#include <cctype>

#include "app/command_parts.h"

namespace vemko {
namespace {

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Returns a copy, so a caller may assign the result to the very string that the view points
  // into.
  return std::string(s);
}

// A prefix test with no check for a word's end. Only `line` is folded, so `word` must be given in
// small letters.
bool StartsWithWord(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    // ASCII only: a Turkish locale would keep 'I' as it is.
    if ((line[i] >= 'A' && line[i] <= 'Z' ? line[i] - 'A' + 'a' : line[i]) != word[i]) return false;
  return true;
}

}  // namespace

void ShowCommandMessage(App& app, const std::string& message) {
  app.con.PrintText(message, true);
}

void RunCommand(App& app, std::string_view line) {
  std::string text = Trim(line);
  // No blank after "sort", because "<" or "/R" may follow at once; the other commands need one.
  if (StartsWithWord(text, "sort")) {
    std::string rest = Trim(std::string_view(text).substr(4));
    bool reverse = false;
    if (StartsWithWord(rest, "/r")) {
      reverse = true;
      rest = Trim(std::string_view(rest).substr(2));
    }
    auto lt = rest.find('<'), gt = rest.find('>');
    if (lt == std::string::npos || gt == std::string::npos || gt < lt) {
      ShowCommandMessage(app, "Invalid parameter");
      return;
    }
    // "sort/R <A>B" leaves "<A>B" here: lt is 0 and gt is 2, so the input is "A" and the output
    // "B".
    SortCommand(app, Trim(std::string_view(rest).substr(lt + 1, gt - lt - 1)),
                Trim(std::string_view(rest).substr(gt + 1)), reverse);
  } else if (StartsWithWord(text, "copy ")) {
    std::string rest = Trim(std::string_view(text).substr(5));
    auto redirect = rest.find('>');
    // The redirection is cut off first, or ">nul" would end up in the output name.
    if (redirect != std::string::npos) rest = Trim(std::string_view(rest).substr(0, redirect));
    auto space = rest.find(' ');
    auto plus = rest.find('+');
    // The first blank must come after the plus: "A+B C" has plus 1 and space 3, giving "A", "B"
    // and "C", while "A + B C" is refused.
    if (space == std::string::npos || plus == std::string::npos || plus > space) {
      ShowCommandMessage(app, "Required parameter missing");
      return;
    }
    CopyCommand(app, Trim(std::string_view(rest).substr(0, plus)),
                Trim(std::string_view(rest).substr(plus + 1, space - plus - 1)),
                Trim(std::string_view(rest).substr(space + 1)));
  } else if (StartsWithWord(text, "type ")) {
    std::string rest = Trim(std::string_view(text).substr(5));
    auto redirect = rest.find('>');
    // Without a ">" redirect is npos and the whole rest is the file name; a target after it is
    // ignored.
    TypeToPrinter(app, Trim(std::string_view(rest).substr(0, redirect)));
  } else if (StartsWithWord(text, "okuma ")) {
    RunViewer(app, Trim(std::string_view(text).substr(6)));
  } else if (StartsWithWord(text, "editor ")) {
    RunEditor(app, Trim(std::string_view(text).substr(7)));
  } else {
    ShowCommandMessage(app, "Bad command or file name");
  }
}

}  // namespace vemko
