#include "files/search_pattern_panel.h"

#include <optional>

#include "files/directory_key_table.h"
#include "files/file_list_screen.h"
#include "files/left_panel.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

void SearchSpecPanel(Machine& m, const FrameState& frame, DirectoryState& dir, FileList& list) {
  const Pen pen = PenOf(m, frame);
  DrawEditPanel(pen, "     SEARCH SPECIFICATION      ", 3, "Enter Search Specification:");
  SetColor(pen, ColorRole::Normal);

  // No restore text: Ctrl-R does nothing here.
  if (EditLine(m, pen.crtColor, dir.SearchSpec, 8, 17, ColorRole::BarText, InsertIndicator::Legend,
               std::nullopt) != EditEnd::Esc) {
    // The reload always filters; outside CHANGE ATTRIBUTE, ALL is the
    // opposite of ArchiveFilesOnly, so this is an ordinary load.
    ResetListFlags(list);
    ReloadFileList(m, frame, dir, list, true);
    DrawFileCounts(pen, list);
    DrawRows(pen, list);
  }
  CloseLeftPanel(pen);
}

}  // namespace gp
