/*
 * Builds the map from drive letters to host directories out of environment settings and a working
 * directory, then derives the start position and floppy count from it. The order matters: the
 * roots are filled in first, C: gets its default next, and only then are the roots compared with
 * the working directory. Stored roots are normalised as text alone; symbolic links are resolved
 * just for that comparison.
 */
#include "host/drive_table.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace gp {
namespace {

// Lexically normal absolute form: no ".", "..", doubled or trailing slashes.
std::string NormalAbsolute(const std::string& path, const std::string& base) {
  // Purely textual, so the directory need not exist: "games/../dos/" against "/srv" becomes
  // "/srv/dos". The loop below spares a lone "/".
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(base) / p;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Canonical form when the directory exists, else the lexical one.
std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  return path;
}

// Components of `inner` below `outer` when outer contains it (both
// canonical); false otherwise.
bool Below(const std::string& outer, const std::string& inner, std::vector<std::string>& parts) {
  // Compares whole components, not characters: "/srv/dos" holds "/srv/dos/games/x", giving
  // {"games", "x"}, but does not hold "/srv/dosbox". When false, parts is left as it was.
  std::filesystem::path o(outer), i(inner);
  auto oi = o.begin();
  auto ii = i.begin();
  for (; oi != o.end(); ++oi, ++ii) {
    if (oi->empty()) continue;  // the empty last element of "/"
    if (ii == i.end() || *oi != *ii) return false;
  }
  parts.clear();
  for (; ii != i.end(); ++ii) {
    if (!ii->empty()) parts.push_back(ii->string());
  }
  return true;
}

}  // namespace

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

char UpperDriveLetter(char letter) {
  return (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
}

const std::string& DriveTable::Root(char letter) const {
  // Returned by reference, so the empty string must outlive the call.
  static const std::string kNone;
  int i = DriveIndex(letter);
  return i < 0 ? kNone : Roots[static_cast<std::size_t>(i)];
}

bool DriveTable::HasDrive(char letter) const { return !Root(letter).empty(); }

void DriveTable::SetDrive(char letter, const std::string& hostDir, const std::string& workingDir) {
  int i = DriveIndex(letter);
  if (i < 0) return;
  std::string base = workingDir.empty() ? WorkingDirectory() : workingDir;
  // An empty hostDir removes the drive, since an empty root means there is none.
  Roots[static_cast<std::size_t>(i)] = hostDir.empty() ? std::string() : NormalAbsolute(hostDir, base);
}

DriveTable MakeDriveTable(const Environment& env, const std::string& workingDir) {
  DriveTable table;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto it = env.find(std::string("GP_DRIVE_") + letter);
    if (it != env.end() && !it->second.empty()) table.SetDrive(letter, it->second, workingDir);
  }
  if (!table.HasDrive('C')) table.SetDrive('C', workingDir, workingDir);

  std::string here = Canonical(workingDir);
  std::size_t deepest = 0;
  bool found = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!table.HasDrive(letter)) continue;
    std::string root = Canonical(table.Root(letter));
    std::vector<std::string> parts;
    if (!Below(root, here, parts)) continue;
    std::filesystem::path rootPath(root);
    // Counts the root's components, "/" included: "/srv" is 2 and "/srv/dos" is 3, so the latter
    // wins for a start in "/srv/dos/games". On equal depth the earlier letter stays.
    auto depth = static_cast<std::size_t>(std::distance(rootPath.begin(), rootPath.end()));
    if (!found || depth > deepest) {
      found = true;
      deepest = depth;
      table.StartDrive = letter;
      table.StartDir = parts;
    }
  }
  if (!found) {
    table.StartDrive = 'C';
    table.StartDir.clear();
  }

  table.FloppyCount = table.HasDrive('B') ? 2 : 1;
  auto floppies = env.find("GP_FLOPPIES");
  if (floppies != env.end()) {
    const std::string& v = floppies->second;
    // Exactly one digit is accepted; "0", "5" or "12" leaves the count derived from B: in place.
    if (v.size() == 1 && v[0] >= '1' && v[0] <= '4') table.FloppyCount = v[0] - '0';
  }
  return table;
}

Environment ProcessEnvironment() {
  Environment env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string entry(*e);
    // Splits at the first '=', so a value may itself contain more of them. If a name occurs twice,
    // emplace keeps the first.
    std::size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return env;
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

}  // namespace gp
