// GP_COPY_THREADS: how many back-up copies may be under way at once.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "host/host_file_service.h"

namespace gp {
namespace {

// The variable belongs to the whole process, so the test puts back what it found, or later tests
// would run with another thread count.
TEST(CopyThreads, FromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    unsigned threads;
  };
  // Out-of-range and malformed values fall back to 4 rather than to the nearest limit: 65 gives 4,
  // not 64.
  const Case cases[] = {
      {std::nullopt, 4}, {"", 4},  {"1", 1},  {"2", 2},  {"64", 64},
      {"65", 4},         {"0", 4}, {"-3", 4}, {"4x", 4}, {"many", 4},
  };
  const char* old = std::getenv("GP_COPY_THREADS");
  // Copied because setenv may overwrite getenv's text.
  const std::optional<std::string> saved =
      old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value.value_or("(unset)"));
    if (k.value)
      setenv("GP_COPY_THREADS", k.value->c_str(), 1);
    else
      unsetenv("GP_COPY_THREADS");
    EXPECT_EQ(CopyThreadsFromEnvironment(), k.threads);
  }
  if (saved)
    setenv("GP_COPY_THREADS", saved->c_str(), 1);
  else
    unsetenv("GP_COPY_THREADS");
}

}  // namespace
}  // namespace gp
