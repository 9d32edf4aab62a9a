#pragma once
// Facts about the running application: its platform, version, and the wish to quit.
#include <string>

namespace engine {

enum class RuntimePlatform {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
};

class Application {
 public:
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  // "android", "ios" or "other" (the desktop player this program is).
  static bool SetPlatformByName(const std::string& name);
  static bool isMobilePlatform();

  static const std::string& version();
  static void SetVersion(std::string version);

  // Ends the application with the exit code at the end of the current frame.
  static void Quit(int exitCode = 0);
};

}  // namespace engine
