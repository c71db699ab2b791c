#pragma once
// The command line's view of a running back-up: one line on standard
// error, rewritten in place at most ten times a second, and only where
// standard error is a terminal (a cron job's mail gets the summary alone).

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "ops/whole_tree_run.h"

namespace gp {

class BackupProgress : public WholeTreeWatcher {
 public:
  // stop: asked between two files.
  BackupProgress(std::FILE* to, std::function<bool()> stop);
  void Starting(std::string_view path, std::uint64_t size, const WholeTreeCounts& counts) override;
  void Moving(std::uint64_t fileBytes, const WholeTreeCounts& counts) override;
  bool Stop() override { return stop_(); }
  // Clears the line.
  void Done();

 private:
  void Draw(const WholeTreeCounts& counts, std::uint64_t fileBytes);

  std::FILE* to_;
  std::function<bool()> stop_;
  bool shown_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_{};
  std::string path_;
  bool drew_ = false;
};

}  // namespace gp
