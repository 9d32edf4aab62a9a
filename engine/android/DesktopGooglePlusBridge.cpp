#include "engine/android/DesktopGooglePlusBridge.h"

#include <nlohmann/json.hpp>

#include "engine/android/AndroidBridge.h"

namespace engine {

namespace {
using T = BridgeType;
constexpr int kActInit = 1, kActLogin = 2, kActGamesCheck = 103, kSuccess = 1, kFailure = 0;
BridgeValue Nothing(const BridgeArgs&) { return {}; }
}  // namespace

DesktopGooglePlusBridge::DesktopGooglePlusBridge() : BridgeClass(kClassName) {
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
  Define("checkGooglePlusGames", {}, [this](const BridgeArgs&) {
    Answer(kActGamesCheck, kFailure);
    return BridgeValue();
  });
  for (const char* name : {"logout", "cleanDefaultAccount", "showGoogleLeaderBoard", "showGoogleAchievement"})
    Define(name, {}, Nothing);
  Define("unlockGoogleAchievement", {T::String}, Nothing);
  Define("sendGoogleLeaderBoardScore", {T::String, T::Int}, Nothing);
}

void DesktopGooglePlusBridge::Answer(int act, int err) {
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
