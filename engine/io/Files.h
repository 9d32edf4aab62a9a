#pragma once
// Whole-file helpers over the real file system. None of them throws; failures are return values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
 public:
  // The whole file, or none when it cannot be read (missing, a folder, unreadable).
  static std::optional<std::string> ReadAll(const std::string& path);
  static std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);
  // Creates or truncates the file; false when it could not be written completely.
  static bool WriteAll(const std::string& path, std::string_view data);
  // Writes a temporary file beside the target, flushes it to disk and renames it into place,
  // so readers see either the old or the new content; the temporary file never stays behind.
  static bool WriteAtomic(const std::string& path, std::string_view data);

  static bool Exists(const std::string& path);
  static bool IsDirectory(const std::string& path);
  // True when the folder exists afterwards.
  static bool CreateDirectories(const std::string& path);
  // Removes a file or an empty folder; true when nothing is there afterwards.
  static bool Remove(const std::string& path);
  // Size in bytes of a regular file, none when it is not one.
  static std::optional<uint64_t> Size(const std::string& path);
};

}  // namespace engine
