#pragma once
// What the desktop social-login bridges share: initSDK names the receiver and its method
// (initialisation succeeds, act 1), login fails (act 2), and every answer is a record sent to
// that receiver the way the phone side sends it.
#include <mutex>
#include <string>

#include "engine/android/BridgeClass.h"

namespace engine {

class DesktopSocialBridge : public BridgeClass {
 protected:
  static constexpr int kActInit = 1, kActLogin = 2, kSuccess = 1, kFailure = 0;

  DesktopSocialBridge(std::string name, std::string receiver, std::string callback);
  void Answer(int act, int err);

 private:
  std::mutex mutex_;
  std::string receiver_;
  std::string callback_;
};

}  // namespace engine
