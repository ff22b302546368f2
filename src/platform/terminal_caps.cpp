// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal_caps.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: terminfo's header defines short macros of its own.
#include <term.h>

namespace vemko {
namespace {

// The capabilities read from an entry.
constexpr const char* kStringCaps[] = {"cup",   "hpa",   "vpa", "smcup", "rmcup", "civis", "cnorm",
                                       "cvvis", "Ss",    "Se",  "clear", "smam",  "rmam",  "RGB",
                                       "flash"};
constexpr const char* kNumberCaps[] = {"colors", "RGB"};
constexpr const char* kFlagCaps[] = {"hc", "RGB", "Tc"};

// The keys the screens react to, by their terminfo names.
struct KeyCap {
  const char* name;
  char scan;  // the PC scan code; 0: Enter
};
constexpr KeyCap kKeyCaps[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
    {"kpp", 73},   {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15},  {"kent", 0},
    {"kf1", 59},            {"kf2", 60},            {"kf3", 61},            {"kf4", 62},
    {"kf5", 63},            {"kf6", 64},            {"kf7", 65},            {"kf8", 66},
    {"kf9", 67},            {"kf10", 68},           {"kf11", static_cast<char>(133)},
    {"kf12", static_cast<char>(134)},
};

// Padding ("$<5>") is for real serial terminals; nothing here waits for it.
std::string WithoutPadding(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// A string with delays ("$<100/>", milliseconds) in its pieces: each delay
// ends a piece. A delay is kept short, as a tone of the DOS program was.
std::vector<TerminalCaps::FlashPart> Pieces(std::string_view s) {
  std::vector<TerminalCaps::FlashPart> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        int ms = 0;
        for (size_t j = i + 2; j < end && s[j] >= '0' && s[j] <= '9'; ++j) ms = std::min(ms * 10 + (s[j] - '0'), 1000);
        parts.back().pause_ms = std::min(ms, 200);
        parts.emplace_back();
        i = end;
        continue;
      }
    }
    parts.back().bytes += s[i];
  }
  if (parts.back().bytes.empty() && parts.back().pause_ms == 0) parts.pop_back();
  return parts;
}

// A parameterised string with its parameters filled in.
std::string Evaluate(const std::string& cap, int p1, int p2 = 0) {
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s ? WithoutPadding(s) : std::string();
}

std::string Cap(const TerminfoEntry& entry, std::string_view name) {
  const std::string* s = entry.String(name);
  return s ? WithoutPadding(*s) : std::string();
}

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Printable, short: TERM comes from outside.
std::string Shown(std::string_view term) {
  std::string out;
  for (char c : term.substr(0, 40)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return out;
}

ColorMode ColourOf(const TerminfoEntry& entry, const char* colorterm, const char* no_color) {
  int colors = entry.Number("colors");
  if ((no_color && *no_color) || colors < 8) return ColorMode::kMono;
  bool direct_env = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  if (direct_env || entry.Flag("RGB") || entry.Flag("Tc") || entry.Number("RGB") > 0 || entry.String("RGB") ||
      colors >= 1 << 24)
    return ColorMode::kDirect;
  return colors >= 256 ? ColorMode::k256 : ColorMode::kAnsi16;
}

void CursorCaps(const TerminfoEntry& entry, TerminalCaps* caps) {
  std::string civis = Cap(entry, "civis"), cnorm = Cap(entry, "cnorm"), cvvis = Cap(entry, "cvvis");
  // Frames show and hide the cursor often: the DECTCEM part alone where the
  // entry has one, so that nothing else of the cursor changes.
  constexpr std::string_view kHide = "\x1b[?25l", kShow = "\x1b[?25h";
  caps->hide_cursor = Contains(civis, kHide) ? std::string(kHide) : civis;
  caps->show_cursor = Contains(cnorm, kShow) ? std::string(kShow) : civis.empty() ? std::string() : cnorm;
  if (!civis.empty()) caps->cursor_at_end = cnorm.empty() ? caps->show_cursor : cnorm;
  if (const std::string* ss = entry.String("Ss")) {
    caps->block_cursor = Evaluate(*ss, 1);  // DECSCUSR 1: a blinking block
    caps->normal_cursor = entry.String("Se") ? Cap(entry, "Se") : Evaluate(*ss, 0);
  } else if (Contains(cnorm, "\x1b[?0c")) {
    // The Linux console sizes its cursor itself: 6 is the full block.
    caps->block_cursor = "\x1b[?6c";
    caps->normal_cursor = "\x1b[?0c";
  } else if (!cvvis.empty()) {
    caps->block_cursor = cvvis;
    caps->normal_cursor = cnorm;
  }
}

}  // namespace

const std::string* TerminfoEntry::String(std::string_view name) const {
  auto it = strings.find(name);
  return it == strings.end() ? nullptr : &it->second;
}

int TerminfoEntry::Number(std::string_view name) const {
  auto it = numbers.find(name);
  return it == numbers.end() ? -1 : it->second;
}

