#include "client/boot/GameConfig.h"

#include <ctime>
#include <mutex>

namespace Assets::Plugins {
namespace {
std::mutex versionMutex;
std::string baseVersion = "1.0.2";
}  // namespace

void GameConfig::SetBaseVersion(std::string version) {
  std::lock_guard lock(versionMutex);
  baseVersion = std::move(version);
}

std::string GameConfig::BaseVersion() {
  std::lock_guard lock(versionMutex);
  return baseVersion;
}

std::string GameConfig::Version() {
  std::string version = BaseVersion();
  if (ReleseBranch) return version;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%m%d%H%M", &local);
  return version + "." + stamp;
}

}  // namespace Assets::Plugins
