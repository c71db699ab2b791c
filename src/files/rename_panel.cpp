#include "files/rename_panel.h"

#include <optional>
#include <string>

#include "dos/dos_names.h"
#include "dos/dos_types.h"
#include "dos/file_service.h"
#include "files/file_list_screen.h"
#include "files/file_path.h"
#include "files/left_panel.h"
#include "files/listed_directory.h"
#include "frame/errors.h"
#include "term/screen.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

bool RefuseRename(Machine& m, const FrameState& frame) {
  const Pen pen = PenOf(m, frame);
  DrawMessageBox(pen);
  ShowError(m, frame, ErrorCode::CannotRenameFile);
  ClearMessageBox(pen);
  return false;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

bool RenameFile(Machine& m, const FrameState& frame, TreeState& tree, const FileEntry& entry,
                std::string_view newName) {
  // Only a name of this directory: a path in it would move the file, and the
  // tree's counts would no longer say where its archive bit is.
  if (!IsValidDosName(newName)) return RefuseRename(m, frame);
  // Renaming to the DOS name it has would give the host file that name,
  // replacing the long name an alias stands for.
  if (DosUpper(newName) == DosUpper(entry.Name.View())) return true;

  ListedDirectory directory(frame, tree);
  const std::optional<std::string> from = FilePathIn(directory.Path(), entry.Name.View());
  const std::optional<std::string> to = FilePathIn(directory.Path(), newName);
  if (!from || !to) return RefuseRename(m, frame);

  FileService& fs = m.fs;
  std::uint8_t attributes = 0;
  const bool found = fs.GetAttributes(*from, attributes);
  if (fs.IoErrorCode() != DosError::None || !found || (attributes & attr::Directory) != 0)
    return RefuseRename(m, frame);
  const bool renamed = fs.Rename(*from, *to);
  if (fs.IoErrorCode() != DosError::None || !renamed) return RefuseRename(m, frame);
  // Attributes a drive keeps in a file of its own follow the new name there.
  EndCommand(m, frame);
  return true;
}

void RenamePanel(Machine& m, const FrameState& frame, TreeState& tree, FileList& list) {
  if (list.Head == nullptr || list.Current == nullptr) return;
  const Pen pen = PenOf(m, frame);
  FileEntry& current = *list.Current;
  DrawEditPanel(pen, "          RENAME FILE          ", 7, "Rename: ");
  SetColor(pen, ColorRole::BrightText);
  pen.con.WriteGlyphs(current.Name.View());
  SetColor(pen, ColorRole::Heading);
  pen.con.GotoXY(11, 17);
  pen.con.Write("To: ");
  SetColor(pen, ColorRole::Normal);

  // Ctrl-R brings back the old name.
  std::string field(kEditFieldLength, ' ');
  if (EditLine(m, pen.crtColor, field, 15, 17, ColorRole::BarText, InsertIndicator::Legend,
               current.Name.View()) == EditEnd::Return) {
    const std::string newName = TrimRight(field);
    if (RenameFile(m, frame, tree, current, newName) && DosUpper(newName) != current.Name.View()) {
      current.Name.Assign(DosUpper(newName));
      current.HostName = 0;  // the typed name, an 8.3 name, is the host's now
    }
  }
  RedrawListColumns(pen);
  DrawRows(pen, list);
  CloseLeftPanel(pen);
}

}  // namespace gp
