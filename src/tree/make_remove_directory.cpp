#include "tree/make_remove_directory.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "tree/cursor_path.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "tree/tree_state.h"
#include "ui/colors.h"
#include "ui/host_names.h"
#include "ui/keyboard.h"
#include "ui/machine.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

// ShowError hides the cursor while its message waits for a key.
void Refuse(Machine& m, const FrameState& frame, ErrorCode code) {
  ShowError(m, frame, code);
  SetCursor(m.con, true);
}

// The node of the parent's child at `dir` (the parent's Path and the child's
// full name), and the link that points to it; null when the tree has no such
// child. Known by its Path: the Name is cut to 8 characters, which ABCDEFGH
// and ABCDEFGH.1 share. A child the scan never reached keeps its path
// without the backslash.
DirNode** ChildLink(DirNode* parent, const std::string& dir) {
  for (DirNode** link = &parent->FirstChild; *link != nullptr; link = &(*link)->NextSibling) {
    const std::string& path = (*link)->Path;
    if (path == dir || (path.size() == dir.size() + 1 && path.starts_with(dir) && path.back() == '\\'))
      return link;
  }
  return nullptr;
}

struct DirectoryContents {
  std::vector<DirEntry> files;
  bool hasSubdirectory = false;
};

// Every entry of a directory but "." and "..", hidden and system ones
// included. Taken whole before anything is erased.
DirectoryContents ContentsOf(FileService& fs, const std::string& dir) {
  DirectoryContents contents;
  // A directory that cannot be listed lists nothing: its removal has failed
  // already and is refused for it.
  quiet::ForEachEntry(fs, dir + "\\*.*", attr::AllEntries, [&](const DirEntry& entry) {
    if (entry.attr & attr::Directory) {
      if (entry.name != "." && entry.name != "..") contents.hasSubdirectory = true;
    } else {
      contents.files.push_back(entry);
    }
  });
  return contents;
}

// Restores the default drive and its current directory. Its failure (the
// directory removed behind the program's back) is not worth ending for, and
// is cleared with it.
void ChangeBack(FileService& fs, const std::string& remembered) {
  (void)quiet::ChangeDir(fs, remembered);
}

// Rows 24 and 25: "... contains File(s)." and the question; true for Y.
// An alias is followed by the host name it stands for, in brackets and cut
// to the row, so that the user knows whose files go; a path that leaves no
// room for a few of its characters gets none.
bool AskToErase(Machine& m, FrameState& frame, const std::string& dir, std::string_view hostName) {
  constexpr std::string_view kContains = " contains File(s). ";
  constexpr std::size_t kFewest = 4;
  ClearRows(PenOf(m, frame), 24, 25);
  m.con.GotoXY(2, 24);
  m.con.Write("Directory ");
  m.con.WriteGlyphs(dir);
  const int used = m.con.WhereX() - 1 + static_cast<int>(kContains.size()) + 3;  // " (" and ")"
  // The row's last column stays blank, as after a short path.
  if (!hostName.empty() && used < Screen::kCols - 1) {
    const auto room = static_cast<std::size_t>(Screen::kCols - 1 - used);
    if (room >= kFewest) {
      m.con.Write(" (");
      m.con.WriteGlyphs(HostNameCells(hostName, room));
      m.con.Write(")");
    }
  }
  m.con.Write(kContains);
  m.con.ClrEol();
  m.con.GotoXY(1, 25);
  m.con.Write(" Do you want to erase? [Y/N] ");
  for (;;) {
    PcKey k = ReadKeyCode(m);
    if (k.extended) continue;
    // ReadKeyCode has lower-cased the letters.
    if (k.code == 'y' || k.code == 'n') {
      bool yes = k.code == 'y';
      m.con.Write(yes ? 'Y' : 'N');
      return yes;
    }
  }
}

// Deletes the files of dir, clearing read-only first. A file that resists
// is not reported here (its failures are cleared): the removal that follows
// fails instead.
void EraseFiles(FileService& fs, const std::string& dir, const std::vector<DirEntry>& files) {
  for (const DirEntry& file : files) {
    std::string path = dir + "\\" + file.name;
    if (file.attr & attr::ReadOnly) {
      (void)quiet::SetAttributes(fs, path, static_cast<std::uint8_t>(file.attr & ~attr::ReadOnly));
    }
    (void)quiet::Delete(fs, path);
  }
}

void RunDirectoryCommand(Machine& m, FrameState& frame, TreeState& tree, bool create) {
  const Pen pen = PenOf(m, frame);
  ShowPrompt(pen, create ? prompt::CreateDir : prompt::RemoveDir);
  std::string field(kEditFieldLength, ' ');
  bool changed = false;
  if (EditLine(m, frame.settings.CrtColor, field, 34, 16, ColorRole::BrightText,
               InsertIndicator::MessageBox, std::nullopt) == EditEnd::Return) {
    DirNode* parent = NodeUnderCursor(tree);
    if (parent != nullptr) {
      changed = create ? CreateDirectory(m, frame, tree, parent, field)
                       : RemoveDirectory(m, frame, tree, parent, field);
    }
  }
  EndCommand(m, frame);
  if (changed) {
    LayoutTree(m, frame, tree, tree.View.Root);
    // Equal to the count kept by the operation whenever the tree matched the
    // disk; a subtree that vanished behind the program's back with its
    // removed parent is counted correctly only by the layout.
    tree.View.RowCount = tree.ActiveSlot().RowCount;
    ClearRows(pen, 4, 22);
  } else {
    ClearMessageBox(pen);
  }
  // DrawTree shows the cursor again.
  DrawTree(pen, tree.ActiveSlot().Grid, tree.Cursor);
  m.con.GotoXY(tree.CursorTarget.Column, tree.CursorTarget.Row);
}

}  // namespace

