/*
 * Builds and recognises the names of copy temporaries in a long decimal and a short base-36 form.
 * FormatCopyTempName picks the form and fills the caller's buffer through the Put helpers, each of
 * which returns the position after what it wrote, so that the calls chain. The parsers go the
 * other way: they check the whole name but give back only the pid, not the serial.
 */
#include "dos/copy_temp_names.h"

#include <cstdint>

namespace gp {
namespace {

constexpr char kDigits36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::uint32_t kPidDigits = 5;
constexpr std::uint32_t kSerialDigits = 2;
constexpr std::uint32_t kPidLimit = 36u * 36 * 36 * 36 * 36;  // 60,466,176
constexpr std::uint32_t kSerialLimit = 36u * 36;

// The value of a base-36 digit in either case; -1 for anything else.
int Digit36(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Fixed-width base 36, most significant digit first.
char* Put36(char* out, std::uint32_t value, std::uint32_t width) {
  // Fills from the right, padding with zeros: 1234 in five digits is "000YA" (34 * 36 + 10).
  // Higher digits that do not fit the width are lost, so callers keep value below 36 to the power
  // of width.
  for (std::uint32_t i = width; i-- > 0;) {
    out[i] = kDigits36[value % 36];
    value /= 36;
  }
  return out + width;
}

char* PutDecimal(char* out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits. They come out lowest first and are then copied in
  // reverse.
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* PutText(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

// `~GP`, five base-36 digits, `.~`, two base-36 digits: 12 characters.
bool ParseShort(std::string_view name, pid_t& pid) {
  if (name.size() != kShortCopyTempPrefix.size() + kPidDigits + 2 + kSerialDigits) return false;
  for (std::size_t i = 0; i < kShortCopyTempPrefix.size(); ++i) {
    if (Upper(name[i]) != kShortCopyTempPrefix[i]) return false;
  }
  std::uint32_t value = 0;
  std::size_t at = kShortCopyTempPrefix.size();
  for (std::uint32_t i = 0; i < kPidDigits; ++i, ++at) {
    const int d = Digit36(name[at]);
    if (d < 0) return false;
    // Five digits give at most 60,466,175, so neither value nor pid_t can overflow.
    value = value * 36 + static_cast<std::uint32_t>(d);
  }
  if (name[at] != '.' || name[at + 1] != '~') return false;
  for (at += 2; at < name.size(); ++at) {
    if (Digit36(name[at]) < 0) return false;
  }
  pid = static_cast<pid_t>(value);
  return true;
}

// `.gpcopy-`, a decimal pid, `-`, a decimal serial.
bool ParseLong(std::string_view name, pid_t& pid) {
  if (!name.starts_with(kCopyTempPrefix)) return false;
  name.remove_prefix(kCopyTempPrefix.size());
  const std::size_t dash = name.find('-');
  // At most ten pid digits are let through, so the sum below stays far inside 64 bits before it is
  // held to the 31-bit limit.
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 10) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Only the first dash is passed over; a second one fails the digit test. Serial digits are
    // checked but not added up, so their number does not matter.
    if (i == dash) continue;
    if (c < '0' || c > '9') return false;
    if (i < dash) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value == 0 || value > 0x7fffffff) return false;
  pid = static_cast<pid_t>(value);
  return true;
}

}  // namespace

std::size_t FormatCopyTempName(char* out, pid_t pid, unsigned serial, bool shortForm) {
  char* at = out;
  const auto number = static_cast<std::uint32_t>(pid);
  if (shortForm && number < kPidLimit) {
    at = PutText(at, kShortCopyTempPrefix);
    at = Put36(at, number, kPidDigits);
    at = PutText(at, ".~");
    // The serial wraps to fit two digits: 1296 gives "00" again, as 0 does.
    at = Put36(at, serial % kSerialLimit, kSerialDigits);
  } else {
    at = PutText(at, kCopyTempPrefix);
    at = PutDecimal(at, number);
    *at++ = '-';
    at = PutDecimal(at, serial);
  }
  *at = '\0';
  return static_cast<std::size_t>(at - out);
}

std::string CopyTempName(pid_t pid, unsigned serial, bool shortForm) {
  // The long form needs at most 8 + 10 + 1 + 10 characters and the NUL, 30 bytes in all.
  char name[kCopyTempNameMax];
  return std::string(name, FormatCopyTempName(name, pid, serial, shortForm));
}

bool ParseCopyTempName(std::string_view hostName, pid_t& pid) {
  // Each parser sets pid only once the whole name has passed, so a failed first try leaves nothing
  // behind for the second or the caller.
  return ParseShort(hostName, pid) || ParseLong(hostName, pid);
}

bool IsCopyTempName(std::string_view hostName) {
  pid_t pid = 0;
  return hostName.starts_with(kCopyTempPrefix) || ParseShort(hostName, pid);
}

}  // namespace gp
