#pragma once
// The record of whole-tree back-ups, gpbackup.log: UTF-8 text, one run
// after the other, each a line naming when, from where and to where, a
// line for each file copied or failed, and the summary line.
//
//   2024-05-01 09:30:00 +0000 back-up of /home/ann/work to /media/stick
//   copied<TAB>src/main.c<TAB>1234
//   failed<TAB>notes/secret.txt<TAB>99<TAB>Cannot read the file: Permission denied
//   1 files copied (1234 bytes) from 1 directories, 1 failed
//
// The lines of a run are written out as its copies are: a line for a copy
// goes out only once the copy is on the medium and its source marked.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace gp {

class AppendFile;

inline constexpr std::string_view kBackupLogName = "gpbackup.log";

// A host name as the record and a terminal may show it: bytes below 0x20,
// 0x7F, a backslash and bytes that are no part of valid UTF-8 become \xHH
// (a backslash \\), so that no name can break a line or drive a terminal.
std::string EscapedName(std::string_view name);

std::string LogStartLine(std::time_t when, std::string_view source, std::string_view destination);
std::string LogCopiedLine(std::string_view path, std::uint64_t size);
std::string LogFailedLine(std::string_view path, std::uint64_t size, std::string_view reason);
// "N files copied (B bytes) from D directories, F failed".
std::string SummaryLine(std::uint64_t copied, std::uint64_t bytes, std::uint64_t directories,
                        std::uint64_t failed);

// The lines of one run, kept until Flush writes them to the record (none
// where there is no record). The first failure to write is kept and
// nothing more is written after it.
class BackupLog {
 public:
  explicit BackupLog(AppendFile* file) : file_(file) {}
  void Add(const std::string& line);
  // True while every line so far is written out.
  bool Flush();
  const std::string& Failure() const { return failure_; }

 private:
  AppendFile* file_;
  std::string waiting_;
  std::string failure_;
};

}  // namespace gp
