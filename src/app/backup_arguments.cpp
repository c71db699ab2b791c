/*
 * Turns the words of a back-up command line into checked BackupArguments, or into a message saying
 * why not. ReadBackupArguments first sorts options from places, then tests the source on the disk.
 * Both ends then go through RealPathSoFar, so that PathWithin can compare them as plain text. The
 * disk is only looked at, never changed.
 */
#include "app/backup_arguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "host/drive_table.h"

namespace gp {
namespace {

// Empty parts are dropped, so "/a//b/" gives "a" and "b"; "." and ".." are kept for the caller to
// settle.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string path;
  for (const std::string& p : parts) path += "/" + p;
  return path;
}

}  // namespace

bool IsBackupCommandLine(const std::vector<std::string>& args) {
  return !args.empty() && args[0] == "--backup";
}

std::string RealPathSoFar(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') absolute = WorkingDirectory() + "/" + absolute;
  // The longest part that exists, with its links followed; the rest is
  // taken as written, since nothing there can be a link yet.
  std::vector<std::string> parts = Components(absolute);
  // Holds the missing parts, last one first, hence the reverse walk below. With only /mnt/usb
  // there, "/mnt/usb/new/../x" leaves x, .., new; walked back, "new" is added, ".." takes it away,
  // and the result is /mnt/usb/x.
  std::vector<std::string> rest;
  for (;;) {
    char buffer[PATH_MAX];
    if (realpath(Joined(parts).c_str(), buffer) != nullptr) {
      std::vector<std::string> real = Components(buffer);
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        if (*it == "..") {
          if (!real.empty()) real.pop_back();
        } else if (*it != ".") {
          real.push_back(*it);
        }
      }
      return Joined(real);
    }
    // Not even "/" could be resolved: the path goes back as written.
    if (parts.empty()) return absolute;
    rest.push_back(parts.back());
    parts.pop_back();
  }
}

bool PathWithin(const std::string& outer, const std::string& inner) {
  if (outer == "/" || inner == outer) return true;
  // The slash test keeps "/a/bc" from counting as below "/a/b". "/" is settled above, since it
  // ends in its own slash.
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == '/';
}

std::optional<BackupArguments> ReadBackupArguments(const std::vector<std::string>& args,
                                                   std::string& why) {
  BackupArguments out;
  std::vector<std::string> places;
  bool logGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dry-run") {
      out.DryRun = true;
    } else if (a == "--log") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        why = "--log needs a file";
        return std::nullopt;
      }
      // The next word is the file whatever it looks like; a later --log replaces an earlier one.
      out.Log = args[++i];
      logGiven = true;
    } else if (a.size() > 1 && a[0] == '-') {
      why = "unknown option '" + a + "'";
      return std::nullopt;
    } else {
      places.push_back(a);
    }
  }
  if (places.size() != 2 || places[0].empty() || places[1].empty()) {
    why = places.size() < 2 ? "--backup needs a source and a destination"
                            : "--backup takes one source and one destination";
    return std::nullopt;
  }
  struct stat st;
  if (stat(places[0].c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "the source '" + places[0] + "' is no directory";
    return std::nullopt;
  }
  out.Source = RealPathSoFar(places[0]);
  out.Destination = RealPathSoFar(places[1]);
  // Equal paths count as inside too, so a tree is never backed up onto itself.
  if (PathWithin(out.Source, out.Destination)) {
    why = "the destination '" + places[1] + "' is inside the source '" + places[0] + "'";
    return std::nullopt;
  }
  // The default log needs no test: it goes into the destination, which has just passed.
  if (logGiven && PathWithin(out.Source, RealPathSoFar(out.Log))) {
    why = "the log '" + out.Log + "' is inside the source '" + places[0] + "'";
    return std::nullopt;
  }
  return out;
}

}  // namespace gp
