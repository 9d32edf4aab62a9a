#pragma once
// One client per data folder: an exclusive lock on a file below the folder's reserved "tmp",
// held for the life of the process (the system drops it when the process ends, even killed).
#include <optional>
#include <string>

class DataFolderLock {
 public:
  DataFolderLock() = default;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  // Takes the lock of `folder`; the reason when another process holds it or it cannot be made.
  std::optional<std::string> Acquire(const std::string& folder);

 private:
  int fd_ = -1;
};
