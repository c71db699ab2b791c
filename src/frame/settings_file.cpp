#include "frame/settings_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "frame/errors.h"
#include "frame/program.h"
#include "platform/file_service.h"
#include "platform/screen.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kCrtColorOffset = 105;
constexpr int kCopyImmediateOffset = 106;
constexpr int kStartInTreeOffset = 107;

// Clears the archive attribute so that the settings file never counts as a
// changed file of the root. Its failure is no concern of the settings.
void ClearArchive(Program& p, const std::string& path) {
  std::uint8_t attributes = 0;
  if (p.fs.GetAttributes(path, attributes)) {
    p.fs.SetAttributes(path, static_cast<std::uint8_t>(attributes & ~attr::Archive));
  }
  p.fs.IoErrorCode();
}

// Reads one whole record into `out`; false when the file is shorter.
// A failing read is the unrecoverable I/O error.
bool ReadRecord(Program& p, FileHandle file, Settings& out) {
  std::array<std::uint8_t, kSettingsRecordSize> record{};
  std::uint32_t units = 0;
  bool ok = p.fs.BlockRead(file, record.data(), 1, units);
  if (!ok || p.fs.IoErrorCode() != 0) UnrecoverableIoError(p, "reading " + p.SettingsPath);
  if (units < 1) return false;
  out = DecodeSettings(record);
  return true;
}

void CloseOrDie(Program& p, FileHandle file) {
  bool ok = p.fs.Close(file);
  if (!ok || p.fs.IoErrorCode() != 0) UnrecoverableIoError(p, "closing " + p.SettingsPath);
}

[[noreturn]] void RefuseEntry(Program& p, const char* what) {
  UnrecoverableIoError(p, p.SettingsPath + what, {});
}

// The settings file opened for reading, and for writing where it may be
// written; kNoFile when there is none. Any other entry of that name ends the
// program with a message that says what it is: it is neither the user's
// settings nor to be cut and made a file. A link is never followed, wherever
// it leads.
FileHandle OpenExisting(Program& p) {
  const std::string& path = p.SettingsPath;
  EntryKind kind = EntryKind::None;
  if (!p.fs.GetEntryKind(path, kind) || p.fs.IoErrorCode() != 0) {
    UnrecoverableIoError(p, path + " cannot be read");
  }
  switch (kind) {
    case EntryKind::None: return kNoFile;
    case EntryKind::Directory: RefuseEntry(p, " is a directory");
    case EntryKind::Link: RefuseEntry(p, " is a link; links are not followed");
    case EntryKind::Other: RefuseEntry(p, " is not a regular file");
    case EntryKind::File: break;
  }
  FileHandle file = p.fs.Open(path, OpenMode::ReadWrite, kSettingsRecordSize);
  if (p.fs.IoErrorCode() == 0 && file != kNoFile) return file;
  // A file we may read but not write (read-only) still holds the user's
  // settings; the save at the end finds it unwritable and leaves it alone.
  // One we may not even read says why, not that it is read-only.
  file = p.fs.Open(path, OpenMode::Read, kSettingsRecordSize);
  if (p.fs.IoErrorCode() != 0 || file == kNoFile) UnrecoverableIoError(p, path + " cannot be read");
  return file;
}

}  // namespace

std::array<std::uint8_t, kSettingsRecordSize> EncodeSettings(const Settings& s) {
  std::array<std::uint8_t, kSettingsRecordSize> record{};
  record.fill(' ');
  for (int i = 0; i < kGdsPatterns; ++i) {
    const std::string& pattern = s.GlobalDeleteSpec[i];
    int n = std::min<int>(static_cast<int>(pattern.size()), kPatternLength);
    std::copy_n(pattern.begin(), n, record.begin() + i * kPatternLength);
  }
  record[kCrtColorOffset] = s.CrtColor ? 1 : 0;
  record[kCopyImmediateOffset] = s.CopyImmediate ? 1 : 0;
  record[kStartInTreeOffset] = s.StartInTree ? 1 : 0;
  return record;
}

Settings DecodeSettings(const std::array<std::uint8_t, kSettingsRecordSize>& record) {
  Settings s;
  for (int i = 0; i < kGdsPatterns; ++i) {
    auto first = record.begin() + i * kPatternLength;
    s.GlobalDeleteSpec[i].assign(first, first + kPatternLength);
  }
  s.CrtColor = record[kCrtColorOffset] != 0;
  s.CopyImmediate = record[kCopyImmediateOffset] != 0;
  s.StartInTree = record[kStartInTreeOffset] != 0;
  return s;
}

bool IsMonochromeMode(int mode) {
  return mode == 0 || mode == 2 || mode == 5 || mode == 6 || mode == 7;
}

Settings DefaultSettings(int startMode) {
  Settings s;
  s.CrtColor = !IsMonochromeMode(startMode);
  return s;
}

void LoadSettings(Program& p) {
  p.SettingsPath = std::string(1, p.CurrentDrive) + ":\\gpprms.dat";
  const std::string& path = p.SettingsPath;

  FileHandle file = OpenExisting(p);
  if (file == kNoFile) {
    p.settings = DefaultSettings(p.StartMode);
    // The new file stays empty until the save at the end of the run.
    file = p.fs.Create(path, kSettingsRecordSize);
    if (p.fs.IoErrorCode() != 0 || file == kNoFile) {
      UnrecoverableIoError(p, "creating " + path);
    }
  } else if (!ReadRecord(p, file, p.settings)) {
    // Shorter than a record (an interrupted run leaves 0 bytes): a first
    // run; the save writes the whole record over it.
    p.settings = DefaultSettings(p.StartMode);
  }

  p.con.TextMode(p.settings.CrtColor ? video::Color80 : video::Bw80);
  CloseOrDie(p, file);
  // Cleared after the close, so that nothing the close may still write
  // marks the file changed again.
  ClearArchive(p, path);
  p.ArchiveDirsOnly = true;
  SetCursor(p, false);
}

void SaveSettings(Program& p) {
  if (p.SettingsPath.empty()) return;  // never loaded
  // Whole, in one step: a longer file loses its stale tail, and an end in
  // the middle leaves the old settings rather than a torn file. A file that
  // cannot be replaced (gone, read-only) is left as it is, without a word.
  auto record = EncodeSettings(p.settings);
  bool replaced = p.fs.ReplaceFile(p.SettingsPath, record.data(), record.size());
  if (p.fs.IoErrorCode() != 0 || !replaced) return;
  ClearArchive(p, p.SettingsPath);
}

}  // namespace gp
