#include "host/host_file_handles.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "dos/dos_time.h"
#include "host/drive_table.h"
#include "host/host_attrib_store.h"
#include "host/host_attributes.h"
#include "host/host_stamp.h"

namespace gp {
namespace {

constexpr FileHandle kFirstHandle = 5;  // 0..4 are the standard devices on DOS

// Writes are collected only where much more than a buffer is free, so that
// a disk filling up is met by the write it fills up at, with its count of
// units; elsewhere a failure is only known when the buffer is written out.
constexpr std::uint64_t kRoomForBuffering = std::uint64_t{64} << 20;

// stopAt, when not 0, is as many bytes as the file was just seen to have
// left: once they are read, asking on only to be told the end is near is
// not worth a call. (A file that grew meanwhile gives the rest to the next
// read.)
SysError ReadAll(int fd, unsigned char* buffer, std::size_t want, std::size_t& got,
                 std::size_t stopAt = 0) {
  got = 0;
  while (got < want) {
    ssize_t n = read(fd, buffer + got, want - got);
    if (n < 0) {
      const SysError why = LastError();
      if (why.code == EINTR) continue;
      return why;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (stopAt != 0 && got >= stopAt) break;
  }
  return {};
}

// Writes all of bytes; done counts what made it, also on failure. A write
// that takes nothing is a full disk.
SysError WriteAll(int fd, const unsigned char* bytes, std::size_t want, std::size_t& done) {
  done = 0;
  while (done < want) {
    ssize_t n = write(fd, bytes + done, want - done);
    if (n < 0) {
      const SysError why = LastError();
      if (why.code == EINTR) continue;
      return why;
    }
    if (n == 0) return SysError{ENOSPC};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

bool AllZero(const unsigned char* bytes, std::size_t size) {
  return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

bool RoomyFor(std::uint64_t freeBytes) { return freeBytes >= kRoomForBuffering + kWriteBuffer; }

HostStatus NoHandle() { return HostStatus::Failed(DosError::InvalidHandle, "no such file handle"); }
HostStatus EarlierWriteFailed(DosError failure) {
  return HostStatus::Failed(failure, "an earlier write failed");
}

HostStatus SeekFailed(SysError why) {
  return HostStatus::Failed(DosError::GeneralFailure, DescribeFailure("cannot seek in", "file", why));
}

}  // namespace

void OpenFile::Wrote(std::size_t bytes) {
  if (at < 0) return;
  at += static_cast<std::int64_t>(bytes);
  if (size >= 0) size = std::max(size, at);
}

HostStatus OpenFile::MarkArchive() {
  if (archiveMarked) return {};
  if (SysError refused =
          store != nullptr ? MarkArchiveInStore(*store, storeKey) : MarkArchiveStored(fd);
      !refused.Ok()) {
    return CallFailed("cannot set the archive bit of", "file", refused);
  }
  archiveMarked = true;
  return {};
}

HostStatus OpenFile::Flush() {
  if (failure != DosError::None) return EarlierWriteFailed(failure);
  if (pending.empty()) return {};
  std::size_t done = 0;
  const SysError unwritten = WriteAll(fd, pending.data(), pending.size(), done);
  const std::size_t back = pending.size() - pendingPos;
  Wrote(done);
  pending.clear();
  pendingPos = 0;
  if (!unwritten.Ok()) {
    failure = WriteErrorOf(unwritten.code);
    at = size = -1;
    return HostStatus::Failed(failure, DescribeFailure("cannot write", "file", unwritten));
  }
  // A Seek into the collected bytes left the position short of their end.
  if (back != 0) {
    const off_t to = lseek(fd, -static_cast<off_t>(back), SEEK_CUR);
    at = to;
    if (to < 0) {
      const SysError why = LastError();
      failure = DosError::GeneralFailure;
      return HostStatus::Failed(failure, DescribeFailure("cannot seek in", "file", why));
    }
  }
  return {};
}

HostFileHandles::~HostFileHandles() {
  for (auto& f : files_) {
    if (!f) continue;
    // Nobody is left to hear of a failure; the bytes are written all the same.
    std::size_t done = 0;
    if (f->failure == DosError::None)
      static_cast<void>(WriteAll(f->fd, f->pending.data(), f->pending.size(), done));
    close(f->fd);
    if (!f->tempName.empty() && !f->unnamed) unlinkat(f->copyDir->fd, f->tempName.c_str(), 0);
  }
}

HostStatus HostFileHandles::Open(int dirFd, const std::string& name, const std::string& path,
                                 OpenMode mode, std::uint32_t unitSize, FileHandle& handle) {
  handle = kNoFile;
  int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  // Non-blocking so that an entry swapped for a FIFO since the lookup cannot
  // hang the open; it is refused just below. (Opening for reading and
  // writing never waits.)
  const bool wait = flags != O_RDWR;
  const int how = flags | O_CLOEXEC | O_NOCTTY | (wait ? O_NONBLOCK : 0);
  int fd = dirFd >= 0 ? openat(dirFd, name.c_str(), how) : open(path.c_str(), how);
  if (fd < 0) return CallFailed("cannot open", path, LastError());
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return HostStatus::Failed(DosError::AccessDenied, path + ": not a file");
  }
  // F_SETFL changes only the status flags, so the ones given to open() serve.
  if (wait && fcntl(fd, F_SETFL, flags) != 0) {
    const SysError why = LastError();
    close(fd);
    return CallFailed("cannot open", path, why);
  }
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->unit = unitSize;
  f->writable = mode != OpenMode::Read;
  f->looked = st;
  f->lookFresh = true;
  handle = Add(std::move(f));
  return {};
}

FileHandle HostFileHandles::Add(std::unique_ptr<OpenFile> file) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i]) {
      files_[i] = std::move(file);
      return kFirstHandle + static_cast<FileHandle>(i);
    }
  }
  files_.push_back(std::move(file));
  return kFirstHandle + static_cast<FileHandle>(files_.size() - 1);
}

