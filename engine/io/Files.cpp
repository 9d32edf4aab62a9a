/*
 * Reads and writes whole files, turning failures into false or an empty optional. Both readers
 * share one chunked loop and both writers share WriteFd; the writers differ in what a failure
 * leaves behind. The std::filesystem queries use the error_code overloads, which report errors
 * without throwing.
 */
#include "engine/io/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

// write may accept only part of the data: if it takes 4 of 10 bytes, the loop goes on with the
// other 6. A call interrupted by a signal is repeated. Empty data succeeds without a write.
bool WriteFd(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

template <class Out>
std::optional<Out> ReadInto(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Out out;
  char buffer[64 * 1024];
  // The last, short chunk makes read fail but still sets gcount, hence the second condition. A
  // file of 150000 bytes arrives as 65536, 65536 and 18928.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    out.insert(out.end(), buffer, buffer + in.gcount());
    if (in.eof()) break;
  }
  if (in.bad()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Files::ReadAll(const std::string& path) { return ReadInto<std::string>(path); }

std::optional<std::vector<uint8_t>> Files::ReadBytes(const std::string& path) {
  return ReadInto<std::vector<uint8_t>>(path);
}

// Truncation comes first, so a failure can leave the file empty or partly written.
bool Files::WriteAll(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteFd(fd, data);
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool Files::WriteAtomic(const std::string& path, std::string_view data) {
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep concurrent writers apart: the first call in process 42 for
  // "a.json" uses "a.json.tmp42_0".
  std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // The data is flushed before the rename, so that the new name does not reach the disk ahead of
  // its content.
  bool ok = WriteFd(fd, data) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk for the new content to survive a power cut.
  std::string dir = fs::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool Files::IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Files::CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

bool Files::Remove(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // symlink_status does not follow links, so a dangling link still counts as present. A path that
  // was already missing gives true.
  return !fs::exists(fs::symlink_status(path, ec));
}

std::optional<uint64_t> Files::Size(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return static_cast<uint64_t>(size);
}

}  // namespace engine
