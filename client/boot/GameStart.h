#pragma once
// The boot component of the login scene: prepares the device and the script state, asks the
// sign-on server for the client's settings, applies the answer, offers an upgrade, and creates
// the game's main object "Main", whose resource manager runs the start-up update.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/boot/GameStartJsonObject.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/lua/LuaStack.h"
#include "engine/routine/Routine.h"

class MyDownloadingUI;

class GameStart : public engine::Behaviour {
 public:
  using JsonObject = GameStartJsonObject;

  static constexpr const char* MainGOName = "Main";
  static constexpr const char* GATrackerName = "GATracker";
  static constexpr int kDefaultClosedCountdown = 300;
  static constexpr int kMaxReachabilityPolls = 30;

  std::string_view TypeName() const override { return "GameStart"; }
  bool IsA(std::string_view name) const override { return name == "GameStart" || Behaviour::IsA(name); }

  // Set in the scene.
  engine::Ref<MyDownloadingUI> loadingUI;
  bool useIpv6 = false;

  int ssoFailCount = 0;
  bool connectPending = false;
  int reachabilityPolls = 0;
  std::string ssoUrl;

  // Script-visible.
  void RestartGame();
  void ChangeAccount(const std::string& authKey, int64_t userId);
  // Installs the script's error sink; a second call keeps the first sink.
  void CaptureError(engine::LuaFunction callback);

  engine::Routine DelayedConnect();

  static bool HasErrorCallback();
  static void RegisterType();

 public:
  // Frame calls (public so the world can tell which ones a type has).
  void LateUpdate() override;

 protected:
  void Awake() override;

 private:
  void ConnectSSO();
  engine::Routine Connect();
  void OnHttpRequestResponed(const std::string& text);
  void ReConnectSSO(const std::string& error);
  void StartGame();
  engine::Routine RestartInternal();
  void DetectionConnect();
  static void UninstallErrorHandler();

  void ShowNotReachable();
  void ShowConnectFail();
  void ShowUpgrade(const std::string& url, bool mustUpgrade);
  void ShowServerClosed(int code, int seconds);
};
