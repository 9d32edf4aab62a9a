/*
 * Extends the shared initSDK and login handling with the game-service methods. Only the games
 * check sends an answer, a failure; the other methods added here return null silently.
 */
#include "engine/android/DesktopGooglePlusBridge.h"

namespace engine {

namespace {
using T = BridgeType;
constexpr int kActGamesCheck = 103;
BridgeValue Nothing(const BridgeArgs&) { return {}; }
}  // namespace

DesktopGooglePlusBridge::DesktopGooglePlusBridge()
    : DesktopSocialBridge(kClassName, "googleplusobj", "GooglePlusCallback") {
  Define("checkGooglePlusGames", {}, [this](const BridgeArgs&) {
    Answer(kActGamesCheck, kFailure);
    return BridgeValue();
  });
  for (const char* name : {"logout", "cleanDefaultAccount", "showGoogleLeaderBoard", "showGoogleAchievement"})
    Define(name, {}, Nothing);
  Define("unlockGoogleAchievement", {T::String}, Nothing);
  // The score must be an Int: a Double or null finds no fitting method and raises BridgeError.
  Define("sendGoogleLeaderBoardScore", {T::String, T::Int}, Nothing);
}

}  // namespace engine
