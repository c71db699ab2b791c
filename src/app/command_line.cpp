/*
 * Sorts the first argument into an action and answers help, version and mistakes by itself.
 * AnswerCommandLine returns an exit code when the program is finished, or none when it should go
 * on to run. Texts go out through Answer, which turns a failed write into an exit code of its own.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstring>

#include "frame/program_exit.h"

#ifndef GP_VERSION
#error "GP_VERSION is set by the build, from the project's version"
#endif

namespace gp {

namespace {

// Opens with a line break, which together with the one UsageText adds leaves a blank line under
// kUsageLine.
constexpr std::string_view kUsageBody = R"(
  gp                 show the directory tree of the start drive
  gp /D              open the start directory's file list first, now and in
                     later runs (until Load To is set back to Tree)
  gp --help, -h, /?  this text
  gp --version       the version
  gp --backup SOURCE DEST [--dry-run] [--log FILE]
                     copy every changed file of the tree SOURCE into DEST
                     under its relative path, without a terminal; --dry-run
                     only names them; the record goes to DEST/gpbackup.log
                     or FILE. From cron, every night at 2:30:
                       30 2 * * * gleamypolish --backup $HOME/work /mnt/usb
                     Exit: 0 done, 1 some failed, 2 usage, 3 I/O error,
                     130 and 143 stopped by SIGINT and SIGTERM

Drives are directories of this computer:
  GP_DRIVE_A ... GP_DRIVE_Z  the root directory of each drive; C: is the
                             working directory unless GP_DRIVE_C is set
  GP_FLOPPIES                floppy drives, 1 to 4 (B: needs 2); without it
                             2 when GP_DRIVE_B is set, else 1
The terminal:
  ESCDELAY   milliseconds a lone ESC waits for the rest of a key (default 25)
  NO_COLOR   when set, monochrome
Copies:
  GP_COPY_THREADS  files copied ahead at once in a batch, 1 to 64 (default 4);
                   1 copies one file at a time
Settings: gpprms.dat in the root of the start drive.
Manual: man gp
)";

// The flush belongs to the test: fwrite may only fill the buffer, and a full disk then shows when
// it is emptied.
bool Put(std::string_view text, std::FILE* to) {
  return std::fwrite(text.data(), 1, text.size(), to) == text.size() && std::fflush(to) == 0;
}

// The exit code once `text` has been written to `to`: `code`, or 1 when the
// write failed (a full disk, a closed pipe), said on `err` where it can be.
int Answer(std::string_view text, std::FILE* to, std::FILE* err, int code) {
  // Cleared first, so that an old error is not reported as the reason; if it is still 0 after a
  // failure, the message goes without one.
  errno = 0;
  if (Put(text, to)) return code;
  // Saved before the string work below, which may change errno.
  const int why = errno;
  std::string message = "gp: cannot write the answer";
  if (why != 0) message += std::string(": ") + std::strerror(why);
  message += '\n';
  // When `err` itself has just failed, a second message there would be pointless.
  if (to != err) Put(message, err);
  return 1;
}

}  // namespace

bool IsDirectorySwitch(std::string_view arg) { return arg == "/D" || arg == "/d"; }

// Only the first argument decides: "--version x" still prints the version. "--backup" comes out as
// Invalid, so a caller has to ask IsBackupCommandLine before this.
CommandLineAction ReadCommandLine(const std::vector<std::string>& args) {
  if (args.empty() || IsDirectorySwitch(args[0])) return CommandLineAction::Run;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "/?") return CommandLineAction::Help;
  if (first == "--version") return CommandLineAction::Version;
  return CommandLineAction::Invalid;
}

std::string UsageText() { return std::string(kUsageLine) + "\n" + std::string(kUsageBody); }

// GP_VERSION is joined on by the preprocessor, so the build must define it as a quoted string
// literal.
std::string VersionText() { return "gp (GleamyPolish) " GP_VERSION; }

std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::FILE* out,
                                     std::FILE* err) {
  switch (ReadCommandLine(args)) {
    case CommandLineAction::Run:
      return std::nullopt;
    case CommandLineAction::Help:
      return Answer(UsageText(), out, err, 0);
    case CommandLineAction::Version:
      return Answer(VersionText() + "\n", out, err, 0);
    case CommandLineAction::Invalid:
      break;
  }
  // Invalid comes only from a non-empty list, so args[0] exists. The answer is an error, so it
  // goes to `err` and leaves `out` empty for a script that reads it.
  return Answer("gp: unknown argument '" + args[0] + "'\n" + UsageText(), err, err, kUsageExitCode);
}

}  // namespace gp
