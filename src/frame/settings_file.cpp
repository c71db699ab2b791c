#include "frame/settings_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dos/file_service.h"
#include "dos/quiet_calls.h"
#include "frame/errors.h"
#include "frame/frame_state.h"
#include "term/screen.h"
#include "ui/machine.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kCrtColorOffset = 105;
constexpr int kCopyImmediateOffset = 106;
constexpr int kStartInTreeOffset = 107;

// Clears the archive attribute so that the settings file never counts as a
// changed file of the root. Its failure is no concern of the settings: the
// file then only reads as changed, and its failure is cleared with it.
void ClearArchive(FileService& fs, const std::string& path) {
  std::uint8_t attributes = 0;
  if (quiet::GetAttributes(fs, path, attributes))
    (void)quiet::SetAttributes(fs, path, static_cast<std::uint8_t>(attributes & ~attr::Archive));
}

// Reads one whole record into `out`; false when the file is shorter.
// A failing read is the unrecoverable I/O error.
bool ReadRecord(Machine& m, const FrameState& frame, FileHandle file, Settings& out) {
  std::array<std::uint8_t, kSettingsRecordSize> record{};
  std::uint32_t units = 0;
  bool ok = m.fs.BlockRead(file, record.data(), 1, units);
  if (!ok || m.fs.IoErrorCode() != DosError::None)
    UnrecoverableIoError(m, "reading " + frame.SettingsPath);
  if (units < 1) return false;
  out = DecodeSettings(record);
  return true;
}

void CloseOrDie(Machine& m, const FrameState& frame, FileHandle file) {
  bool ok = m.fs.Close(file);
  if (!ok || m.fs.IoErrorCode() != DosError::None)
    UnrecoverableIoError(m, "closing " + frame.SettingsPath);
}

[[noreturn]] void RefuseEntry(Machine& m, const FrameState& frame, const char* what) {
  UnrecoverableIoError(m, frame.SettingsPath + what, {});
}

// The settings file opened for reading, and for writing where it may be
// written (else SettingsReadOnly is set); kNoFile when there is none. Any
// other entry of that name ends the program with a message that says what
// it is: it is neither the user's settings nor to be cut and made a file. A
// link is never followed, wherever it leads.
FileHandle OpenExisting(Machine& m, FrameState& frame) {
  const std::string& path = frame.SettingsPath;
  EntryKind kind = EntryKind::None;
  if (!m.fs.GetEntryKind(path, kind) || m.fs.IoErrorCode() != DosError::None) {
    UnrecoverableIoError(m, path + " cannot be read");
  }
  switch (kind) {
    case EntryKind::None:
      return kNoFile;
    case EntryKind::Directory:
      RefuseEntry(m, frame, " is a directory");
    case EntryKind::Link:
      RefuseEntry(m, frame, " is a link; links are not followed");
    case EntryKind::Other:
      RefuseEntry(m, frame, " is not a regular file");
    case EntryKind::File:
      break;
  }
  FileHandle file = m.fs.Open(path, OpenMode::ReadWrite, kSettingsRecordSize);
  if (m.fs.IoErrorCode() == DosError::None && file != kNoFile) return file;
  // A file we may read but not write (read-only) still holds the user's
  // settings, and the save at the end leaves it alone. One we may not even
  // read says why, not that it is read-only.
  file = m.fs.Open(path, OpenMode::Read, kSettingsRecordSize);
  if (m.fs.IoErrorCode() != DosError::None || file == kNoFile)
    UnrecoverableIoError(m, path + " cannot be read");
  frame.SettingsReadOnly = true;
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

StartDisplay StartDisplayOf(int videoMode) {
  const bool mono =
      videoMode == 0 || videoMode == 2 || videoMode == 5 || videoMode == 6 || videoMode == 7;
  return mono ? StartDisplay::Monochrome : StartDisplay::Colour;
}

Settings DefaultSettings(StartDisplay start) {
  Settings s;
  s.CrtColor = start == StartDisplay::Colour;
  return s;
}

void LoadSettings(Machine& m, FrameState& frame) {
  frame.SettingsPath = std::string(1, frame.CurrentDrive) + ":\\gpprms.dat";
  const std::string& path = frame.SettingsPath;
  frame.SettingsReadOnly = false;

  FileHandle file = OpenExisting(m, frame);
  if (file == kNoFile) {
    frame.settings = DefaultSettings(frame.StartMode);
    // The new file stays empty until the save at the end of the run.
    file = m.fs.Create(path, kSettingsRecordSize);
    if (m.fs.IoErrorCode() != DosError::None || file == kNoFile) {
      UnrecoverableIoError(m, "creating " + path);
    }
  } else if (!ReadRecord(m, frame, file, frame.settings)) {
    // Shorter than a record (an interrupted run leaves 0 bytes): a first
    // run; the save writes the whole record over it.
    frame.settings = DefaultSettings(frame.StartMode);
  }

  m.con.TextMode(frame.settings.CrtColor ? video::Color80 : video::Bw80);
  CloseOrDie(m, frame, file);
  // Cleared after the close, so that nothing the close may still write
  // marks the file changed again.
  ClearArchive(m.fs, path);
  SetCursor(m.con, false);
}

bool SaveSettings(FileService& fs, const FrameState& frame, std::string& why) {
  if (frame.SettingsPath.empty() || frame.SettingsReadOnly) return true;  // never loaded; kept as it is
  // Whatever a screen left pending is no concern of the save, and would
  // stand in for its own failure.
  (void)fs.IoErrorCode();
  // Whole, in one step: a longer file loses its stale tail, an end in the
  // middle leaves the old settings rather than a torn file, and a file
  // erased during the run (a purge of the root takes it as any other file)
  // is made anew.
  auto record = EncodeSettings(frame.settings);
  const bool written = fs.WriteWholeFile(frame.SettingsPath, record.data(), record.size());
  if (fs.IoErrorCode() != DosError::None || !written) {
    why = "the settings were not saved in " + frame.SettingsPath + ": " + fs.FailureReason();
    return false;
  }
  ClearArchive(fs, frame.SettingsPath);
  return true;
}

}  // namespace gp