OpenFile* HostFileHandles::At(FileHandle file) {
  if (file < kFirstHandle) return nullptr;
  const auto i = static_cast<std::size_t>(file - kFirstHandle);
  return i < files_.size() ? files_[i].get() : nullptr;
}

OpenFile* HostFileHandles::Find(FileHandle file) {
  OpenFile* f = At(file);
  if (f == nullptr) return nullptr;
  // Give back what the text buffer read ahead, so block calls see the
  // position the program expects.
  if (f->textPos < f->text.size()) {
    f->at = lseek(f->fd, -static_cast<off_t>(f->text.size() - f->textPos), SEEK_CUR);
  }
  f->text.clear();
  f->textPos = 0;
  f->textEnd = false;
  return f;
}

void HostFileHandles::Release(FileHandle file) {
  OpenFile* f = At(file);
  if (f == nullptr) return;
  // The next file's writes are collected in the same memory.
  if (f->pending.capacity() > spare_.capacity()) spare_.swap(f->pending);
  files_[static_cast<std::size_t>(file - kFirstHandle)].reset();
}

void HostFileHandles::SawFreeSpace(char drive, std::uint64_t freeBytes) {
  const int index = DriveIndex(drive);
  if (index < 0) return;
  Space& seen = space_[static_cast<std::size_t>(index)];
  seen.freeBytes = freeBytes;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &seen.when);
}

bool HostFileHandles::Roomy(const OpenFile& f) {
  // A back-up asks for the destination's free space just before it makes
  // each copy; a figure that fresh serves as well as asking again.
  if (f.drive != 0) {
    const Space& seen = space_[static_cast<std::size_t>(DriveIndex(f.drive))];
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t age = (static_cast<std::int64_t>(now.tv_sec) - seen.when.tv_sec) * 1000000000 +
                             (now.tv_nsec - seen.when.tv_nsec);
    if ((seen.when.tv_sec != 0 || seen.when.tv_nsec != 0) && age < 1000000000) {
      return RoomyFor(seen.freeBytes);
    }
  }
  struct statvfs vfs;
  if (fstatvfs(f.fd, &vfs) != 0) return false;
  std::uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  const std::uint64_t freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  // The copies of a batch after this one take the figure as fresh.
  if (f.drive != 0) SawFreeSpace(f.drive, freeBytes);
  return RoomyFor(freeBytes);
}

HostStatus HostFileHandles::SetUnitSize(FileHandle file, std::uint32_t unitSize) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  // Collected bytes are bytes whatever the unit: they stay collected.
  if (f->failure != DosError::None) return EarlierWriteFailed(f->failure);
  if (unitSize == 0) return HostStatus::Failed(DosError::GeneralFailure, "unit size 0");
  f->unit = unitSize;
  return {};
}

