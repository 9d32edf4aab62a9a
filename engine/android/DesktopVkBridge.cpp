#include "engine/android/DesktopVkBridge.h"

#include <nlohmann/json.hpp>

#include "engine/android/AndroidBridge.h"

namespace engine {

namespace {
using T = BridgeType;
constexpr int kActInit = 1, kActLogin = 2, kSuccess = 1, kFailure = 0;
}  // namespace

DesktopVkBridge::DesktopVkBridge() : BridgeClass(kClassName) {
  Define("initSDK", {T::String, T::String}, [this](const BridgeArgs& args) {
    {
      std::lock_guard lock(mutex_);
      if (!args[0].AsString().empty()) receiver_ = args[0].AsString();
      if (!args[1].AsString().empty()) callback_ = args[1].AsString();
    }
    Answer(kActInit, kSuccess);
    return BridgeValue();
  });
  Define("login", {}, [this](const BridgeArgs&) {
    Answer(kActLogin, kFailure);
    return BridgeValue();
  });
  Define("logout", {}, [](const BridgeArgs&) { return BridgeValue(); });
}

void DesktopVkBridge::Answer(int act, int err) {
  nlohmann::json record = {{"act", act}, {"err", err}, {"didComplete", true}, {"supportGP", false},
                           {"ext", err == kSuccess ? "" : "unavailable"}};
  std::string receiver, callback;
  {
    std::lock_guard lock(mutex_);
    receiver = receiver_;
    callback = callback_;
  }
  AndroidBridge::SendMessage(receiver, callback, record.dump());
}

}  // namespace engine
