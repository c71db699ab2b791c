#include "menu/main_menu.h"

#include <string_view>

#include "help/help_terminal.h"
#include "help/help_topic_menu.h"
#include "menu/archive_clear.h"
#include "menu/gds_editor.h"
#include "menu/installation_screen.h"
#include "menu/raw_key.h"
#include "menu/space_on_drive.h"
#include "menu/whole_tree_backup.h"
#include "term/screen.h"
#include "ui/key_table.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"

namespace gp {

namespace {

struct MenuItem {
  char key;
  int row;  // the key character stands in column 15
  std::string_view text;
};

constexpr int kItemColumn = 15;

constexpr MenuItem kItems[] = {
    {'1', 9, " = Enter Global Delete Specification"},
    {'2', 11, " = Clear Archive Bit - All Files in All Directories"},
    {'3', 13, " = Check Space on Drive"},
    {'4', 15, " = Install"},
    {'H', 17, " = Help"},
    {'5', 19, " = Back Up All Changed Files - Whole Tree"},
};

void DrawItems(Pen pen) {
  for (const MenuItem& item : kItems) {
    pen.con.GotoXY(kItemColumn, item.row);
    SetColor(pen, ColorRole::MenuKey);
    pen.con.Write(item.key);
    SetColor(pen, ColorRole::MenuText);
    pen.con.Write(item.text);
  }
}

void DrawMenu(Pen pen) {
  ShowTitleBar(pen, "M  A  I  N     M  E  N  U");
  DrawItems(pen);
}

// What the menu's actions work on, and what they leave for the loop.
struct MenuRun {
  Machine& m;
  FrameState& frame;
  TreeState& tree;
  DirNode& root;
  bool summaryShown = false;  // the clear's summary stays on row 25
  bool cleared = false;
  bool leaving = false;

  Pen pen() const { return PenOf(m, frame); }
};

void EditPatterns(MenuRun& run) {
  EditGlobalDeleteSpec(run.m, run.frame);
  DrawMenu(run.pen());
}

void ClearArchive(MenuRun& run) {
  run.summaryShown = ClearArchiveEverywhere(run.m, run.frame, run.tree, run.root);
  run.cleared = run.cleared || run.summaryShown;
  // Only a message of the clear's end (its attributes could not be written
  // back) covers the items; the summary stays.
  DrawItems(run.pen());
}

void CheckSpace(MenuRun& run) {
  SpaceOnDrive(run.m, run.frame);
  ClearRows(run.pen(), 9, 19);
  DrawItems(run.pen());
}

void Install(MenuRun& run) {
  InstallationScreen(run.m, run.frame);
  DrawMenu(run.pen());
}

void Help(MenuRun& run) {
  HelpTerminal term(run.m, run.frame.settings.CrtColor);
  HelpTopicMenu(term);
  DrawMenu(run.pen());
  // Help gives the cursor back shown; the menu keeps it hidden.
  SetCursor(run.m.con, false);
}

void BackUpWholeTree(MenuRun& run) {
  BackUpWholeTreeItem(run.m, run.frame, run.tree, run.root);
  DrawMenu(run.pen());
}

void Leave(MenuRun& run) { run.leaving = true; }

struct MenuKey {
  KeyCodes keys;
  void (*run)(MenuRun&);
};

// By the raw code: the Up arrow is "H" and F10 is "D".
constexpr MenuKey kMenuKeys[] = {
    {{'1'}, EditPatterns}, {{'2'}, ClearArchive},    {{'3'}, CheckSpace},           {{'4'}, Install},
    {{'H', 'h'}, Help},    {{'5'}, BackUpWholeTree}, {{key::Esc, key::F10}, Leave},
};

}  // namespace

bool MainMenu(Machine& m, FrameState& frame, TreeState& tree, DirNode& root) {
  SetCursor(m.con, false);
  MenuRun run{m, frame, tree, root};
  DrawMenu(run.pen());
  while (!run.leaving) {
    if (!run.summaryShown) ShowEscToExit(run.pen(), 25);
    // Not case-converted, the extended flag dropped.
    const PcKey read{ReadRawCode(m), false};
    ShowEscToExit(run.pen(), 25);
    run.summaryShown = false;
    if (const MenuKey* row = FindKey(kMenuKeys, read)) row->run(run);
  }
  SetCursor(m.con, true);
  return run.cleared;
}

}  // namespace gp