HostStatus HostFileHandles::BlockRead(FileHandle file, void* buffer, std::uint32_t units,
                                      std::uint32_t& unitsRead) {
  unitsRead = 0;
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  std::size_t left = 0;
  if (f->lookFresh && f->at >= 0 && f->looked.st_size > f->at) {
    left = static_cast<std::size_t>(f->looked.st_size - f->at);
  }
  f->lookFresh = false;
  if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
  std::size_t got = 0;
  const SysError unread = ReadAll(f->fd, static_cast<unsigned char*>(buffer),
                                  static_cast<std::size_t>(units) * f->unit, got, left);
  if (f->at >= 0) f->at += static_cast<std::int64_t>(got);
  unitsRead = static_cast<std::uint32_t>(got / f->unit);
  if (!unread.Ok()) {
    return HostStatus::Failed(unread.code == EBADF ? DosError::AccessDenied : DosError::ReadFault,
                              DescribeFailure("cannot read", "file", unread));
  }
  return {};
}

HostStatus HostFileHandles::BlockWrite(FileHandle file, const void* buffer, std::uint32_t units,
                                       std::uint32_t& unitsWritten) {
  unitsWritten = 0;
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  f->lookFresh = false;
  if (!f->writable) return HostStatus::Failed(DosError::AccessDenied, "file opened for reading");
  if (f->failure != DosError::None) return EarlierWriteFailed(f->failure);
  if (HostStatus marked = f->MarkArchive(); !marked.Ok()) return marked;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::size_t want = static_cast<std::size_t>(units) * f->unit;
  // The copy of a sparse file leaves its runs of zeros as holes; a cut or
  // a later write past them gives the file its length.
  if (f->sparse && want > 0 && f->at >= 0 && AllZero(bytes, want)) {
    if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
    const off_t to = lseek(f->fd, static_cast<off_t>(want), SEEK_CUR);
    if (to < 0) return SeekFailed(LastError());
    f->at = to;
    unitsWritten = units;
    return {};
  }
  // Collected bytes are written where they belong before any that follow a
  // Seek back into them.
  if (!f->pending.empty() &&
      (f->pendingPos != f->pending.size() || f->pending.size() + want > kWriteBuffer)) {
    if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
  }
  // Even a file's first write is collected: a small copy then goes out in
  // one write, cut to its size before the stale tail of its last unit ever
  // reaches the disk. A back-up copy collects on any disk: it is thrown
  // away on a failure at any later step, so a write that fills the disk
  // may as well fail there; it also spares a drive of unknown size the
  // look at its free space.
  if (want < kWriteBuffer && (!f->pending.empty() || !f->tempName.empty() || Roomy(*f))) {
    if (f->pending.capacity() < kWriteBuffer) {
      if (spare_.capacity() >= kWriteBuffer)
        f->pending.swap(spare_);
      else
        f->pending.reserve(kWriteBuffer);
    }
    f->pending.insert(f->pending.end(), bytes, bytes + want);
    f->pendingPos = f->pending.size();
    unitsWritten = units;
    return {};
  }
  std::size_t done = 0;
  const SysError unwritten = WriteAll(f->fd, bytes, want, done);
  f->Wrote(done);
  if (!unwritten.Ok()) {
    unitsWritten = static_cast<std::uint32_t>(done / f->unit);
    return WriteFailed("cannot write", "file", unwritten);
  }
  unitsWritten = units;
  return {};
}

HostStatus HostFileHandles::Seek(FileHandle file, std::uint64_t unit) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  f->lookFresh = false;
  if (f->failure != DosError::None) return EarlierWriteFailed(f->failure);
  std::uint64_t offset = unit * f->unit;
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
    return HostStatus::Failed(DosError::GeneralFailure, "position out of range");
  }
  const auto to = static_cast<std::int64_t>(offset);
  if (!f->pending.empty() && f->at >= 0 && to >= f->at &&
      to <= f->at + static_cast<std::int64_t>(f->pending.size())) {
    f->pendingPos = static_cast<std::size_t>(to - f->at);
    return {};
  }
  if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
  f->at = lseek(f->fd, static_cast<off_t>(to), SEEK_SET);
  if (f->at < 0) return SeekFailed(LastError());
  return {};
}

