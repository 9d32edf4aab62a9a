/*
 * Keeps a second client out of a data folder with a non-blocking flock on tmp/client.lock. Acquire
 * leaves the descriptor open in fd_, and closing it in the destructor gives up the lock; the file
 * itself stays.
 */
#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> DataFolderLock::Acquire(const std::string& folder) {
  const std::filesystem::path dir = std::filesystem::path(folder) / "tmp";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / "client.lock").string();
  // O_CLOEXEC keeps a program started by the client from inheriting the descriptor and holding the
  // lock on.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A read-only folder can still be locked through a lock file made earlier.
  if (fd_ < 0 && errno == EROFS) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return "cannot use the data folder " + folder + ": " + std::strerror(errno);
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) return "the data folder " + folder + " is in use by another client";
    return "cannot lock the data folder " + folder + ": " + std::strerror(error);
  }
  return std::nullopt;
}
