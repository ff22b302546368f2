// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "cli/output.h"
#include "system/codepage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vemko::cli {

// Sorts a subcommand's command line into flags, options with values and plain arguments, and words
// usage errors. ParseOptions stops at the first argument it cannot place and leaves the reason in
// Options::error, so callers must look there before they use the rest.
Options ParseOptions(int argc, char** argv, const OptionNames& known) {
  Options out;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (options_end || arg == "-" || arg.rfind("--", 0) != 0) {
      out.arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    std::string name = arg, value;
    size_t eq = arg.find('=');
    bool inline_value = eq != std::string::npos;
    if (inline_value) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (known.with_value.count(name)) {
      // The next argument is taken whatever it looks like: with "--data --strict", --data gets the
      // value "--strict".
      if (!inline_value) {
        if (i + 1 >= argc) {
          out.error = name + " needs a value";
          return out;
        }
        value = argv[++i];
      }
      out.values[name] = value;
    } else if ((known.flags.count(name) || name == "--help") && !inline_value) {
      out.flags.insert(name);
    } else {
      out.error = "unknown option " + QuotedText(arg);
      return out;
    }
  }
  return out;
}

bool ParseCount(const std::string& text, long min, long max, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text.c_str(), &end, 10);
  // An overflow shows in errno, and trailing text such as the "x" of "12x" in *end. *out is
  // written only after every test has passed.
  if (errno != 0 || *end != '\0' || n < min || n > max) return false;
  *out = n;
  return true;
}

int UsageError(const std::string& command, const std::string& message) {
  TellLine("vemko " + command + ": " + message);
  std::fputs(TryHelpLine(command).c_str(), stderr);
  return kUsage;
}

std::string TryHelpLine(const std::string& command) {
  return "Try 'vemko " + (command.empty() ? std::string() : command + " ") + "--help'.\n";
}

}  // namespace vemko::cli
