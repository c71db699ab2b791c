#pragma once
// The command line as the shell sees it: the program's own switch, and the
// questions (help, version) that are answered without a terminal and without
// touching any drive.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gp {

// The program's own one-line usage, shown on the screen when a second
// argument follows the switch, and first in the usage text.
inline constexpr std::string_view kUsageLine = "Usage - GP or GP /D";

enum class CommandLineAction {
  Run,      // no argument, or the directory switch first
  Help,     // --help, -h or /?
  Version,  // --version
  Invalid,  // any other first argument
};

// What the first argument of `args` (the arguments after the program name)
// asks for, compared exactly, case included; further arguments do not
// change it.
CommandLineAction ReadCommandLine(const std::vector<std::string>& args);

// True for "/D" and "/d".
bool IsDirectorySwitch(std::string_view arg);

// The usage: the switch, the help and version options, the drive variables,
// the terminal variables and where the settings are kept. Ends in a newline.
std::string UsageText();

// "gp (GleamyPolish) X.Y.Z", the version the build was made from.
std::string VersionText();

// Answers a command line that does not run the program: help and version on
// `out` (exit code 0), an invalid argument with the usage on `err`
// (kUsageExitCode); a failed write gives 1. Nothing for a command line that
// runs the program.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::FILE* out,
                                     std::FILE* err);

}  // namespace gp
