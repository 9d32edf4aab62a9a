#pragma once
// Directory and texture-file operations for scripts and the framework.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Texture2D;
}

class IOUtils {
 public:
  // Creates the directory and any missing parents. Its entry, or none (and a log line) when it
  // cannot be made, for instance because a file is in the way.
  static std::optional<std::filesystem::directory_entry> DirectoryCreate(const std::string& path);
  static bool DirectoryExists(const std::string& path);
  // Writes the texture as JPEG (default quality) to path, replacing any file there; readers
  // never see a half-written file. False, and an engine log error, on any failure.
  static bool WriteBytesToFile(const std::string& path, const engine::Texture2D* texture);
  static bool WriteBytesToFile(const std::string& path, const std::shared_ptr<engine::Texture2D>& texture) {
    return WriteBytesToFile(path, texture.get());
  }
};
