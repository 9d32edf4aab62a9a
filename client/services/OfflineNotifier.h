#pragma once
// Local notifications: scheduling one notification through the phone's notification plugin.
// The script-facing component (pause and resume handling) comes with the script bridges.
#include <string>

class OfflineNotifier {
 public:
  static constexpr const char* kPluginClass = "com.olvane.notification.LocalNotifications";

  // Schedules notification `id`, shown `delaySeconds` from now, with the game's icon and channel.
  static void OpenThePush(int id, const std::string& title, const std::string& text, int delaySeconds);
};
