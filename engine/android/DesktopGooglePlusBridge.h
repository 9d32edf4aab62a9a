#pragma once
// "com.rorovoduzer.GooglePlusBridge" on a desktop, a device without the game service:
// initialisation answers act 1 with supportGP false, login answers act 2 with a failure code,
// the game-service check answers act 103 with a failure code; leaderboards, achievements, logout
// and account clean-up do nothing. Answers go to the receiver given to initSDK (default
// "googleplusobj", "GooglePlusCallback").
#include "engine/android/DesktopSocialBridge.h"

namespace engine {

class DesktopGooglePlusBridge : public DesktopSocialBridge {
 public:
  static constexpr const char* kClassName = "com.rorovoduzer.GooglePlusBridge";

  DesktopGooglePlusBridge();
};

}  // namespace engine