std::optional<TerminfoEntry> ReadTerminfo(const std::string& term) {
  if (term.empty()) return std::nullopt;
  TERMINAL* before = cur_term;
  int status = 0;
  // With a status out-parameter setupterm neither prints nor exits; a
  // hardcopy entry fails but is still loaded, and is read like any other.
  setupterm(term.c_str(), STDOUT_FILENO, &status);
  TERMINAL* loaded = cur_term;
  if (!loaded || loaded == before) {
    set_curterm(before);
    return std::nullopt;
  }
  TerminfoEntry entry;
  auto read_string = [&](const char* name) {
    char* s = tigetstr(name);
    if (s && s != reinterpret_cast<char*>(-1)) entry.strings[name] = s;
  };
  for (const char* name : kStringCaps) read_string(name);
  for (const auto& key : kKeyCaps) read_string(key.name);
  for (const char* name : kNumberCaps) {
    int n = tigetnum(name);
    if (n >= 0) entry.numbers[name] = n;
  }
  for (const char* name : kFlagCaps)
    if (tigetflag(name) > 0) entry.flags.insert(name);
  del_curterm(loaded);
  set_curterm(before);
  return entry;
}

TerminalCaps DefaultTerminalCaps(ColorMode mode) {
  TerminalCaps caps;
  caps.term = "xterm-256color";
  caps.colour = mode;
  caps.enter_screen = "\x1b[?1049h";
  caps.leave_screen = "\x1b[0m\x1b[?1049l";
  caps.hide_cursor = "\x1b[?25l";
  caps.show_cursor = caps.cursor_at_end = "\x1b[?25h";
  caps.block_cursor = "\x1b[1 q";
  caps.normal_cursor = "\x1b[0 q";
  caps.wrap_off = "\x1b[?7l";
  caps.wrap_on = "\x1b[?7h";
  caps.flash = {{"\x1b[?5h", 100}, {"\x1b[?5l", 0}};
  return caps;
}

TerminalCaps DeriveTerminalCaps(const char* term, const TerminfoEntry* entry, const char* colorterm,
                                const char* no_color) {
  TerminalCaps caps;
  caps.term = term ? term : "";
  if (caps.term.empty()) {
    caps.refusal = "TERM is not set";
    return caps;
  }
  if (!entry) {
    caps.refusal = "no terminfo entry for it";
    return caps;
  }
  const std::string* cup = entry->String("cup");
  if (entry->Flag("hc")) {
    caps.refusal = "it prints on paper";
  } else if (!cup) {
    caps.refusal = "no cursor addressing";
  } else if (Evaluate(*cup, 4, 9) != "\x1b[5;10H") {
    caps.refusal = "no ANSI cursor addressing";  // the frames are ANSI sequences
  }
  if (!caps.refusal.empty()) return caps;

  caps.colour = ColourOf(*entry, colorterm, no_color);
  const std::string* hpa = entry->String("hpa");
  const std::string* vpa = entry->String("vpa");
  caps.column_move = hpa && Evaluate(*hpa, 9) == "\x1b[10G";
  caps.row_move = vpa && Evaluate(*vpa, 4) == "\x1b[5d";
  if (entry->String("smcup") && entry->String("rmcup")) {
    caps.enter_screen = Cap(*entry, "smcup");
    caps.leave_screen = "\x1b[0m" + Cap(*entry, "rmcup");
  } else {
    // No alternate screen: what was drawn is cleared when the terminal is given back.
    std::string clear = Cap(*entry, "clear");
    caps.clear = "\x1b[0m" + (clear.empty() ? std::string("\x1b[H\x1b[2J") : clear);
  }
  CursorCaps(*entry, &caps);
  if (const std::string* flash = entry->String("flash")) caps.flash = Pieces(*flash);
  caps.wrap_off = entry->String("rmam") ? Cap(*entry, "rmam") : "\x1b[?7l";
  caps.wrap_on = entry->String("smam") ? Cap(*entry, "smam") : "\x1b[?7h";
  for (const auto& key : kKeyCaps) {
    const std::string* s = entry->String(key.name);
    // Only escape sequences: a key that sends a plain character is that character.
    if (!s || s->size() < 2 || (*s)[0] != '\x1b') continue;
    caps.keys.emplace_back(*s, key.scan ? std::string{'\0', key.scan} : std::string("\r"));
  }
  return caps;
}

TerminalCaps TerminalCapsFromEnvironment() {
  const char* term = std::getenv("TERM");
  std::optional<TerminfoEntry> entry;
  if (term && *term) entry = ReadTerminfo(term);
  return DeriveTerminalCaps(term, entry ? &*entry : nullptr, std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
}

std::string UnusableTerminalMessage(const TerminalCaps& caps, std::string_view program) {
  std::string who = caps.term.empty() ? "the terminal" : "the terminal \"" + Shown(caps.term) + "\"";
  return who + " cannot show the screens (" + caps.refusal + "); run " + std::string(program) +
         " in a terminal such as xterm";
}

}  // namespace vemko
