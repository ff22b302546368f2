// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menu_bar.h"

#include <string>

#include "console/menu_select.h"
#include "database/database.h"
#include "identify/identification.h"
#include "shell/about.h"
#include "upkeep/add_bacterium.h"
#include "upkeep/change_bacterium.h"
#include "upkeep/encyclopedia.h"

namespace vemko {
namespace {

// Paints the 25-row desktop with its title bar and runs the menus as a small state machine. Each
// handler waits for keys and returns the Place to go to next, and RunStartup calls the handler for
// that place, so the handlers don't call one another. App::BarPosition is the state they share: a
// handler that moves sideways stores the new position before it returns, and BarLoop counts on
// from there. A pull-down is drawn on entry and has to be removed before a neighbour opens, or
// both would stay on the screen.
constexpr char kSystemGlyph[] = "\xF0";  // "≡"

// Where the bar loop goes next. Bar positions 0-4 open these; 5 is the
// empty position.
enum class Place { kBar, kSystem, kEncyclopedia, kUtility, kIdentification, kExit };

// Place, size and colour of one pull-down, with its item texts. Each text is two characters longer
// than `width`: " Read     " has 10 for a width of 8. Only the first `count` entries of `items`
// are read, so the rest may be null.
struct PullDown {
  int row, column, width, height, colour;
  const char* items[2];
  int count;
};

constexpr PullDown kEncyclopediaMenu = {2, 6, 8, 2, 5, {" Read     ", " Edit     "}, 2};
constexpr PullDown kUtilityMenu = {2, 27, 15, 2, 12, {" Add new one     ", " Change old one  "}, 2};
constexpr PullDown kIdentificationMenu = {2, 41, 8, 1, 9, {" Bacteria ", nullptr}, 1};
constexpr PullDown kExitMenu = {2, 60, 10, 1, 4, {" End program", nullptr}, 1};

// Sets the whole screen state anew (rows, scroll area, colours, text), so it can be called
// whatever screen was up before.
void PaintDesktop(Console& con) {
  if (con.screen().rows() != 25) con.SetScreenRows(25);
  con.SetScrollArea(1, 24);
  con.SetColor(1, 7);
  con.ClearScreen();
  const std::string pattern(80, '\xB0');
  // 25 prints of 80 characters cover all 2000 cells. The last one ends at the edge of row 25, so
  // the cursor has to be moved before anything else is printed.
  for (int i = 0; i < 25; ++i) con.PrintText(pattern);
  con.Locate(1, 1, CursorState::kHidden);
  con.PrintText(std::string(80, ' '), true);

  struct Title {
    int column;
    const char* text;
    int colour;
  };
  // Colour 4 marks the highlighted letters, 0 the rest of each word. The columns go with the
  // pull-downs, which start one column to the left: title 7 with menu 6, 28 with 27, 42 with 41,
  // 61 with 60. Move both together.
  static constexpr Title kTitles[] = {
      {2, kSystemGlyph, 4}, {7, "E", 4},  {8, "ncyclopedia   ", 0}, {28, "U", 4},
      {29, "tility", 0},    {42, "I", 4}, {43, "dentification", 0}, {61, "e", 0},
      {62, "X", 4},         {63, "it to DOS", 0},
  };
  for (const auto& t : kTitles) {
    con.Locate(1, t.column);
    con.SetColor(t.colour, 7);
    con.PrintText(t.text);
  }
}

// The start-up's line for the user, on the bottom row until a screen
// draws over it, in the colours and with the cursor as they were: a cursor
// left past the end of row 25 would scroll the screen at the next print.
void PrintNotice(Console& con, std::string line) {
  const int row = con.raw_row(), column = con.CurrentColumn();
  const int fg = con.foreground(), bg = con.background();
  // Exactly 80 characters: a longer line is cut so that it can't run past the row, a shorter one
  // is padded so that it covers the pattern and any notice printed before.
  line.resize(80, ' ');
  con.Locate(25, 1, CursorState::kHidden);
  con.SetColor(4, 7);
  con.PrintText(line);
  con.SetColor(fg, bg);
  con.Locate(row, column);
}

// What the start-up has to tell (what it finished of an earlier run). The
// first start then counts the bacteria without a profile, after its first
// frame, so that a big database does not hold the menu bar back; their
// line takes the place of a line of less weight.
void ShowNotice(App& app) {
  Persistent& persistent = app.machine.persistent;
  if (!persistent.notice.empty()) PrintNotice(app.con, std::move(persistent.notice));
  // A moved-from string may hold anything, so it is emptied explicitly. Persistent outlives the
  // App that a restart replaces, and text left here would be shown again.
  persistent.notice.clear();
  if (!persistent.count_without_profile) return;
  persistent.count_without_profile = false;
  app.con.Flush();
  if (std::string line = WithoutProfileNotice(); !line.empty()) PrintNotice(app.con, std::move(line));
}

// Redraws the glyph alone: 7 on 4 while the item is active, 4 on 7 as part of the bar.
void DrawSystemItem(Console& con, int fg, int bg) {
  con.Locate(1, 2);
  con.SetColor(fg, bg);
  con.PrintText(kSystemGlyph);
}

// Draws the pull-down, runs its menu and returns the result code.
int OpenPullDown(App& app, const PullDown& menu) {
  app.con.DrawWindow(menu.row, menu.column, menu.width, menu.height, menu.colour, 1);
  // The name table counts from 1, so items[0] goes to names[1] and the result 1 means the first
  // item.
  for (int i = 0; i < menu.count; ++i) app.table.names[i + 1] = menu.items[i];
  int count = menu.count;
  // `count` goes in as the number of items and comes back as the result: an item's number, 2001
  // for a move left, 2000 for a move right, or another code for leaving the menu. It is a copy
  // because the menu itself is constant.
  MenuSelect(app.con, app.table.names, menu.row, menu.column, count);
  return count;
}

void RemovePullDown(App& app, const PullDown& menu) {
  app.con.DrawWindow(menu.row, menu.column, menu.width, menu.height, menu.colour, 0);
}

// Turns a bar position into its place. BarLoop keeps the position within 0 to 5, so the default
// case stands for the empty position 5, which sounds the signal and opens nothing.
Place PlaceAt(App& app, int position) {
  switch (position) {
    case 0: return Place::kSystem;
    case 1: return Place::kEncyclopedia;
    case 2: return Place::kUtility;
    case 3: return Place::kIdentification;
    case 4: return Place::kExit;
    default:
      app.con.ErrorSignal();
      return Place::kBar;
  }
}

Place BarLoop(App& app) {
  for (;;) {
    std::string key = app.con.WaitKey();
    if (key == " ") return Place::kSystem;
    // Extended keys arrive as a NUL and a code. Other keys are ignored here, the blank having been
    // handled above.
    if (key.size() != 2 || key[0] != '\0') continue;
    switch (key[1]) {
      case keys::kAltE: return Place::kEncyclopedia;
      case keys::kAltU: return Place::kUtility;
      case keys::kAltI: return Place::kIdentification;
      case keys::kAltD: return Place::kExit;
      case keys::kAltH:
        app.con.ErrorSignal();
        break;
      case keys::kLeft:
        // The six positions form a ring. From 0, Left gives 5, which only signals and stays in
        // this loop; a second Left gives 4 and opens the exit menu. The Alt keys leave BarPosition
        // alone, since a pull-down stores a fixed number, not a step, when it moves on.
        app.BarPosition = app.BarPosition <= 0 ? 5 : app.BarPosition - 1;
        if (Place p = PlaceAt(app, app.BarPosition); p != Place::kBar) return p;
        break;
      case keys::kRight:
        app.BarPosition = app.BarPosition >= 5 ? 0 : app.BarPosition + 1;
        if (Place p = PlaceAt(app, app.BarPosition); p != Place::kBar) return p;
        break;
      case keys::kAltX:
        ExitToDos(app);
      default:
        break;
    }
  }
}

// Keeps the glyph highlighted while it waits, ignoring keys without a meaning here. Esc, Left and
// Right restore the bar colours before they return, or the item would still look active beside
// another menu.
Place SystemItem(App& app) {
  Console& con = app.con;
  DrawSystemItem(con, 7, 4);
  for (;;) {
    std::string key = con.WaitKey();
    if (key == "\x1b") {
      DrawSystemItem(con, 4, 7);
      app.BarPosition = 4;
      return Place::kExit;
    }
    if (key == "\r" || keys::IsExtended(key, keys::kDown)) {
      con.PlayTone(400, 1);
      ShowAbout(app);
      RestartProgram();
    }
    if (keys::IsExtended(key, keys::kLeft)) {
      DrawSystemItem(con, 4, 7);
      app.BarPosition = 5;
      con.ErrorSignal();
      return Place::kBar;
    }
    if (keys::IsExtended(key, keys::kRight)) {
      DrawSystemItem(con, 4, 7);
      app.BarPosition = 1;
      return Place::kEncyclopedia;
    }
  }
}

// A move to a neighbour (or to eXit on Esc): remove the pull-down, set the
// bar position, go there.
Place MoveFrom(App& app, const PullDown& menu, int position, Place to) {
  RemovePullDown(app, menu);
  app.BarPosition = position;
  return to;
}

Place EncyclopediaPullDown(App& app) {
  switch (int result = OpenPullDown(app, kEncyclopediaMenu)) {
    case 1:
    case 2:
      // Item 1, Read, sets mode 1 and item 2, Edit, sets mode 0. The mode must be set before
      // RunEncyclopedia is called. Returning the same place afterwards opens this pull-down again.
      app.EncyclopediaMode = result == 1 ? 1 : 0;
      RunEncyclopedia(app);
      app.BarPosition = 1;
      return Place::kEncyclopedia;
    case 2001: return MoveFrom(app, kEncyclopediaMenu, 0, Place::kSystem);
    case 2000: return MoveFrom(app, kEncyclopediaMenu, 2, Place::kUtility);
    default: return MoveFrom(app, kEncyclopediaMenu, 4, Place::kExit);
  }
}

Place UtilityPullDown(App& app) {
  switch (OpenPullDown(app, kUtilityMenu)) {
    case 1:
      AddBacterium(app);
      app.BarPosition = 2;
      return Place::kUtility;
    case 2: ChangeBacterium(app);
    case 2001: return MoveFrom(app, kUtilityMenu, 1, Place::kEncyclopedia);
    case 2000: return MoveFrom(app, kUtilityMenu, 3, Place::kIdentification);
    default: return MoveFrom(app, kUtilityMenu, 4, Place::kExit);
  }
}

Place IdentificationPullDown(App& app) {
  switch (OpenPullDown(app, kIdentificationMenu)) {
    case 1: RunIdentification(app);
    case 2001: return MoveFrom(app, kIdentificationMenu, 2, Place::kUtility);
    // The exit menu is both the right-hand neighbour and the place Esc leads to, so 2000 needs no
    // case of its own here.
    default: return MoveFrom(app, kIdentificationMenu, 4, Place::kExit);
  }
}

Place ExitPullDown(App& app) {
  switch (OpenPullDown(app, kExitMenu)) {
    case 1:
      RemovePullDown(app, kExitMenu);
      ExitToDos(app);
    case 2001: return MoveFrom(app, kExitMenu, 3, Place::kIdentification);
    case 2000:
      // Right of the exit menu lies the empty position, so the returned place isn't needed. From
      // 5, the next Right in BarLoop opens the system item and Left comes back to this menu.
      MoveFrom(app, kExitMenu, 5, Place::kBar);
      app.con.ErrorSignal();
      return Place::kBar;
    default:
      // Esc has nowhere further to go: the menu is removed and, by returning its own place, drawn
      // afresh.
      RemovePullDown(app, kExitMenu);
      return Place::kExit;
  }
}

}  // namespace

void RunStartup(App& app) {
  // The desktop comes first because it fills row 25 too and would wipe out the notice.
  PaintDesktop(app.con);
  ShowNotice(app);
  app.BarPosition = 0;
  Place place = Place::kBar;
  // No case leaves this loop, so the only way out is an exception, which passes through the
  // handlers up to the caller.
  for (;;) {
    switch (place) {
      case Place::kBar: place = BarLoop(app); break;
      case Place::kSystem: place = SystemItem(app); break;
      case Place::kEncyclopedia: place = EncyclopediaPullDown(app); break;
      case Place::kUtility: place = UtilityPullDown(app); break;
      case Place::kIdentification: place = IdentificationPullDown(app); break;
      case Place::kExit: place = ExitPullDown(app); break;
    }
  }
}

}  // namespace vemko
