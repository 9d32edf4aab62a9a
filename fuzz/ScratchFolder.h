#pragma once
// A folder of this process's own under the temporary folder, for harnesses that must hand their
// input over as a file; made on first use and removed when the process exits normally (a crash
// leaves it beside the input that caused it).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& ScratchFolder() {
  // Never destroyed, so the clean-up at exit can still read it.
  static const std::string* folder = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return new std::string(dir.string());
  }();
  return *folder;
}
