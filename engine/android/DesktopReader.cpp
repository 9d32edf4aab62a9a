/*
 * Copies files out of the package folder on behalf of bridge calls. ReadToFile passes through
 * CopyFromPackage, which vets the name, requires an existing source and then streams the bytes
 * through CopyFile. Failures come back as false, whereas Open throws when it gets no activity.
 */
#include "engine/android/DesktopReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/EngineLog.h"

namespace engine {

namespace {

using T = BridgeType;

// write may accept fewer bytes than asked, so the loop advances until nothing is left: 100 bytes
// with 60 taken leaves 40 for the next round. An interrupted call is retried.
bool WriteAllFd(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_TRUNC is left out on purpose: the output may be the source under another path or link, which
  // only the device and inode comparison below can tell.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  // Truncating the output must never empty the very file being copied.
  struct stat inStat {}, outStat {};
  if (::fstat(in, &inStat) != 0 || ::fstat(out, &outStat) != 0 ||
      (inStat.st_dev == outStat.st_dev && inStat.st_ino == outStat.st_ino) || ::ftruncate(out, 0) != 0) {
    ::close(in);
    ::close(out);
    return false;
  }
  bool ok = true;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    // Zero means end of file and leaves ok true; a read error has already cleared it.
    if (n <= 0) break;
    if (!WriteAllFd(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // close can report a delayed write error, so its result counts towards success.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

DesktopReader::DesktopReader() : BridgeClass(kClassName) {
  Define("Open", {T::Object}, [](const BridgeArgs& args) {
    // Null fits an Object parameter, so method lookup lets it through and the check has to be made
    // here.
    if (args[0].isNull()) throw BridgeError(std::string(kClassName) + ".Open needs the current activity");
    return BridgeValue();
  });
  Define("ReadToFile", {T::String, T::String}, [](const BridgeArgs& args) {
    return BridgeValue(CopyFromPackage(args[0].AsString(), args[1].AsString()));
  });
}

bool DesktopReader::IsSafePackageName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  // Matches two dots anywhere, so a harmless name such as "a..b" is refused as well.
  if (name.find("..") != std::string_view::npos) return false;
  return true;
}

bool DesktopReader::CopyFromPackage(std::string_view name, const std::string& outputPath) {
  if (!IsSafePackageName(name)) {
    EngineLog::Warning("Reader: refused package name \"" + std::string(name) + "\"");
    return false;
  }
  if (outputPath.empty()) return false;
  std::string source = Paths::packagePath() + "/" + std::string(name);
  if (!Files::Size(source)) return false;  // missing, or not a regular file
  if (!CopyFile(source, outputPath)) {
    EngineLog::Warning("Reader: cannot copy " + source + " to " + outputPath);
    return false;
  }
  return true;
}

}  // namespace engine
