#include "frame/settings_file.h"

#include <algorithm>

#include "frame/errors.h"
#include "frame/frame_state.h"
#include "platform/file_service.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "ui/primitives.h"

namespace gp {

namespace {

constexpr int kCrtColorOffset = 105;
constexpr int kCopyImmediateOffset = 106;
constexpr int kStartInTreeOffset = 107;

// Clears the archive attribute so that the settings file never counts as a
// changed file of the root. Its failure is no concern of the settings.
void ClearArchive(FileService& fs, const std::string& path) {
  std::uint8_t attributes = 0;
  if (fs.GetAttributes(path, attributes)) {
    fs.SetAttributes(path, static_cast<std::uint8_t>(attributes & ~attr::Archive));
  }
  fs.IoErrorCode();
}

// Reads one whole record into `out`; false when the file is shorter.
// A failing read is the unrecoverable I/O error.
bool ReadRecord(Machine& m, const FrameState& frame, FileHandle file, Settings& out) {
  std::array<std::uint8_t, kSettingsRecordSize> record{};
  std::uint32_t units = 0;
  bool ok = m.fs.BlockRead(file, record.data(), 1, units);
  if (!ok || m.fs.IoErrorCode() != 0) UnrecoverableIoError(m, "reading " + frame.SettingsPath);
  if (units < 1) return false;
  out = DecodeSettings(record);
  return true;
}

void CloseOrDie(Machine& m, const FrameState& frame, FileHandle file) {
  bool ok = m.fs.Close(file);
  if (!ok || m.fs.IoErrorCode() != 0) UnrecoverableIoError(m, "closing " + frame.SettingsPath);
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

void LoadSettings(Machine& m, FrameState& frame) {
  frame.SettingsPath = std::string(1, frame.CurrentDrive) + ":\\gpprms.dat";
  const std::string& path = frame.SettingsPath;

  FileHandle file = m.fs.Open(path, OpenMode::ReadWrite, kSettingsRecordSize);
  if (m.fs.IoErrorCode() != 0 || file == kNoFile) {
    // A file we may read but not write (read-only) still holds the user's
    // settings; the save at the end finds it unwritable and skips it.
    file = m.fs.Open(path, OpenMode::Read, kSettingsRecordSize);
    if (m.fs.IoErrorCode() != 0) file = kNoFile;
    if (file != kNoFile) {
      if (!ReadRecord(m, frame, file, frame.settings)) frame.settings = DefaultSettings(frame.StartMode);
    } else {
      frame.settings = DefaultSettings(frame.StartMode);
      // The new file stays empty until the save at the end of the run.
      file = m.fs.Create(path, kSettingsRecordSize);
      if (m.fs.IoErrorCode() != 0 || file == kNoFile) {
        UnrecoverableIoError(m, "creating " + path);
      }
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

void SaveSettings(FileService& fs, const FrameState& frame) {
  if (frame.SettingsPath.empty()) return;  // never loaded
  FileHandle file = fs.Open(frame.SettingsPath, OpenMode::ReadWrite, kSettingsRecordSize);
  if (fs.IoErrorCode() != 0 || file == kNoFile) return;
  auto record = EncodeSettings(frame.settings);
  std::uint32_t written = 0;
  fs.Seek(file, 0);
  fs.BlockWrite(file, record.data(), 1, written);
  fs.IoErrorCode();
  fs.Close(file);
  fs.IoErrorCode();
  ClearArchive(fs, frame.SettingsPath);
}

}  // namespace gp
