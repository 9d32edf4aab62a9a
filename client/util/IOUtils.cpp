#include "client/util/IOUtils.h"

#include <system_error>

#include "client/util/Logger.h"

std::optional<std::filesystem::directory_entry> IOUtils::DirectoryCreate(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path)) {
    Logger::LogError("Failed to create directory: " + path + (error ? ", " + error.message() : ""));
    return std::nullopt;
  }
  return std::filesystem::directory_entry(path, error);
}

bool IOUtils::DirectoryExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}
