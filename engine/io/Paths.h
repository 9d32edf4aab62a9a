#pragma once
// The application's folders: data, package (shipped files), persistent (writable), temporary
// cache and the built-in resources folder. Set once at start from the program options; until
// then each folder defaults to its own directory under the system temp folder, so tests and
// tools run without configuration.
#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

struct PathsConfig {
  // Empty fields keep the current value (the default unless configured before).
  std::string installFolder;
  std::string packagePath;
  std::string dataFolder;
  std::string temporaryFolder;
  std::string resourcesPath;
  // Create the folders that do not exist yet (persistent and temporary are always created).
  bool createFolders = true;
};

class Paths {
 public:
  // Sets the folders given in the config; returns false (and logs) when a writable folder
  // (persistent, temporary) cannot be created.
  static bool Configure(const PathsConfig& config);
  // Back to the defaults under the system temp folder (tests).
  static void ResetToDefaults();

  static std::string installFolder();
  static std::string packagePath();
  static std::string dataFolder();
  static std::string temporaryFolder();
  static std::string resourcesPath();
  // Changes whenever the resources path may have changed (set, configured or reset), so that
  // a caller keeping something found there can check it without building the path.
  static uint64_t resourcesPathVersion() { return resourcesVersion_.load(std::memory_order_acquire); }

  static void SetInstallFolder(std::string path);
  static void SetPackagePath(std::string path);
  static void SetDataFolder(std::string path);
  static void SetTemporaryFolder(std::string path);
  static void SetResourcesPath(std::string path);

 private:
  // Inline: every label's layout check reads it.
  static inline std::atomic<uint64_t> resourcesVersion_{1};
};

}  // namespace engine
