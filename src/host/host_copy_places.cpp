// The places a copy of a whole tree needs on the host: the directories of
// the copies, made under the host names of the directories copied, the
// test that a destination lies outside the tree, and the record beside the
// copies.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "dos/dos_names.h"
#include "host/host_append_file.h"
#include "host/host_entries.h"
#include "host/host_file_service.h"

namespace gp {
namespace {

// A host name that names one entry of a directory: no separator, no NUL,
// not the directory itself or its parent.
bool IsSingleHostName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The record of a drive's back-ups is no changed file of the drive: after
// each append its attributes are stored again without the archive bit.
class UncountedAppendFile : public AppendFile {
 public:
  UncountedAppendFile(std::unique_ptr<AppendFile> file, FileService& fs, std::string dosPath)
      : file_(std::move(file)), fs_(fs), dosPath_(std::move(dosPath)) {}
  bool Append(std::string_view text, std::string& why) override {
    if (!file_->Append(text, why)) return false;
    std::uint8_t attributes = 0;
    if (fs_.GetAttributes(dosPath_, attributes) && (attributes & attr::Archive) != 0) {
      (void)fs_.SetAttributes(dosPath_, attributes & ~attr::Archive);
    }
    // Kept changed it would only be copied once more: no failure of the record's.
    (void)fs_.IoErrorCode();
    return true;
  }

 private:
  std::unique_ptr<AppendFile> file_;
  FileService& fs_;
  std::string dosPath_;
};

}  // namespace

bool HostFileService::DosNameIn(const std::string& root, const std::string& dir,
                                const std::string& hostName, std::string& dos) {
  std::vector<std::string> hostNames;
  struct stat ds;
  if (stat(dir.c_str(), &ds) != 0) return Report(CallFailed("cannot look at", dir, LastError()));
  if (SysError why = ListHostNames(root, dir, hostNames); !why.Ok())
    return Report(CallFailed("cannot read", dir, why, DosError::PathNotFound));
  const std::vector<std::string> dosNames = names_.DosNames(dir, ds, hostNames);
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    if (hostNames[i] != hostName) continue;
    dos = dosNames[i];
    if (!dos.empty()) return true;
  }
  return Fail(DosError::FileNotFound, HostJoin(dir, hostName) + ": no DOS name");
}

bool HostFileService::MakeCopyDirectory(std::string_view parent, std::string_view hostName,
                                        std::string& made) {
  ResolvedPath where;
  if (!Report(resolver_.Resolve(std::string(parent) + "*", true, where, DosError::PathNotFound)))
    return false;
  if (!IsSingleHostName(hostName)) {
    return Fail(DosError::InvalidName, "not a name: " + std::string(hostName));
  }
  const std::string dir = where.HostPath();
  const std::string name(hostName);
  const std::string host = HostJoin(dir, name);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    const SysError missing = LastError();
    if (!missing.Missing()) return Report(CallFailed("cannot look at", host, missing));
    if (mkdir(host.c_str(), 0777) != 0) {
      const SysError why = LastError();
      if (why.code != EEXIST)
        return Report(CallFailed("cannot make", host, why, DosError::PathNotFound));
    } else {
      names_.Added(dir, name);
      if (AttribStore* store = stores_.InDir(where.root, dir)) store->Drop(store->KeyOf(dir, name));
    }
    if (lstat(host.c_str(), &st) != 0) return Report(CallFailed("cannot look at", host, LastError()));
  }
  if (S_ISLNK(st.st_mode)) return Fail(DosError::LinkOutOfDrive, host + ": a symbolic link");
  if (!S_ISDIR(st.st_mode)) return Fail(DosError::AccessDenied, host + ": not a directory");
  // A name that is its own upper-case DOS name owns that name outright,
  // whatever else the directory holds: only another name needs the
  // directory's names read to learn its alias.
  std::string dos;
  if (IsExactDosName(name) && !IsPrivateHostName(name)) {
    dos = name;
  } else if (!DosNameIn(where.root, dir, name, dos)) {
    return false;
  }
  made = std::string(parent) + dos + "\\";
  return true;
}

bool HostFileService::Encloses(std::string_view outer, std::string_view inner, bool& inside) {
  inside = false;
  std::string real[2];
  const std::string_view paths[2] = {outer, inner};
  for (int i = 0; i < 2; ++i) {
    ResolvedPath r;
    if (!Report(resolver_.Resolve(std::string(paths[i]) + "*", true, r, DosError::PathNotFound)))
      return false;
    const std::string host = r.HostPath();
    char buffer[PATH_MAX];
    if (realpath(host.c_str(), buffer) == nullptr)
      return Report(CallFailed("cannot look at", host, LastError(), DosError::PathNotFound));
    real[i] = buffer;
  }
  const std::string& o = real[0];
  const std::string& in = real[1];
  inside = in == o || o == "/" ||
           (in.size() > o.size() && in.compare(0, o.size(), o) == 0 && in[o.size()] == '/');
  return true;
}

std::string HostFileService::HostPathOf(std::string_view directory) {
  ResolvedPath where;
  if (!resolver_.Resolve(std::string(directory) + "*", true, where, DosError::PathNotFound).Ok())
    return {};
  return where.HostPath();
}

std::unique_ptr<AppendFile> HostFileService::OpenAppendFile(std::string_view directory,
                                                            std::string_view hostName) {
  ResolvedPath where;
  if (!Report(resolver_.Resolve(std::string(directory) + "*", true, where, DosError::PathNotFound)))
    return nullptr;
  if (!IsSingleHostName(hostName)) {
    (void)Fail(DosError::InvalidName, "not a name: " + std::string(hostName));
    return nullptr;
  }
  const std::string dir = where.HostPath();
  const std::string name(hostName);
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    (void)Report(CallFailed("cannot open", dir, LastError(), DosError::PathNotFound));
    return nullptr;
  }
  struct stat st;
  const bool existed = fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  std::string why;
  std::unique_ptr<AppendFile> file = OpenHostAppendFileAt(dirFd, name, HostJoin(dir, name), why);
  close(dirFd);
  if (!file) {
    (void)Fail(DosError::AccessDenied, why);
    return nullptr;
  }
  if (!existed) names_.Added(dir, name);
  std::string dos;
  if (!DosNameIn(where.root, dir, name, dos)) {
    // Without a DOS name it is no file of the drive, and so never counted.
    (void)IoErrorCode();
    return file;
  }
  return std::make_unique<UncountedAppendFile>(std::move(file), *this, std::string(directory) + dos);
}

}  // namespace gp
