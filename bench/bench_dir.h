#pragma once
// A fresh directory under the system temp dir for a benchmark's fixtures.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace gp_bench {

// "<temp>/gp-<name>-XXXXXX", made; the program ends if it cannot be.
inline std::string MakeBenchDir(const char* name) {
  std::string dir =
      (std::filesystem::temp_directory_path() / (std::string("gp-") + name + "-XXXXXX")).string();
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return dir;
}

}  // namespace gp_bench
