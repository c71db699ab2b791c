#pragma once
// The user.DOSATTRIB extended attribute, in the forms Samba and the DOS
// emulators write:
//   text:   hexadecimal up to the first NUL ("0x20", "20"), nothing after it
//           but that NUL;
//   binary: the text and its NUL, padding to an even offset, a 16-bit
//           version, the same version again, padding to a multiple of 4,
//           then the record of that version (1..5), all little-endian. The
//           attribute word is at record offset 0 in version 1 and at offset
//           4 in versions 2 to 5; the creation time (NT time) at 24 (v1),
//           28 (v2, v3), 16 (v4) or 8 (v5).
// Anything else is malformed and reads as no stored attributes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gp {

struct DosAttribValue {
  std::uint32_t attrib = 0;  // the whole attribute word as stored
  bool binary = false;       // a binary record (else the text form)
  int version = 0;           // record version when binary
  bool hasCreateTime = false;
  std::uint64_t createTime = 0;  // NT time, 100 ns since 1601
};

std::optional<DosAttribValue> ParseDosAttrib(std::string_view raw);

// The value to store for the DOS attribute byte `attributes` (read-only,
// hidden, system, archive; other bits ignored), given what was stored before.
// Absent or text before: the text form "0x%x" and one NUL. Binary before: a
// fresh version 5 record with the old word's other bits and creation time;
// its directory bit is set for a directory and cleared for a file.
std::string BuildDosAttrib(const std::optional<DosAttribValue>& old, std::uint8_t attributes,
                           bool isDirectory);

}  // namespace gp