HostStatus HostFileHandles::Truncate(FileHandle file) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  f->lookFresh = false;
  if (f->failure != DosError::None) return EarlierWriteFailed(f->failure);
  if (!f->writable) return HostStatus::Failed(DosError::AccessDenied, "file opened for reading");
  if (HostStatus marked = f->MarkArchive(); !marked.Ok()) return marked;
  // A cut inside the collected bytes of a file that ends before them only
  // drops what lies behind: the file will end where it is cut.
  if (!f->pending.empty() && f->at >= 0 && f->size >= 0 &&
      f->size <= f->at + static_cast<std::int64_t>(f->pendingPos)) {
    f->pending.resize(f->pendingPos);
    return {};
  }
  if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
  if (f->at < 0) {
    f->at = lseek(f->fd, 0, SEEK_CUR);
    if (f->at < 0) return SeekFailed(LastError());
  }
  if (ftruncate(f->fd, static_cast<off_t>(f->at)) != 0) {
    const SysError why = LastError();
    return HostStatus::Failed(
        why.code == EBADF || why.code == EINVAL ? DosError::AccessDenied : DosError::WriteFault,
        DescribeFailure("cannot truncate", "file", why));
  }
  if (f->size >= 0) f->size = f->at;
  return {};
}

namespace {

// The file as the last look at it found it, looked at afresh where that may
// have changed.
HostStatus Look(OpenFile& f) {
  if (HostStatus flushed = f.Flush(); !flushed.Ok()) return flushed;
  if (!f.lookFresh && fstat(f.fd, &f.looked) != 0) {
    return HostStatus::Failed(DosError::GeneralFailure,
                              DescribeFailure("cannot stat", "file", LastError()));
  }
  f.lookFresh = true;
  return {};
}

}  // namespace

HostStatus HostFileHandles::FileSize(FileHandle file, std::uint64_t& units) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  if (HostStatus looked = Look(*f); !looked.Ok()) return looked;
  units = static_cast<std::uint64_t>(f->looked.st_size) / f->unit;
  return {};
}

HostStatus HostFileHandles::GetFileTime(FileHandle file, FileStamp& stamp) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  if (HostStatus looked = Look(*f); !looked.Ok()) return looked;
  const struct stat& st = f->looked;
  stamp = StampOf(st);
  return {};
}

HostStatus HostFileHandles::SetFileTime(FileHandle file, const FileStamp& stamp) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  f->lookFresh = false;
  if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
  timespec times[2];
  if (!TimesOf(stamp, times))
    return HostStatus::Failed(DosError::GeneralFailure, "not a DOS date and time");
  // A copy to a drive without extended attributes, whose renames may stamp
  // the file anew, gets its times once it is in place
  // (HostBackupCopies::Commit).
  const bool afterRename = !f->tempName.empty() && f->store != nullptr;
  if (!afterRename && futimens(f->fd, times) != 0)
    return CallFailed("cannot set the time of", "file", LastError());
  f->timeSet = true;
  f->timesGiven[0] = times[0];
  f->timesGiven[1] = times[1];
  return {};
}

HostStatus HostFileHandles::ReadTextByte(FileHandle file, std::uint8_t& byte, bool& end) {
  end = false;
  // Not Find: the bytes read ahead are what this call reads on in.
  OpenFile* f = At(file);
  if (f == nullptr) return NoHandle();
  f->lookFresh = false;
  if (HostStatus flushed = f->Flush(); !flushed.Ok()) return flushed;
  if (f->textEnd) {
    end = true;
    return {};
  }
  if (f->textPos == f->text.size()) {
    f->text.resize(4096);
    std::size_t got = 0;
    const SysError unread = ReadAll(f->fd, f->text.data(), f->text.size(), got);
    if (f->at >= 0) f->at += static_cast<std::int64_t>(got);
    f->text.resize(got);
    f->textPos = 0;
    if (!unread.Ok())
      return HostStatus::Failed(DosError::ReadFault, DescribeFailure("cannot read", "file", unread));
    if (got == 0) {
      f->textEnd = end = true;
      return {};
    }
  }
  std::uint8_t b = f->text[f->textPos++];
  if (b == 26) {
    f->textEnd = end = true;
    return {};
  }
  byte = b;
  return {};
}

HostStatus HostFileHandles::Close(FileHandle file) {
  OpenFile* f = Find(file);
  if (f == nullptr) return NoHandle();
  HostStatus written = f->Flush();
  const bool closed = close(f->fd) == 0;
  const SysError why = closed ? SysError{} : LastError();
  // A copy closed without CommitCopy is not a back-up.
  if (!f->tempName.empty() && !f->unnamed) unlinkat(f->copyDir->fd, f->tempName.c_str(), 0);
  Release(file);
  if (!written.Ok()) return written;
  if (!closed) return WriteFailed("cannot close", "file", why);
  return {};
}

}  // namespace gp
