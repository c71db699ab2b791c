#pragma once
// The middle step of a back-up copy split in three (FileService::CopyJob):
// the copy of one regular file into a temporary of its destination
// directory, made through descriptors alone, so that it may run on a thread
// of its own while the service goes on with other calls. Whatever is not
// the plain case ends the job with nothing done.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dos/file_service.h"
#include "host/host_attributes.h"
#include "host/host_entries.h"
#include "host/host_file_handles.h"

namespace gp {

class HostCopyJob : public FileService::CopyJob {
 public:
  // Everything the copy needs, found by the service on its own thread.
  struct Plan {
    std::shared_ptr<const DirFd> sourceDir;
    std::string sourceName;  // host name, in sourceDir
    std::shared_ptr<const DirFd> destDir;
    std::string destDirPath;  // host path of destDir
    dev_t destDev = 0;
    std::string tempName;
    char drive = 0;  // of the destination
    int umask = -1;  // -1: not known
    bool defaultAcl = true;
    // The destination's name table holds no entry of the source's host
    // name: the copy does not look, and takes the name only where nothing
    // has it.
    bool targetUnchecked = false;
    // A copy that replaces nothing is made unnamed (O_TMPFILE) first.
    bool unnamed = false;
    // A small file goes by the kernel too (the two file systems have not
    // refused it yet); sourceDev is its directory's.
    bool smallByKernel = true;
    dev_t sourceDev = 0;
    std::uint32_t unitSize = 1;
  };
  explicit HostCopyJob(Plan plan) : plan_(std::move(plan)) {}
  // Removes a copy that was never put in place.
  ~HostCopyJob() override;
  HostCopyJob(const HostCopyJob&) = delete;
  HostCopyJob& operator=(const HostCopyJob&) = delete;

  void Run(const std::function<void(std::uint64_t, std::uint64_t)>& moved) override;
  // The open copy, for the commit; null unless Run copied.
  std::unique_ptr<OpenFile> TakeCopy();
  // The destination's file system makes no unnamed files (read after Run).
  bool UnnamedRefused() const { return unnamedRefused_; }
  // The two file systems copy nothing between them by the kernel (read
  // after Run).
  bool KernelCopyRefused() const { return kernelRefused_; }
  dev_t DestDev() const { return plan_.destDev; }
  dev_t SourceDev() const { return plan_.sourceDev; }
  // The source's user.DOSATTRIB as Run read it, for the mark after the sync.
  const SeenDosAttrib& SourceValue() const { return sourceValue_; }

 private:
  // Looks at the older back-up of the source (source: its stat) into
  // target; false where the job cannot replace it.
  bool LookAtTarget(const struct stat& source);

  Plan plan_;
  std::unique_ptr<OpenFile> copy_;
  bool unnamedRefused_ = false;
  bool kernelRefused_ = false;
  SeenDosAttrib sourceValue_;
};

}  // namespace gp
