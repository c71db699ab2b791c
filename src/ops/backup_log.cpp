/*
 * Builds the text of the back-up record and hands it on for appending. Names, paths and failure
 * reasons pass through EscapedName first, so a tab or newline inside one cannot pass for a field
 * separator or a line end. BackupLog gathers finished lines through Add, and Flush sends them in
 * one append; once an append has failed, both do nothing more.
 */
#include "ops/backup_log.h"

#include <cstdio>

#include "dos/append_file.h"

namespace gp {
namespace {

// The length of the UTF-8 sequence starting at s[i], or 0 where it is not
// a valid one (overlong forms, surrogates and values past U+10FFFF too).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  std::size_t n = 0;
  unsigned min = 0;
  unsigned value = 0;
  // C0 and C1 are left out because they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, min = 0x80, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, min = 0x800, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, min = 0x10000, value = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i + k) & 0x3Fu);
  }
  // E0 80 80 gives 0, below the 0x800 a three-byte form must reach; ED A0 80 gives 0xD800, a
  // surrogate.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return n;
}

std::string Field(std::string_view text) { return EscapedName(text); }

}  // namespace

std::string EscapedName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (const std::size_t n = c >= 0x80 ? Utf8Length(name, i) : 0; n != 0) {
      out.append(name.substr(i, n));
      i += n;
    } else {
      // Four characters, such as \x09 for a tab, and the terminating zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      // Only the one bad byte is passed over, so a valid sequence right after it is still kept
      // whole.
      ++i;
    }
  }
  return out;
}

std::string LogStartLine(std::time_t when, std::string_view source, std::string_view destination) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
  return std::string(stamp) + " back-up of " + Field(source) + " to " + Field(destination) + "\n";
}

std::string LogCopiedLine(std::string_view path, std::uint64_t size) {
  return "copied\t" + Field(path) + "\t" + std::to_string(size) + "\n";
}

std::string LogFailedLine(std::string_view path, std::uint64_t size, std::string_view reason) {
  return "failed\t" + Field(path) + "\t" + std::to_string(size) + "\t" + Field(reason) + "\n";
}

std::string SummaryLine(std::uint64_t copied, std::uint64_t bytes, std::uint64_t directories,
                        std::uint64_t failed) {
  // Unlike the Log lines, this one carries no newline; the caller adds it where needed.
  return std::to_string(copied) + " files copied (" + std::to_string(bytes) + " bytes) from " +
         std::to_string(directories) + " directories, " + std::to_string(failed) + " failed";
}

void BackupLog::Add(const std::string& line) {
  if (file_ != nullptr && failure_.empty()) waiting_ += line;
}

bool BackupLog::Flush() {
  // With no file this reports success, as no failure was ever set.
  if (file_ == nullptr || !failure_.empty()) return failure_.empty();
  if (waiting_.empty()) return true;
  std::string why;
  // A non-empty failure_ is what marks the log as failed, so a failure without a reason still
  // needs a text.
  if (!file_->Append(waiting_, why)) failure_ = why.empty() ? "the record cannot be written" : why;
  waiting_.clear();
  return failure_.empty();
}

}  // namespace gp
