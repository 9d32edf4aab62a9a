/*
 * Packs the id, delay, title and text, together with fixed display settings, into one call to the
 * notification plugin over the Android bridge. The values are positional, so their order must
 * match what the plugin method takes.
 */
#include "client/services/OfflineNotifier.h"

#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"

void OfflineNotifier::OpenThePush(int id, const std::string& title, const std::string& text, int delaySeconds) {
  try {
    // Background colour 0, sound and vibration on, large icon "app_icon", channel "default".
    engine::AndroidBridge::Execute(kPluginClass, "SetNotification",
                                   {engine::BridgeValue(int64_t{id}), engine::BridgeValue(int64_t{delaySeconds}),
                                    engine::BridgeValue(title), engine::BridgeValue(text),
                                    engine::BridgeValue(int64_t{0}), engine::BridgeValue(true),
                                    engine::BridgeValue(true), engine::BridgeValue(std::string("app_icon")),
                                    engine::BridgeValue(std::string("default"))});
  } catch (const std::exception& e) {
    // The failure stops here: the caller gets no result and carries on.
    Logger::LogWarning(std::string("Cannot schedule a local notification: ") + e.what());
  }
}
