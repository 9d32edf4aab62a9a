/*
 * Adds a silent logout to the shared initSDK and login handling.
 */
#include "engine/android/DesktopVkBridge.h"

namespace engine {

DesktopVkBridge::DesktopVkBridge() : DesktopSocialBridge(kClassName, "vkobj", "VKCallback") {
  Define("logout", {}, [](const BridgeArgs&) { return BridgeValue(); });
}

}  // namespace engine
