// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help.h"

#include "cli/commands.h"

namespace vemko {
namespace {

// Puts together the one long help text of the program from fixed blocks and from the table of
// commands. VemkoHelp joins them in reading order: the shared usage lines, the part on the
// screens, a list made from Subcommands(), then keys, environment, files and exit statuses. Only
// the command list follows the code by itself; the rest is literal text that has to be changed by
// hand along with the behaviour it describes. The blocks also share the job of spacing, as some
// bring their own blank line and others rely on the function for it.
constexpr char kScreens[] =
    "Without a command, vemko opens its screens on the database in the current\n"
    "directory, or in DIR. It needs a terminal of at least 80x24.\n"
    "\n"
    "Options:\n"
    "  --data DIR   work with the database in DIR (default: the current directory)\n"
    "  --help       show this help\n"
    "  --version    show the version\n";

// Opens with an empty line because it follows the last command's summary directly. Nothing here is
// computed: a new key, environment variable, database file or exit status shows up only when it is
// added to this text. Descriptions are aligned with spaces, so a continued line needs the same
// indent as the one above it.
constexpr char kRest[] =
    "\n"
    "Keys:\n"
    "  menu bar     Alt+E, Alt+U, Alt+I, Alt+D open the menus, Space the system item;\n"
    "               Left and Right move between them, Up and Down in a menu, Enter\n"
    "               chooses, Esc goes back; Alt+X ends the program\n"
    "  lists        Up, Down move, PgUp, PgDn a window, Home, End to the first and\n"
    "               the last; the first letters of a name, typed within a second,\n"
    "               go to it; Enter chooses; Esc or Tab goes back\n"
    "  test grid    + positive, - negative, * variable, Space clears; Up, Down, PgUp,\n"
    "               PgDn, Home, End and a test's first letters move, as in the lists;\n"
    "               Enter identifies; Tab goes to the candidates; F1 loads a\n"
    "               protocol; F2 sets the threshold; F3 the analysis; Esc leaves (and\n"
    "               offers to save)\n"
    "  candidates   F1 report, Del remove, Enter encyclopedia, F3 analysis, Tab grid;\n"
    "               Up, Down, PgUp, PgDn, Home, End move; a ~ after the percentage\n"
    "               marks a line that rests on fewer than half of the tests entered\n"
    "  analysis     (F3) P prints the identification record, S saves it to N.REC\n"
    "               (saving the sample as protocol N first); any other key goes back\n"
    "               the answer (species, species group, genus, either of two, or\n"
    "               not identified; see vemko identify --help), its score and band\n"
    "               also stand on row 24 after each ranking (\"Second opinion (F3):\n"
    "               ...\")\n"
    "  fields       letters type (Alt+C, G, I, O, S, U the Turkish ones); Backspace\n"
    "               or Left erases, Right adds a blank; Enter accepts, Esc gives up\n"
    "  viewer       Up, Down, PgUp, PgDn, Home, End move; P prints the file; Esc or q\n"
    "               leaves\n"
    "\n"
    "Environment:\n"
    "  VEMKO_SOUND   unset: the sound card, or silence when none opens; off: silence;\n"
    "                wav:PATH: every cue into a WAV file; where nothing sounds, a\n"
    "                refusal or an error flashes the screen instead\n"
    "  VEMKO_VIEWER  the viewer for texts and reports (default: okuma); the file is\n"
    "                its last argument, a UTF-8 copy unless the viewer is okuma\n"
    "  VEMKO_EDITOR  the editor for encyclopedia texts, given a UTF-8 copy\n"
    "  VISUAL        the editor when VEMKO_EDITOR is not set\n"
    "  EDITOR        the editor when neither is set (then editor, then vi)\n"
    "  VEMKO_PRINT   the print command (default: lp) of the About screen, the\n"
    "                analysis's P and the viewer's P; the file, in UTF-8, is its last\n"
    "                argument. \"No printer is set up\": set VEMKO_PRINT, or make a\n"
    "                CUPS queue the default with lpadmin -d QUEUE\n"
    "  VEMKO_LOG     a file for the messages of libraries while the screens are up\n"
    "                (default: none)\n"
    "  TERM          the terminal, as terminfo knows it\n"
    "  COLORTERM     truecolor or 24bit: the exact colours\n"
    "  NO_COLOR      set and not empty: no colours, highlights in reverse video,\n"
    "                bold and underline (also on a terminal without colours)\n"
    "  SOURCE_DATE_EPOCH  seconds since 1970: the time of identification records\n"
    "                and of HL7 and FHIR messages, in place of now\n"
    "\n"
    "Database files (code page 857, CR LF lines; names in any letter case):\n"
    "  index         the number and name of every bacterium\n"
    "  bak.bak       every bacterium's percentages of positive reactions\n"
    "  ident         the catalogue of tests\n"
    "  sinir         the similarity threshold (made with 80 when missing)\n"
    "  N.bak         the encyclopedia text of bacterium N\n"
    "  N.HST         a sample profile saved as protocol N\n"
    "  kilavuz.dat   the manual, printed from the About screen\n"
    "  journal.txt   one UTF-8 line for every change made to the database, and for\n"
    "                every identification record printed or saved\n"
    "  codes.csv     the lab's organism codes (UTF-8 CSV, optional: record, name,\n"
    "                system, code, display), sent by identify --format hl7|fhir\n"
    "  lab.txt       the lab's name and address (UTF-8, optional): the first three\n"
    "                lines head every identification record\n"
    "  N.REC         the identification records of protocol N (UTF-8), newest last,\n"
    "                a form feed between two; never overwritten\n"
    "  .vemko.lock   held while a Vemko works on the folder: a second one is refused\n"
    "\n"
    "Exit status:\n"
    "  0   done (the screens ended with Alt+X or End program)\n"
    "  1   some input was refused, or the program failed\n"
    "  2   a usage error (one line, then \"Try 'vemko COMMAND --help'.\"), no\n"
    "      database, a database that cannot be read, or an output that cannot\n"
    "      be written (a full disk)\n";

}  // namespace

// Builds the text anew on each call and returns it without printing, which leaves the choice of
// standard output or standard error to the caller.
std::string VemkoHelp() {
  std::string text = kVemkoUsage;
  // kVemkoUsage already ends its last line, so this break makes the blank line before kScreens,
  // which has none of its own at the start.
  text += "\n";
  text += kScreens;
  // The break at the front does the same for the heading: kScreens ends with a line break, and a
  // second one leaves an empty line.
  text += "\nCommands (each takes --help):\n";
  // Commands appear in the order in which Subcommands() gives them, and a command added there is
  // listed without a change here.
  for (const auto& c : Subcommands()) {
    // Starting from a std::string lets + join the parts even where a name is a plain C string,
    // since two pointers cannot be added.
    std::string head = std::string("  ") + c.name + " " + c.arguments;
    // Each command takes two lines, the summary indented deeper than the name: a command named
    // export with the arguments [--data DIR] would give "  export [--data DIR]" and, below it, six
    // blanks and its summary. The summary gets no wrapping here, so its length decides the width
    // of the line.
    text += head + "\n      " + c.summary + "\n";
  }
  text += kRest;
  return text;
}

}  // namespace vemko
