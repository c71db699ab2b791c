/*
 * Checks how the command line is read and answered: which action the arguments select, how the
 * usage text is laid out, and which exit code each answer gives. The tests share no state, and two
 * of them loop over tables, so a new case is one more row.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gp {
namespace {

// Gives failures a readable word in place of an enum value; "?" is reached only by a value outside
// the four.
const char* Name(CommandLineAction a) {
  switch (a) {
    case CommandLineAction::Run:
      return "Run";
    case CommandLineAction::Help:
      return "Help";
    case CommandLineAction::Version:
      return "Version";
    case CommandLineAction::Invalid:
      return "Invalid";
  }
  return "?";
}

TEST(CommandLine, TheFirstArgumentDecidesExactly) {
  struct Case {
    std::vector<std::string> args;
    CommandLineAction action;
  };
  // No arguments means Run, but one empty argument is Invalid. Both cases of /D are accepted,
  // while --HELP and -H are not. Later arguments change nothing: /D before --help runs, and x
  // before /D is refused.
  const Case cases[] = {
      {{}, CommandLineAction::Run},
      {{"/D"}, CommandLineAction::Run},
      {{"/d"}, CommandLineAction::Run},
      {{"/D", "extra"}, CommandLineAction::Run},
      {{"/D", "--help"}, CommandLineAction::Run},
      {{"--help"}, CommandLineAction::Help},
      {{"-h"}, CommandLineAction::Help},
      {{"/?"}, CommandLineAction::Help},
      {{"--help", "x"}, CommandLineAction::Help},
      {{"--version"}, CommandLineAction::Version},
      {{"x"}, CommandLineAction::Invalid},
      {{"/DX"}, CommandLineAction::Invalid},
      {{"-d"}, CommandLineAction::Invalid},
      {{"/"}, CommandLineAction::Invalid},
      {{"D"}, CommandLineAction::Invalid},
      {{""}, CommandLineAction::Invalid},
      {{"--HELP"}, CommandLineAction::Invalid},
      {{"-H"}, CommandLineAction::Invalid},
      {{"--versio"}, CommandLineAction::Invalid},
      {{"-v"}, CommandLineAction::Invalid},
      {{"x", "/D"}, CommandLineAction::Invalid},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The quotes make an empty argument visible in the failure message.
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    EXPECT_STREQ(Name(ReadCommandLine(c.args)), Name(c.action)) << shown;
  }
}

TEST(CommandLine, TheUsageStartsWithTheProgramsLineAndFitsATerminal) {
  std::string usage = UsageText();
  // Searching backwards from position 0 can match only there, so this is a starts-with test.
  EXPECT_EQ(usage.rfind(std::string(kUsageLine) + "\n", 0), 0u);
  // Checked separately because getline reads a last line the same way with or without its newline.
  ASSERT_EQ(usage.back(), '\n');
  std::istringstream lines(usage);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_LT(line.size(), 80u) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
  }
}

// The exit codes a script tells the answers by: a wrong command line has 2,
// which no failure of the machine shares (an I/O error ends with 3).
TEST(CommandLine, AnswersEndWithTheirOwnExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {{{"--help"}, 0}, {{"--version"}, 0}, {{"x"}, 2}, {{"-d", "/D"}, 2}};
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Stops the test here, as fclose must not be given a null stream.
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(AnswerCommandLine(c.args, out, err), c.code) << c.args[0];
    std::fclose(out);
    std::fclose(err);
  }
  // No exit code means there was nothing to answer and the program is to run.
  EXPECT_EQ(AnswerCommandLine({"/D"}, stdout, stderr), std::nullopt);
}

}  // namespace
}  // namespace gp
