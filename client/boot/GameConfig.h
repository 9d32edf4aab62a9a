#pragma once
// The build's version.
#include <string>

namespace Assets::Plugins {

class GameConfig {
 public:
  static constexpr const char* MinPatchVersion = "1";
  static inline bool ReleseBranch = true;
  static inline int VersionCode = 2;

  // "1.0.2" on a release branch; otherwise "1.0.2." followed by the local month, day, hour and
  // minute, two digits each (1.0.2.03141530).
  static std::string Version();

  // The version's fixed part; a setting ("version.base").
  static void SetBaseVersion(std::string version);
  static std::string BaseVersion();
};

}  // namespace Assets::Plugins
