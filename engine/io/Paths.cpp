/*
 * Keeps the process's folder paths in one shared Folders value, guarded by one mutex. Configure,
 * the setters and ResetToDefaults change it; the getters copy a path out. Only the data and
 * temporary folder getters also create their folder, and they do so after releasing the mutex.
 * Changes to the resources path also raise a version counter that can be read without the lock.
 */
#include "engine/io/Paths.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/io/Files.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Folders {
  std::string data, package, persistent, temporary, resources;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// One root per process so parallel test programs never share preference files. Nothing in it
// can be found again by a later process, so the process that made it removes it at exit.
fs::path DefaultRoot() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return base / ("engine-" + std::to_string(::getpid()));
}

// Registers the exit handler at most once per process, however many default folders are made. The
// owner's process id is kept because a forked child inherits the registered handler.
void RemoveDefaultRootAtExit() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const pid_t owner = ::getpid();
    std::atexit([] {
      // A forked child that exits normally must not remove its parent's folders.
      if (::getpid() != owner) return;
      std::error_code ec;
      fs::remove_all(DefaultRoot(), ec);
    });
  });
}

// True when the folder exists afterwards.
bool MakeFolder(const std::string& path) {
  if (Files::IsDirectory(path)) return true;
  std::string root = DefaultRoot().string();
  // Cleanup is registered only when a folder under the default root is about to be made. The
  // trailing slash matters: with root "/tmp/engine-42", the path "/tmp/engine-421/data" must not
  // match.
  if (path.compare(0, root.size() + 1, root + "/") == 0) RemoveDefaultRootAtExit();
  return Files::CreateDirectories(path);
}

// Only builds the names; nothing is created on disk here.
Folders MakeDefaults() {
  fs::path base = DefaultRoot();
  Folders f;
  f.data = (base / "data").string();
  f.package = (base / "package").string();
  f.persistent = (base / "persistent").string();
  f.temporary = (base / "temp").string();
  f.resources = (base / "resources").string();
  return f;
}

// Callers must hold Lock() while they use the returned reference.
Folders& State() {
  static Folders folders = MakeDefaults();
  return folders;
}

// Writable folders are made on demand so a getter always returns a usable folder.
std::string Writable(const std::string& path) {
  if (!MakeFolder(path)) EngineLog::Warning("Paths: cannot create folder " + path);
  return path;
}

}  // namespace

bool Paths::Configure(const PathsConfig& config) {
  Folders copy;
  {
    std::lock_guard lock(Lock());
    Folders& f = State();
    if (!config.installFolder.empty()) f.data = config.installFolder;
    if (!config.packagePath.empty()) f.package = config.packagePath;
    if (!config.dataFolder.empty()) f.persistent = config.dataFolder;
    if (!config.temporaryFolder.empty()) f.temporary = config.temporaryFolder;
    if (!config.resourcesPath.empty()) {
      f.resources = config.resourcesPath;
      // Raised under the lock together with the path, so a caller that sees the new number and
      // then asks for the path gets the new one or a later one. The number goes up even if the
      // same path is set again.
      ++resourcesVersion_;
    }
    // Folder creation and logging work on this copy after the lock is released. Log handlers run
    // on this thread, and one that calls a Paths getter would otherwise block on the mutex already
    // held.
    copy = f;
  }
  bool ok = true;
  for (const std::string* path : {&copy.persistent, &copy.temporary}) {
    if (!MakeFolder(*path)) {
      EngineLog::Error("Paths: cannot create folder " + *path);
      ok = false;
    }
  }
  if (config.createFolders) {
    // A failure here is only a warning and does not change the result, unlike the two writable
    // folders above.
    for (const std::string* path : {&copy.data, &copy.package, &copy.resources})
      if (!MakeFolder(*path))
        EngineLog::Warning("Paths: cannot create folder " + *path);
  }
  return ok;
}

// Changes the paths only; folders already on disk are neither removed nor created.
void Paths::ResetToDefaults() {
  std::lock_guard lock(Lock());
  State() = MakeDefaults();
  ++resourcesVersion_;
}

std::string Paths::installFolder() {
  std::lock_guard lock(Lock());
  return State().data;
}
std::string Paths::packagePath() {
  std::lock_guard lock(Lock());
  return State().package;
}
std::string Paths::resourcesPath() {
  std::lock_guard lock(Lock());
  return State().resources;
}
std::string Paths::dataFolder() {
  std::string path;
  {
    std::lock_guard lock(Lock());
    path = State().persistent;
  }
  return Writable(path);
}
std::string Paths::temporaryFolder() {
  std::string path;
  {
    std::lock_guard lock(Lock());
    path = State().temporary;
  }
  return Writable(path);
}

void Paths::SetInstallFolder(std::string path) {
  std::lock_guard lock(Lock());
  State().data = std::move(path);
}
void Paths::SetPackagePath(std::string path) {
  std::lock_guard lock(Lock());
  State().package = std::move(path);
}
void Paths::SetDataFolder(std::string path) {
  std::lock_guard lock(Lock());
  State().persistent = std::move(path);
}
void Paths::SetTemporaryFolder(std::string path) {
  std::lock_guard lock(Lock());
  State().temporary = std::move(path);
}
void Paths::SetResourcesPath(std::string path) {
  std::lock_guard lock(Lock());
  State().resources = std::move(path);
  ++resourcesVersion_;
}

}  // namespace engine
