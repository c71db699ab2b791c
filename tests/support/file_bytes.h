#pragma once
// The bytes of the file a DOS path names, as the file services read them,
// for tests that tell files apart by what they hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dos/file_service.h"

namespace gp::test {

// At most the first 256 bytes, or "(none)" where the path opens no file
// (that failure is cleared, not left pending).
inline std::string FileBytes(FileService& fs, const std::string& dosPath) {
  FileHandle h = fs.Open(dosPath, OpenMode::Read, 1);
  if (h == kNoFile) {
    (void)fs.IoErrorCode();
    return "(none)";
  }
  char buffer[256];
  std::uint32_t got = 0;
  EXPECT_TRUE(fs.BlockRead(h, buffer, sizeof buffer, got));
  EXPECT_TRUE(fs.Close(h));
  return std::string(buffer, got);
}

}  // namespace gp::test
