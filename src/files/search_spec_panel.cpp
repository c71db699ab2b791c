#include "files/search_spec_panel.h"

#include <optional>

#include "files/directory_commands.h"
#include "files/file_list_load.h"
#include "files/file_list_screen.h"
#include "platform/screen.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

void SearchSpecPanel(DirectoryParts p, FileList& list) {
  const Pen pen = p.pen();
  DrawInputBox(pen, 15);
  SetColor(pen, ColorRole::BarText);
  pen.con.GotoXY(1, 14);
  pen.con.Write("     SEARCH SPECIFICATION      ");
  SetColor(pen, ColorRole::Heading);
  pen.con.GotoXY(3, 16);
  pen.con.Write("Enter Search Specification:");
  SetCursor(pen.con, true);
  SetColor(pen, ColorRole::Normal);

  // No restore text: Ctrl-R does nothing here.
  if (EditLine(p.m, pen.crtColor, p.dir.SearchSpec, 8, 17, ColorRole::BarText, 2, std::nullopt) != key::Esc) {
    // The reload always filters; outside CHANGE ATTRIBUTE, ALL is the
    // opposite of ArchiveFilesOnly, so this is an ordinary load.
    FreeFileList(list);
    ResetTotals(list);
    ResetListFlags(list);
    LoadFileList(p.m, p.frame, p.dir, list, p.frame.CurrentPath, true);
    HomeCursor(list);
    DrawFileCounts(pen, list);
    DrawRows(pen, list);
  }
  SetColor(pen, ColorRole::Normal);
  ClearLeftPanel(pen.con);
  SetCursor(pen.con, false);
}

}  // namespace gp
