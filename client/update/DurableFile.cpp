/*
 * Moves a finished file into place through a fixed order of disk operations: flush the content,
 * rename, then flush the folder that holds the new name. The system calls report through errno,
 * which is turned into text right after the call that failed.
 */
#include "client/update/DurableFile.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name such as "list" has an empty parent path, and open("") would fail, so the
  // current folder stands in.
  return folder.empty() ? "." : folder;
}

}  // namespace

std::string DurableFile::Reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return "disk full";
    case EROFS: return "read-only disk";
    case EACCES:
    case EPERM: return std::string("no permission (") + std::strerror(error) + ")";
    default: return std::strerror(error);
  }
}

bool DurableFile::Sync(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

void DurableFile::SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::string> DurableFile::Publish(const std::string& from, const std::string& to) {
  std::optional<std::string> error;
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + from + ": " + Reason(errno);
  } else {
    if (::fsync(fd) != 0) error = "cannot flush " + from + ": " + Reason(errno);
    ::close(fd);
  }
  // The rename comes only after a good flush; otherwise a power cut could leave the new name
  // pointing at content that never reached the disk.
  if (!error && std::rename(from.c_str(), to.c_str()) != 0)
    error = "cannot move " + from + " to " + to + ": " + Reason(errno);
  if (error) {
    ::unlink(from.c_str());
    return error;
  }
  // By now the new file is in place, so a folder that cannot be flushed does not turn the result
  // into an error.
  SyncFolder(FolderOf(to));
  return std::nullopt;
}

std::optional<uint64_t> DurableFile::FreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // Both factors are widened first, so the product does not overflow where the fields are 32 bits
  // wide.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}
