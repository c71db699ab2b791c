#include "platform/host_file_service.h"

namespace gp {

struct FindState::Impl {};
FindState::FindState() = default;
FindState::~FindState() = default;
FindState::FindState(FindState&&) noexcept = default;
FindState& FindState::operator=(FindState&&) noexcept = default;

struct HostFileService::OpenFile {};
struct HostFileService::Resolved {};

HostFileService::HostFileService(DriveTable drives)
    : drives_(std::move(drives)), default_(drives_.StartDrive), current_(26) {}
HostFileService::~HostFileService() = default;

bool HostFileService::FindFirst(std::string_view, std::uint8_t, FindState&, DirEntry&) { return Fail(doserr::GeneralFailure); }
bool HostFileService::FindNext(FindState&, DirEntry&) { return Fail(doserr::NoMoreFiles); }
bool HostFileService::GetAttributes(std::string_view, std::uint8_t&) { return Fail(doserr::GeneralFailure); }
bool HostFileService::SetAttributes(std::string_view, std::uint8_t) { return Fail(doserr::GeneralFailure); }
FileHandle HostFileService::Open(std::string_view, OpenMode, std::uint32_t) { Fail(doserr::GeneralFailure); return kNoFile; }
FileHandle HostFileService::Create(std::string_view, std::uint32_t) { Fail(doserr::GeneralFailure); return kNoFile; }
FileHandle HostFileService::CreateCopy(std::string_view, std::string_view, std::uint32_t) { Fail(doserr::GeneralFailure); return kNoFile; }
bool HostFileService::SetUnitSize(FileHandle, std::uint32_t) { return Fail(doserr::InvalidHandle); }
bool HostFileService::BlockRead(FileHandle, void*, std::uint32_t, std::uint32_t&) { return Fail(doserr::InvalidHandle); }
bool HostFileService::BlockWrite(FileHandle, const void*, std::uint32_t, std::uint32_t&) { return Fail(doserr::InvalidHandle); }
bool HostFileService::Seek(FileHandle, std::uint64_t) { return Fail(doserr::InvalidHandle); }
bool HostFileService::Truncate(FileHandle) { return Fail(doserr::InvalidHandle); }
bool HostFileService::FileSize(FileHandle, std::uint64_t&) { return Fail(doserr::InvalidHandle); }
bool HostFileService::GetFileTime(FileHandle, FileStamp&) { return Fail(doserr::InvalidHandle); }
bool HostFileService::SetFileTime(FileHandle, const FileStamp&) { return Fail(doserr::InvalidHandle); }
bool HostFileService::ReadTextByte(FileHandle, std::uint8_t&) { return Fail(doserr::InvalidHandle); }
bool HostFileService::Close(FileHandle) { return Fail(doserr::InvalidHandle); }
bool HostFileService::Delete(std::string_view) { return Fail(doserr::GeneralFailure); }
bool HostFileService::Rename(std::string_view, std::string_view) { return Fail(doserr::GeneralFailure); }
bool HostFileService::MakeDir(std::string_view) { return Fail(doserr::GeneralFailure); }
bool HostFileService::RemoveDir(std::string_view) { return Fail(doserr::GeneralFailure); }
bool HostFileService::ChangeDir(std::string_view) { return Fail(doserr::GeneralFailure); }
bool HostFileService::GetCurrentDir(char, std::string&) { return Fail(doserr::GeneralFailure); }
bool HostFileService::DiskFree(char, DiskInfo&) { return Fail(doserr::GeneralFailure); }

}  // namespace gp
