/*
 * Registers an advert bridge whose availability queries return false and whose requests are
 * answered with a failure record. InitSDK may redirect the receiver and callback, which later
 * answers then use. Each answer is sent from inside the call that caused it, before that call
 * returns null.
 */
#include "engine/android/DesktopAdBridge.h"

#include <nlohmann/json.hpp>

#include "engine/android/AndroidBridge.h"

namespace engine {

namespace {
using T = BridgeType;
constexpr int kActInit = 1, kActRewarded = 5, kActInterstitial = 6, kActAgeTip = 7, kActRealName = 8;
}  // namespace

DesktopAdBridge::DesktopAdBridge() : BridgeClass(kClassName) {
  Define("InitSDK", {T::String, T::String, T::String, T::String, T::String}, [this](const BridgeArgs& args) {
    {
      // This block must end before Answer, which takes the same non-recursive mutex. An empty text
      // or null keeps the earlier name, and the last three arguments are ignored.
      std::lock_guard lock(mutex_);
      if (!args[0].AsString().empty()) receiver_ = args[0].AsString();
      if (!args[1].AsString().empty()) callback_ = args[1].AsString();
    }
    Answer(kActInit, "");
    return BridgeValue();
  });
  Define("IsRewardedVideoAvailable", {}, [](const BridgeArgs&) { return BridgeValue(false); });
  Define("IsInterstitialVideoAvailable", {}, [](const BridgeArgs&) { return BridgeValue(false); });
  Define("ShowRewardedVideo", {}, [this](const BridgeArgs&) {
    Answer(kActRewarded, "rewarded");
    return BridgeValue();
  });
  Define("ShowInterstitialVideo", {}, [this](const BridgeArgs&) {
    Answer(kActInterstitial, "interstitial");
    return BridgeValue();
  });
  Define("ShowPrivacyProtocol", {}, [](const BridgeArgs&) { return BridgeValue(); });
  Define("ShowAgeTip", {}, [this](const BridgeArgs&) {
    Answer(kActAgeTip, "");
    return BridgeValue();
  });
  Define("FetchDeviceRealName", {}, [this](const BridgeArgs&) {
    Answer(kActRealName, "");
    return BridgeValue();
  });
}

void DesktopAdBridge::Answer(int act, const std::string& adType) {
  nlohmann::json record = {{"act", act}, {"adType", adType}, {"err", kFailure}, {"ext", "unavailable"}};
  std::string receiver, callback;
  {
    // Both names are copied under one lock, so an answer cannot pair an old receiver with a new
    // callback, and the mutex is free again while the message is sent.
    std::lock_guard lock(mutex_);
    receiver = receiver_;
    callback = callback_;
  }
  AndroidBridge::SendMessage(receiver, callback, record.dump());
}

}  // namespace engine
