/*
 * Makes and tests directories, and saves a texture by encoding it to JPEG in memory and handing
 * the bytes to the engine's atomic writer. A failed creation is logged through Logger, a failed
 * write through EngineLog.
 */
#include "client/util/IOUtils.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "client/util/Logger.h"
#include "engine/io/Files.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Texture2D.h"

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
  // The error_code overload does not throw, so a path that cannot be examined counts as absent.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

bool IOUtils::WriteBytesToFile(const std::string& path, const engine::Texture2D* texture) {
  auto fail = [&](const std::string& why) {
    engine::EngineLog::Error("Failed to write bytes to file: " + path + ", " + why);
    return false;
  };
  if (!texture) return fail("no texture");
  std::vector<uint8_t> bytes = texture->EncodeToJPG();
  if (bytes.empty()) return fail("the texture could not be encoded as JPEG");
  // Clears any code left by earlier calls, which would otherwise be logged as the cause; if it
  // stays zero, the general text is used.
  errno = 0;
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (path.empty() || !engine::Files::WriteAtomic(path, data))
    return fail(errno ? std::strerror(errno) : "the file could not be written");
  return true;
}
