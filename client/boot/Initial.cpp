#include "client/boot/Initial.h"

#include "client/assets/BundleManager.h"
#include "client/assets/ResManager.h"
#include "client/text/LocalizationManager.h"
#include "client/ui/UICommon.h"
#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/web/Reachability.h"

using HelpLuaCommon::AssetsRes::BundleManager;


void Initial::Start() { Logger::Log(" Initial Start"); }

bool Initial::IsSDKInit() {
  if (engine::Reachability::IsReachable() || started) {
    try {
      return engine::AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetKestraSdkInit") == "y";
    } catch (const std::exception& e) {
      // The test runs every frame: one line says the bridge fails, not one per frame.
      if (!sdkFailureLogged) Logger::LogException(e.what());
      sdkFailureLogged = true;
      return false;
    }
  }
  UICommon::ShowMessageBoxInInitial(LocalizationManager::BuiltInString("initial_not_reachable"),
                                    LocalizationManager::BuiltInString("initial_leave"),
                                    [](MessageBox*) { engine::Application::Quit(0); });
  started = true;
  return false;
}

void Initial::Update() {
  if (IsSDKInit() && !started) {
    started = true;
    StartCoroutine(LoadLogin());
  }
}

engine::Routine Initial::LoadLogin() {
  auto manifest = ResManager::GetCurrentManifest();
  BundleManager& bundles = BundleManager::Instance();
  // Routines are awaited from named locals: a temporary in a co_await is not safe with GCC 12.
  auto initiate = bundles.Initiate(*this, *manifest);
  co_await std::move(initiate);
  bool failed = false;
  try {
    if (bundles.OpenBundle("Login")) bundles.LoadScene(*this, sceneName);
    // A login bundle that does not open has just left the record: the next initiation takes
    // the package's copy instead.
    else failed = true;
  } catch (const std::exception& e) {
    Logger::LogException(e.what());
    failed = true;
  }
  if (!failed) co_return;
  // One more initiation, then the load once more without protection.
  auto again = bundles.Initiate(*this, *manifest);
  co_await std::move(again);
  if (bundles.OpenBundle("Login")) {
    bundles.LoadScene(*this, sceneName);
    co_return;
  }
  // Neither the stored nor the package's copy opens: say so instead of waiting for ever.
  Logger::LogError("The login bundle cannot be opened from storage or from the package");
  UICommon::ShowMessageBoxInInitial(LocalizationManager::BuiltInString("initial_bundles_unusable"),
                                    LocalizationManager::BuiltInString("initial_leave"),
                                    [](MessageBox*) { engine::Application::Quit(1); });
}

void Initial::RegisterType() {
  engine::ComponentRegistry::Instance().Register<Initial>("Initial");
  engine::ComponentFields::Instance().Add(
      "Initial", {"sceneName",
                  [](engine::Component& c, const engine::Json& j, const engine::FieldReader&) {
                    if (j.is_string()) static_cast<Initial&>(c).sceneName = j.get<std::string>();
                  },
                  [](const engine::Component& c, const engine::FieldWriter&) {
                    return engine::Json(static_cast<const Initial&>(c).sceneName);
                  }});
}
