#pragma once
// Whether a drive's root can have changed since it was last looked at.
//
// Every call of the file service first makes sure its drive's root is still
// there, the same directory and as readable; a look at the root's path for
// each of the many calls of one back-up costs more than the rest of the
// work of some calls. So a root that was found as it should be is watched:
// the root itself and every directory above it, for changes of the names
// on the way, of their permissions, and for their removal or moving, and
// the machine's mounts (through /proc/self/mountinfo) for a file system
// mounted or unmounted anywhere. While nothing of that has happened the
// root is as it was found, and one poll tells so.
//
// Roots that cannot be watched that way are looked at on every call, as
// before: where a component of the path is a symbolic link, where a file
// system on the way does not report every change, where watches run out.

#include <sys/stat.h>

#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gp {

class RootWatch {
 public:
  RootWatch();
  ~RootWatch();
  RootWatch(const RootWatch&) = delete;
  RootWatch& operator=(const RootWatch&) = delete;

  // Before a root is looked at: watches its path, so that anything that
  // happens from now on is reported. False where it cannot be watched.
  bool Arm(int drive, const std::string& root);
  // After the look found the root ready: what it found. A root armed but
  // never confirmed counts as changed.
  void Confirm(int drive, const struct stat& st);
  // Forgets the drive's watches (its root was found missing or changed).
  void Disarm(int drive);

  // Adds another descriptor to the one wait Quiet makes.
  void AlsoWatch(int fd);

  // One look at the watches, the mounts and the other descriptor (otherQuiet
  // tells whether it had nothing to read). Gives true, with the stat the
  // root was confirmed with, when the drive's root is as it was then.
  bool Quiet(int drive, struct stat& st, bool& otherQuiet);
  // What Quiet would answer from the last poll, where that poll found
  // nothing to tell and nothing was armed since; false where it cannot say.
  bool QuietStill(int drive, struct stat& st, bool& otherQuiet) const;

 private:
  struct Use {
    int drive;
    std::string child;  // the name on the way below this directory; empty for the root itself
  };
  // Reads the queued events, marking the drives they touch.
  void Drain();
  void Changed(int drive) { confirmed_[static_cast<std::size_t>(drive)] = false; }

  int inotify_ = -1;
  int mounts_ = -1;
  int epoll_ = -1;  // ready when any of them has something to tell
  bool other_ = false;
  bool lastQuiet_ = false;                          // the last poll found nothing
  std::unordered_map<int, std::vector<Use>> uses_;  // watch -> who depends on it
  std::array<std::vector<int>, 26> watches_{};      // drive -> its watches
  std::array<bool, 26> confirmed_{};
  std::array<struct stat, 26> stats_{};
};

}  // namespace gp
