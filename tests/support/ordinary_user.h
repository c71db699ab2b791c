#pragma once
// Runs a check as an ordinary user, for the refusals that only mode bits
// make: root reads a directory of mode 000 all the same. Root can give its
// rights up only for good, so it does so in a forked child, as user and
// group nobody, who is first made the owner of the drive's files; an
// ordinary user runs the check in its own process.
//
//   std::optional<std::string> report = test::AsOrdinaryUser(
//       drive.Root(), drive.HostPath("LOCKED"), [&] { return Check(); });
//   if (!report) GTEST_SKIP() << "no user here for whom LOCKED is unreadable";
//   EXPECT_EQ(*report, "");
//
// The body returns what went wrong, "" when every check held (Findings
// collects it). In the child a gtest assertion would be lost with it, so the
// body must not use them.

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gp::test {

// What went wrong in a body run as an ordinary user, one line per check that
// did not hold.
class Findings {
 public:
  void Check(bool held, std::string_view what) {
    if (held) return;
    text_ += what;
    text_ += '\n';
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

namespace ordinary_user_detail {

inline constexpr uid_t kNobody = 65534;
// The child's exit status for "no user who may not read the path" (the
// automake convention for a skipped test).
inline constexpr int kSkipStatus = 77;

inline bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

inline std::string Run(const std::function<std::string()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  } catch (...) {
    return "an exception";
  }
}

inline void GiveTreeTo(const std::string& root, uid_t user, gid_t group) {
  lchown(root.c_str(), user, group);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    lchown(it->path().c_str(), user, group);
}

}  // namespace ordinary_user_detail

// Runs `body` as a user for whom `denied` is unreadable and returns its
// report; nullopt when there is no such user here (not root and `denied`
// still readable, or root unable to become nobody). As root, the files
// under `driveRoot` belong to nobody afterwards; `asRoot`, when given, runs
// then, before the body (to give a file back to another owner).
inline std::optional<std::string> AsOrdinaryUser(const std::string& driveRoot,
                                                 const std::string& denied,
                                                 const std::function<std::string()>& body,
                                                 const std::function<void()>& asRoot = {}) {
  namespace d = ordinary_user_detail;
  if (geteuid() != 0) {
    if (d::Readable(denied)) return std::nullopt;
    return d::Run(body);
  }
  d::GiveTreeTo(driveRoot, d::kNobody, d::kNobody);
  if (asRoot) asRoot();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  std::fflush(nullptr);  // nothing buffered may be written twice
  pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return "fork failed";
  }
  if (child == 0) {
    close(pipeFds[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(d::kNobody, d::kNobody, d::kNobody) != 0 ||
        setresuid(d::kNobody, d::kNobody, d::kNobody) != 0 || d::Readable(denied))
      _exit(d::kSkipStatus);
    const std::string report = d::Run(body);
    for (std::size_t done = 0; done < report.size();) {
      ssize_t n = write(pipeFds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // No exit handlers: the parent's test state is not the child's to end.
    _exit(report.empty() ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == d::kSkipStatus) return std::nullopt;
  if (WIFSIGNALED(status))
    report += "; killed by signal " + std::to_string(WTERMSIG(status));
  else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && report.empty()))
    report += "child failed without a report";
  return report;
}

}  // namespace gp::test
