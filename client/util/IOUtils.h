#pragma once
// Directory operations for scripts and the framework.
#include <filesystem>
#include <optional>
#include <string>

class IOUtils {
 public:
  // Creates the directory and any missing parents. Its entry, or none (and a log line) when it
  // cannot be made, for instance because a file is in the way.
  static std::optional<std::filesystem::directory_entry> DirectoryCreate(const std::string& path);
  static bool DirectoryExists(const std::string& path);
};
