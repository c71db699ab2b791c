#include "menu/main_menu.h"

#include <string_view>

#include "help/help_terminal.h"
#include "help/help_topic_menu.h"
#include "menu/archive_clear.h"
#include "menu/gds_editor.h"
#include "menu/installation_screen.h"
#include "menu/raw_key.h"
#include "menu/space_on_drive.h"
#include "platform/screen.h"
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

}  // namespace

void MainMenu(DirectoryParts p, DirNode& root) {
  SetCursor(p.m.con, false);
  DrawMenu(p.pen());
  // After a completed clear its summary stays on row 25 until the next key.
  bool summaryShown = false;
  for (;;) {
    if (!summaryShown) ShowEscToExit(p.pen(), 25);
    // Not case-converted, the extended flag dropped: the Up arrow is "H"
    // and F10 is "D".
    const std::uint8_t code = ReadRawCode(p.m);
    ShowEscToExit(p.pen(), 25);
    summaryShown = false;
    switch (code) {
      case '1':
        EditGlobalDeleteSpec(p.m, p.frame);
        DrawMenu(p.pen());
        break;
      case '2':
        summaryShown = ClearArchiveEverywhere(p, root);
        // Only a message of the clear's end (its attributes could not be
        // written back) covers the items; the summary stays.
        DrawItems(p.pen());
        break;
      case '3':
        SpaceOnDrive(p.m, p.frame);
        ClearRows(p.pen(), 9, 19);
        DrawItems(p.pen());
        break;
      case '4':
        InstallationScreen(p.m, p.frame);
        DrawMenu(p.pen());
        break;
      case 'H':
      case 'h': {
        HelpTerminal term(p.m, p.frame.settings.CrtColor);
        HelpTopicMenu(term);
        DrawMenu(p.pen());
        // Help gives the cursor back shown; the menu keeps it hidden.
        SetCursor(p.m.con, false);
        break;
      }
      case key::Esc:
      case key::F10:
        SetCursor(p.m.con, true);
        return;
      default:
        break;
    }
  }
}

}  // namespace gp
