/*
 * Keeps the platform and version as process-wide values, without a lock, and hands a quit request
 * to the current world.
 */
#include "engine/core/Application.h"

#include "engine/core/World.h"

namespace engine {
namespace {
RuntimePlatform currentPlatform = RuntimePlatform::LinuxPlayer;
std::string currentVersion = "1.0.2";
}  // namespace

RuntimePlatform Application::platform() { return currentPlatform; }
void Application::SetPlatform(RuntimePlatform platform) { currentPlatform = platform; }

// Names match exactly, in lower case; an unknown one returns false and leaves the platform as it
// was.
bool Application::SetPlatformByName(const std::string& name) {
  if (name == "android") currentPlatform = RuntimePlatform::Android;
  else if (name == "ios") currentPlatform = RuntimePlatform::IPhonePlayer;
  else if (name == "other") currentPlatform = RuntimePlatform::LinuxPlayer;
  else return false;
  return true;
}

bool Application::isMobilePlatform() {
  return currentPlatform == RuntimePlatform::Android || currentPlatform == RuntimePlatform::IPhonePlayer;
}

// The reference is to the stored string, so a later SetVersion changes what its holder reads.
const std::string& Application::version() { return currentVersion; }
void Application::SetVersion(std::string version) { currentVersion = std::move(version); }

// Without a current world the request is dropped.
void Application::Quit(int exitCode) {
  if (World* world = World::Current()) world->Quit(exitCode);
}

}  // namespace engine
