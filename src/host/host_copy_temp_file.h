#pragma once
// The start of a back-up copy: its temporary file in the destination
// directory, made and opened, the one way for the copy made through the
// service's handles and for the copies made ahead on other threads.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/host_attrib_store.h"
#include "host/host_entries.h"
#include "host/host_errors.h"
#include "host/host_file_handles.h"

namespace gp {

// Where a copy goes.
struct CopyStart {
  std::shared_ptr<const DirFd> dir;  // the destination directory
  std::string dirPath;               // its host path
  dev_t dev = 0;                     // its file system
  char drive = 0;
  std::string finalName;  // the source's host name, the copy's at the commit
  bool replaces = false;  // an older back-up has finalName
  // Nothing was looked at under finalName: the commit takes it only where
  // nothing has it.
  bool noReplace = false;
  // A copy that replaces nothing is made without a name (O_TMPFILE) first,
  // where its file system makes such files.
  bool unnamed = false;
  // Made with the source's permission bits already (the umask leaves them
  // whole, no default ACL has a say); elsewhere made private and given them
  // at the commit.
  bool modeGiven = false;
  std::uint32_t unitSize = 1;
  // Where the drive keeps attributes without extended ones; null elsewhere.
  AttribStore* store = nullptr;
  std::string storeKey;
};

// Makes the temporary of a copy of the regular file `source` (its stat)
// as `start` says: unnamed where it may be (unnamedRefused told true where
// the file system makes no unnamed files), else under the first name
// `nextName` gives that nothing has, of at most `tries`, entered in the
// live copies and locked. `copy` is the open temporary, its archive bit
// stored, its blocks reserved where the source has no holes.
HostStatus StartCopyFile(const CopyStart& start, const struct stat& source,
                         const std::function<std::string()>& nextName, int tries, bool& unnamedRefused,
                         std::unique_ptr<OpenFile>& copy);

// A new file without a name in the directory open as dirFd (O_TMPFILE),
// for a copy that replaces nothing; -1 where none is made, and
// `unsupported` tells that the file system makes none at all (rather than
// refusing this one: no room, no permission).
int OpenUnnamedCopy(int dirFd, mode_t mode, bool& unsupported);

}  // namespace gp
