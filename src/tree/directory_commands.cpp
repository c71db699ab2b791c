#include "tree/directory_commands.h"

#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/program.h"
#include "platform/dos_names.h"
#include "platform/file_service.h"
#include "platform/find_entries.h"
#include "platform/screen.h"
#include "tree/cursor_path.h"
#include "tree/tree_draw.h"
#include "tree/tree_layout.h"
#include "tree/tree_scan.h"
#include "ui/colors.h"
#include "ui/keyboard.h"
#include "ui/primitives.h"
#include "ui/prompts.h"

namespace gp {

namespace {

// ShowError hides the cursor while its message waits for a key.
void Refuse(Program& p, int code) {
  ShowError(p, code);
  SetCursor(p, true);
}

// The node of the parent's child called `name`, and the link that points to
// it; null when the tree has no such child.
DirNode** ChildLink(DirNode* parent, const std::string& name) {
  for (DirNode** link = &parent->FirstChild; *link != nullptr; link = &(*link)->NextSibling) {
    if ((*link)->Name == name) return link;
  }
  return nullptr;
}

struct Listing {
  std::vector<DirEntry> files;
  bool hasSubdirectory = false;
};

// Every entry of a directory but "." and "..", hidden and system ones
// included. Taken whole before anything is erased.
Listing ListDirectory(Program& p, const std::string& dir) {
  Listing listing;
  ForEachEntry(p.fs, dir + "\\*.*", attr::AllEntries, [&](const DirEntry& entry) {
    if (entry.attr & attr::Directory) {
      if (entry.name != "." && entry.name != "..") listing.hasSubdirectory = true;
    } else {
      listing.files.push_back(entry);
    }
  });
  p.fs.IoErrorCode();
  return listing;
}

// Restores the default drive and its current directory. Its failure (the
// directory removed behind the program's back) is not worth ending for.
void ChangeBack(Program& p, const std::string& remembered) {
  p.fs.ChangeDir(remembered);
  p.fs.IoErrorCode();
}

// Rows 24 and 25: "... contains File(s)." and the question; true for Y.
bool AskToErase(Program& p, const std::string& dir) {
  ClearRows(p, 24, 25);
  p.con.GotoXY(2, 24);
  p.con.Write("Directory ");
  p.con.WriteGlyphs(dir);
  p.con.Write(" contains File(s). ");
  p.con.ClrEol();
  p.con.GotoXY(1, 25);
  p.con.Write(" Do you want to erase? [Y/N] ");
  for (;;) {
    PcKey k = ReadKeyCode(p);
    if (k.extended) continue;
    // ReadKeyCode has lower-cased the letters.
    if (k.code == 'y' || k.code == 'n') {
      bool yes = k.code == 'y';
      p.con.Write(yes ? 'Y' : 'N');
      return yes;
    }
  }
}

// Deletes the files of dir, clearing read-only first. A file that resists
// is not reported here: the removal that follows fails instead.
void EraseFiles(Program& p, const std::string& dir, const std::vector<DirEntry>& files) {
  for (const DirEntry& file : files) {
    std::string path = dir + "\\" + file.name;
    if (file.attr & attr::ReadOnly) {
      p.fs.SetAttributes(path, static_cast<std::uint8_t>(file.attr & ~attr::ReadOnly));
      p.fs.IoErrorCode();
    }
    p.fs.Delete(path);
    p.fs.IoErrorCode();
  }
}

void RunDirectoryCommand(Program& p, bool create) {
  ShowPrompt(p, create ? prompt::CreateDir : prompt::RemoveDir);
  std::string field(kEditFieldLength, ' ');
  bool changed = false;
  if (EditLine(p, field, 34, 16, ColorRole::BrightText, 1, "") == key::Return) {
    DirNode* parent = NodeUnderCursor(p);
    if (create && p.Cursor.Column == kGridColumns) {
      // A child would be an eighth level.
      ShowError(p, errcode::TreeWidthReached);
    } else if (parent != nullptr) {
      changed = create ? CreateDirectory(p, parent, field) : RemoveDirectory(p, parent, field);
    }
  }
  EndCommand(p);
  if (changed) {
    LayoutTree(p, p.View.Root);
    // Equal to the count kept by the operation whenever the tree matched the
    // disk; a subtree that vanished behind the program's back with its
    // removed parent is counted correctly only by the layout.
    p.View.RowCount = p.ActiveSlot().RowCount;
    ClearRows(p, 4, 22);
  } else {
    ClearMessageBox(p);
  }
  // DrawTree shows the cursor again.
  DrawTree(p, p.View.Root, p.View.FirstVisible, p.View.LastVisible, p.Cursor.TopOffset);
  p.con.GotoXY(p.CursorTarget.Column, p.CursorTarget.Row);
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

bool CreateDirectory(Program& p, DirNode* parent, std::string_view field) {
  std::string name = DirectoryNameFromField(field);
  if (p.View.RowCount >= kGridRows && parent->FirstChild != nullptr) {
    Refuse(p, errcode::TreeSizeReached);
    return false;
  }
  // The name must be one directory entry inside the parent: no separator,
  // no "..", no wildcard can reach past it. A path too long for the node
  // would be cut and then name some other directory.
  std::string path = parent->Path + name;
  if (!IsValidDosName(name) || path.size() + 1 > static_cast<std::size_t>(kMaxPathLength)) {
    Refuse(p, errcode::CannotCreateDirectory);
    return false;
  }
  bool made = p.fs.MakeDir(path);
  p.fs.IoErrorCode();
  if (!made) {
    Refuse(p, errcode::CannotCreateDirectory);
    return false;
  }

  DirNode* node = NewDirNode(p, name, parent->Path);
  node->Path = path + "\\";
  // An only child shares its parent's row.
  const bool newRow = parent->FirstChild != nullptr;
  InsertChild(parent, node);
  if (newRow) ++p.View.RowCount;
  return true;
}

bool RemoveDirectory(Program& p, DirNode* parent, std::string_view field) {
  std::string name = DirectoryNameFromField(field);
  if (!IsValidDosName(name)) {
    Refuse(p, errcode::NotFound);
    return false;
  }
  std::string remembered;
  bool known = p.fs.GetCurrentDir('\0', remembered);
  p.fs.IoErrorCode();
  if (!known) remembered = std::string(1, p.fs.DefaultDrive()) + ":\\";
  std::string dir = parent->Path + name;

  // Entering it proves it is a directory; it also makes it the current
  // directory of its drive, which must be undone before it can go.
  bool exists = p.fs.ChangeDir(dir);
  p.fs.IoErrorCode();
  if (!exists) {
    Refuse(p, errcode::NotFound);
    ChangeBack(p, remembered);
    return false;
  }
  // ChangeBack clears what it leaves pending: the refusal read below is this
  // removal's own.
  ChangeBack(p, remembered);
  if (remembered[0] != parent->Path[0]) ChangeBack(p, parent->Path.substr(0, 3));

  DirNode** const link = ChildLink(parent, name);
  bool removed = p.fs.RemoveDir(dir);
  int refusal = p.fs.IoErrorCode();
  if (!removed) {
    Listing listing = ListDirectory(p, dir);
    // The disk is asked too: a subdirectory made behind the program's back
    // (or one the scan does not list) would otherwise have the files erased
    // and the removal still fail.
    if ((link != nullptr && (*link)->FirstChild != nullptr) || listing.hasSubdirectory) {
      Refuse(p, errcode::HoldsSubdirectory);
      ChangeBack(p, remembered);
      return false;
    }
    // Erasing can help only a directory refused for not being empty. One
    // refused for anything else (the current directory of its drive, a link
    // to a directory elsewhere, whose files are not its own) keeps its files.
    if (refusal == doserr::AccessDenied && !listing.files.empty()) {
      bool erase = AskToErase(p, dir);
      if (erase) {
        EraseFiles(p, dir, listing.files);
        removed = p.fs.RemoveDir(dir);
        p.fs.IoErrorCode();
      }
      DrawTreeLegend(p, true);
      if (!erase) {
        ChangeBack(p, remembered);
        return false;
      }
    }
    if (!removed) {
      // A file that resisted, an entry the drive does not list, or the
      // directory still current somewhere: the directory stays, on disk and
      // in the tree.
      Refuse(p, errcode::CannotRemoveDirectory);
      ChangeBack(p, remembered);
      return false;
    }
  }

  if (link != nullptr) {
    if (parent->FirstChild->NextSibling != nullptr) --p.View.RowCount;
    DirNode* gone = *link;
    *link = gone->NextSibling;
    gone->NextSibling = nullptr;
    FreeTree(gone);  // with any children that vanished behind the program's back
  }
  ChangeBack(p, remembered);
  return true;
}

void TreeCreateDirectory(Program& p) { RunDirectoryCommand(p, true); }
void TreeRemoveDirectory(Program& p) { RunDirectoryCommand(p, false); }

}  // namespace gp
