#include "dos/dos_attrib.h"

#include <cstdio>

namespace gp {
namespace {

constexpr std::uint32_t kDosBits = 0x27;  // read-only, hidden, system, archive
constexpr std::uint32_t kDirectoryBit = 0x10;
constexpr std::uint32_t kValidAttrib = 0x01;  // record flags: attribute word valid
constexpr std::uint32_t kValidCreate = 0x10;  // record flags: creation time valid

std::uint32_t Read16(std::string_view s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8;
}
std::uint32_t Read32(std::string_view s, std::size_t at) {
  return Read16(s, at) | Read16(s, at + 2) << 16;
}
std::uint64_t Read64(std::string_view s, std::size_t at) {
  return static_cast<std::uint64_t>(Read32(s, at)) | static_cast<std::uint64_t>(Read32(s, at + 4))
                                                         << 32;
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

bool ParseHex(std::string_view text, std::uint32_t& value) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  return true;
}

// Record length, attribute and creation time offsets of each version.
struct Layout {
  std::size_t length, attrib, create;
  bool createFlagged;  // the creation time counts only with its flag bit
};
constexpr Layout kLayouts[] = {
    {40, 0, 24, false},  // v1: attrib, ea_size, size, alloc_size, create, change
    {52, 4, 28, false},  // v2: flags, attrib, ea_size, size, alloc_size, create, change, write
    {44, 4, 28, true},   // v3: valid flags, attrib, ea_size, size, alloc_size, create, change
    {24, 4, 16, true},   // v4: valid flags, attrib, itime, create
    {16, 4, 8, true},    // v5: valid flags, attrib, create
};

}  // namespace

std::optional<DosAttribValue> ParseDosAttrib(std::string_view raw) {
  std::size_t nul = raw.find('\0');
  std::string_view text = raw.substr(0, nul);
  DosAttribValue value;
  if (nul == std::string_view::npos || nul + 1 == raw.size()) {
    if (!ParseHex(text, value.attrib)) return std::nullopt;
    return value;
  }

  std::size_t at = nul + 1;
  if (at % 2 != 0) ++at;
  if (at + 4 > raw.size()) return std::nullopt;
  std::uint32_t version = Read16(raw, at);
  if (Read16(raw, at + 2) != version || version < 1 || version > 5) return std::nullopt;
  at += 4;
  at = (at + 3) / 4 * 4;
  const Layout& layout = kLayouts[version - 1];
  if (at + layout.length > raw.size()) return std::nullopt;
  value.binary = true;
  value.version = static_cast<int>(version);
  value.attrib = Read32(raw, at + layout.attrib);
  value.createTime = Read64(raw, at + layout.create);
  value.hasCreateTime =
      layout.createFlagged ? (Read32(raw, at) & kValidCreate) != 0 : value.createTime != 0;
  if (!value.hasCreateTime) value.createTime = 0;
  return value;
}

std::string BuildDosAttrib(const std::optional<DosAttribValue>& old, std::uint8_t attributes,
                           bool isDirectory) {
  std::uint32_t bits = attributes & kDosBits;
  if (!old || !old->binary) {
    char text[16];
    int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(bits));
    return std::string(text, static_cast<std::size_t>(n)) + '\0';
  }
  std::uint32_t word = (old->attrib & ~(kDosBits | kDirectoryBit)) | bits;
  if (isDirectory) word |= kDirectoryBit;
  // Empty text, its NUL and one pad byte; version 5 twice; two pad bytes.
  std::string out("\0\0\x05\0\x05\0\0\0", 8);
  Put32(out, kValidAttrib | (old->hasCreateTime ? kValidCreate : 0));
  Put32(out, word);
  Put32(out, static_cast<std::uint32_t>(old->createTime & 0xFFFFFFFFu));
  Put32(out, static_cast<std::uint32_t>(old->createTime >> 32));
  return out;
}

}  // namespace gp
