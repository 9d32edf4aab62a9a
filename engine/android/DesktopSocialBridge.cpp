/*
 * Holds the receiver and callback for the social bridges and registers initSDK and login, which
 * each send one record before returning null. Derived constructors supply the default names and
 * add their own methods.
 */
#include "engine/android/DesktopSocialBridge.h"

#include <nlohmann/json.hpp>

#include "engine/android/AndroidBridge.h"

namespace engine {

DesktopSocialBridge::DesktopSocialBridge(std::string name, std::string receiver, std::string callback)
    : BridgeClass(std::move(name)), receiver_(std::move(receiver)), callback_(std::move(callback)) {
  Define("initSDK", {BridgeType::String, BridgeType::String}, [this](const BridgeArgs& args) {
    {
      std::lock_guard lock(mutex_);
      // Empty texts and nulls leave the current name in place. The lock must be released before
      // Answer, which locks the same mutex.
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
}

void DesktopSocialBridge::Answer(int act, int err) {
  nlohmann::json record = {{"act", act}, {"err", err}, {"didComplete", true}, {"supportGP", false},
                           {"ext", err == kSuccess ? "" : "unavailable"}};
  std::string receiver, callback;
  {
    // Copying both names together keeps them a matching pair and leaves the mutex free during the
    // send.
    std::lock_guard lock(mutex_);
    receiver = receiver_;
    callback = callback_;
  }
  AndroidBridge::SendMessage(receiver, callback, record.dump());
}

}  // namespace engine
