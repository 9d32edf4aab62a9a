#pragma once
// A small tmpfs mounted on a test's data folder, so the client meets a real full or read-only
// disk. Mounting needs root; a test that cannot mount is skipped with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class SmallDisk {
 public:
  // Mounts a tmpfs of `size` ("2m") on `folder`; false when mounting is not permitted here.
  bool Mount(const std::string& folder, const std::string& size = "2m") {
    const std::string command = "mount -t tmpfs -o size=" + size + " tmpfs '" + folder + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    folder_ = folder;
    return true;
  }
  // "ro" or "rw".
  void Remount(const char* mode) {
    const std::string command = std::string("mount -o remount,") + mode + " '" + folder_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void Unmount() {
    if (folder_.empty()) return;
    const std::string command = "umount '" + folder_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    folder_.clear();
  }
  ~SmallDisk() { Unmount(); }

 private:
  std::string folder_;
};