std::string DirectoryNameFromField(std::string_view field) {
  std::string name(field.substr(0, kMaxNameLength));
  std::size_t blank = name.find(' ');
  if (blank != std::string::npos) name.resize(blank);
  name = DosUpper(name);
  if (name.size() > 1 && name.back() == '.' && name != "..") name.pop_back();
  return name;
}

bool CreateDirectory(Machine& m, FrameState& frame, TreeState& tree, DirNode* parent,
                     std::string_view field) {
  std::string name = DirectoryNameFromField(field);
  // The name must be one directory entry inside the parent: no separator,
  // no "..", no wildcard can reach past it.
  if (!IsValidDosName(name)) {
    Refuse(m, frame, ErrorCode::CannotCreateDirectory);
    return false;
  }
  // The node is had before the disk is changed, so that a tree that cannot
  // grow leaves the disk as it was.
  DirNode* node = nullptr;
  try {
    node = NewDirNode(tree.ActiveSlot().Nodes, name, parent->Path);
    node->Path += '\\';
  } catch (const std::bad_alloc&) {
    Refuse(m, frame, ErrorCode::TreeSizeReached);
    return false;
  }
  bool made = quiet::MakeDir(m.fs, parent->Path + name);  // every reason gets the same message
  if (!made) {
    // The node stays unlinked in the slot's nodes until the next scan.
    Refuse(m, frame, ErrorCode::CannotCreateDirectory);
    return false;
  }
  // An only child shares its parent's row.
  const bool newRow = parent->FirstChild != nullptr;
  InsertChild(parent, node);
  if (newRow) ++tree.View.RowCount;
  return true;
}

bool RemoveDirectory(Machine& m, FrameState& frame, TreeState& tree, DirNode* parent,
                     std::string_view field) {
  std::string name = DirectoryNameFromField(field);
  if (!IsValidDosName(name)) {
    Refuse(m, frame, ErrorCode::NotFound);
    return false;
  }
  std::string remembered;
  bool known = quiet::GetCurrentDir(m.fs, '\0', remembered);
  if (!known) remembered = std::string(1, m.fs.DefaultDrive()) + ":\\";
  std::string dir = parent->Path + name;

  // Entering it proves it is a directory; it also makes it the current
  // directory of its drive, which must be undone before it can go.
  // Any reason means there is no such directory to remove.
  bool exists = quiet::ChangeDir(m.fs, dir);
  if (!exists) {
    Refuse(m, frame, ErrorCode::NotFound);
    ChangeBack(m.fs, remembered);
    return false;
  }
  // ChangeBack clears what it leaves pending: the refusal read below is this
  // removal's own.
  ChangeBack(m.fs, remembered);
  if (remembered[0] != parent->Path[0]) ChangeBack(m.fs, parent->Path.substr(0, 3));

  DirNode** const link = ChildLink(parent, dir);
  bool removed = m.fs.RemoveDir(dir);
  DosError refusal = m.fs.IoErrorCode();
  if (!removed) {
    DirectoryContents contents = ContentsOf(m.fs, dir);
    // The disk is asked too: a subdirectory made behind the program's back
    // (or one the scan does not list) would otherwise have the files erased
    // and the removal still fail.
    if ((link != nullptr && (*link)->FirstChild != nullptr) || contents.hasSubdirectory) {
      Refuse(m, frame, ErrorCode::HoldsSubdirectory);
      ChangeBack(m.fs, remembered);
      return false;
    }
    // Erasing can help only a directory refused for not being empty. One
    // refused for anything else (the current directory of its drive, a link
    // to a directory elsewhere, whose files are not its own) keeps its files.
    if (refusal == DosError::AccessDenied && !contents.files.empty()) {
      bool erase = AskToErase(
          m, frame, dir, link != nullptr ? std::string_view((*link)->HostName) : std::string_view());
      if (erase) {
        EraseFiles(m.fs, dir, contents.files);
        removed = quiet::RemoveDir(m.fs, dir);  // every reason gets the same message below
      }
      DrawTreeLegend(PenOf(m, frame), tree, true);
      if (!erase) {
        ChangeBack(m.fs, remembered);
        return false;
      }
    }
    if (!removed) {
      // A file that resisted, an entry the drive does not list, or the
      // directory still current somewhere: the directory stays, on disk and
      // in the tree.
      Refuse(m, frame, ErrorCode::CannotRemoveDirectory);
      ChangeBack(m.fs, remembered);
      return false;
    }
  }

  if (link != nullptr) {
    if (parent->FirstChild->NextSibling != nullptr) --tree.View.RowCount;
    // Unlinked with any children that vanished behind the program's back;
    // their memory goes with the slot's nodes at the next scan.
    *link = (*link)->NextSibling;
  }
  ChangeBack(m.fs, remembered);
  return true;
}

void TreeCreateDirectory(Machine& m, FrameState& frame, TreeState& tree) {
  RunDirectoryCommand(m, frame, tree, true);
}
void TreeRemoveDirectory(Machine& m, FrameState& frame, TreeState& tree) {
  RunDirectoryCommand(m, frame, tree, false);
}

}  // namespace gp
