#pragma once
// The local-notification plugin on a desktop: nothing is shown, but every scheduled
// notification is kept (until cleared) so that a program or a test can see what the game asked.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/android/BridgeClass.h"

namespace engine {

class DesktopNotifications : public BridgeClass {
 public:
  static constexpr const char* kClassName = "com.olvane.notification.LocalNotifications";

  struct Scheduled {
    int64_t id = 0;
    int64_t delaySeconds = 0;
    std::string title, text, largeIcon, channel;
    bool sound = false, vibrate = false;
  };

  DesktopNotifications();
  std::vector<Scheduled> scheduled() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Scheduled> scheduled_;
};

}  // namespace engine
