/*
 * Turns the attribute store's text into a map from path to entry and back. Reading checks the
 * first line, then takes each complete line apart from the left, field by field, until only the
 * path remains; a line that fails a check is skipped and the others still count. Writing gives the
 * version 2 form whatever was read, so the records of a version 1 store come out with '-' for
 * their inode.
 */
#include "dos/attrib_store_format.h"

#include <charconv>
#include <optional>

namespace gp {
namespace {

// Version 2 gives each change record the inode number of its file (or '-'
// where the file system's numbers do not last); a version 1 record names
// no file.
constexpr std::string_view kHeader = "gleamypolish attributes 2";
constexpr std::string_view kHeaderV1 = "gleamypolish attributes 1";
constexpr char kHex[] = "0123456789ABCDEF";

// The newline has to be escaped because it ends an entry, and '%' because it starts an escape:
// "5%" is stored as "5%25". Bytes from 0x80 up pass unchanged, and so do blanks.
bool Escaped(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there: for "%4", i + 2 equals the size, 2, and the whole text is
    // refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

// The next blank-separated field of line, which moves past it and its blank.
std::optional<std::string_view> Field(std::string_view& line) {
  const std::size_t blank = line.find(' ');
  // A blank in first place means an empty field, so a doubled blank between fields makes the line
  // malformed.
  if (blank == std::string_view::npos || blank == 0) return std::nullopt;
  std::string_view field = line.substr(0, blank);
  line.remove_prefix(blank + 1);
  return field;
}

template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value, base);
  // from_chars stops quietly at the first character it cannot use, so the end test is what refuses
  // "12x"; ec reports a value too large for T.
  return ec == std::errc{} && at == end;
}

// A path that could stand for a file below the store's directory: not empty,
// no empty, "." or ".." component, no NUL.
bool PlausiblePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // The empty part covers a leading, a doubled and a trailing slash: "a/" ends with an empty
    // part after its slash.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<std::pair<std::string, StoredAttrib>> ParseLine(std::string_view line, bool v2) {
  StoredAttrib entry;
  const auto bits = Field(line);
  unsigned attrib = 0;
  if (!bits || bits->size() > 2 || !Number(*bits, attrib, 16)) return std::nullopt;
  // Keeps bits 0x01, 0x02, 0x04 and 0x20 alone, so a stored FF is read as 27.
  entry.attrib = static_cast<std::uint8_t>(attrib & 0x27);
  const auto first = Field(line);
  if (!first) return std::nullopt;
  if (*first != "-") {
    // Each Field call moves line forward, so these reads must stay in the order in which the
    // fields are written.
    const auto nsec = Field(line);
    const auto size = Field(line);
    if (!nsec || !size || !Number(*first, entry.mtimeSec) || !Number(*nsec, entry.mtimeNsec) ||
        !Number(*size, entry.size) || entry.mtimeNsec < 0 || entry.mtimeNsec >= 1000000000) {
      return std::nullopt;
    }
    entry.record = true;
    if (v2) {
      const auto ino = Field(line);
      if (!ino) return std::nullopt;
      if (*ino != "-") {
        if (!Number(*ino, entry.ino)) return std::nullopt;
        entry.identified = true;
      }
    }
  }
  // The path is simply all that is left, which is why it comes last and may contain blanks.
  std::optional<std::string> path = Unescape(line);
  // Tested after decoding, so that "%2E%2E" is refused just as ".." is.
  if (!path || !PlausiblePath(*path)) return std::nullopt;
  return std::make_pair(std::move(*path), entry);
}

}  // namespace

AttribEntries ParseAttribStore(std::string_view bytes) {
  AttribEntries entries;
  std::size_t newline = bytes.find('\n');
  if (newline == std::string_view::npos) return entries;
  const std::string_view header = bytes.substr(0, newline);
  if (header != kHeader && header != kHeaderV1) return entries;
  const bool v2 = header == kHeader;
  bytes.remove_prefix(newline + 1);
  // A last line without its newline was cut short: it is dropped.
  while ((newline = bytes.find('\n')) != std::string_view::npos) {
    // When a path occurs twice, the later line wins.
    if (auto parsed = ParseLine(bytes.substr(0, newline), v2))
      entries.insert_or_assign(std::move(parsed->first), parsed->second);
    bytes.remove_prefix(newline + 1);
  }
  return entries;
}

std::string FormatAttribStore(const AttribEntries& entries) {
  std::string out(kHeader);
  out.push_back('\n');
  for (const auto& [path, e] : entries) {
    // An entry with attributes 0x21, no record and the path "a%b" becomes "21 - a%25b".
    out.push_back(kHex[(e.attrib >> 4) & 0xF]);
    out.push_back(kHex[e.attrib & 0xF]);
    out.push_back(' ');
    if (e.record) {
      out +=
          std::to_string(e.mtimeSec) + ' ' + std::to_string(e.mtimeNsec) + ' ' + std::to_string(e.size);
      out += e.identified ? ' ' + std::to_string(e.ino) : std::string(" -");
    } else {
      out.push_back('-');
    }
    out.push_back(' ');
    for (char ch : path) {
      const auto c = static_cast<unsigned char>(ch);
      if (Escaped(c)) {
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
      } else {
        out.push_back(ch);
      }
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace gp
