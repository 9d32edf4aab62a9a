#include "client/boot/GameStart.h"

#include <malloc.h>

#include <mutex>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManager.h"
#include "client/boot/Base64.h"
#include "client/boot/BaseDefine.h"
#include "client/boot/GameConfig.h"
#include "client/boot/HttpProtocol.h"
#include "client/boot/HttpServerApis.h"
#include "client/script/LuaManager.h"
#include "client/script/ScriptErrorRelay.h"
#include "client/services/SocialNetworkConnector.h"
#include "client/services/Tracker.h"
#include "client/sound/SoundManager.h"
#include "client/text/LocalizationManager.h"
#include "client/ui/UICommon.h"
#include "client/update/MyDownloadingUI.h"
#include "client/util/Logger.h"
#include "engine/assets/ComponentFields.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/io/Preferences.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Screen.h"
#include "engine/web/Reachability.h"
#include "engine/web/ThreadPool.h"

using HelpLuaCommon::AssetsRes::BundleManager;


namespace {

// Serialises the error-log handler, which the engine may call on any thread.
std::mutex logLock;
int logHandlerId = 0;

std::string text(std::string_view key) { return LocalizationManager::GetString(key); }

void quit(MessageBox*) { engine::Application::Quit(0); }

}  // namespace

bool GameStart::HasErrorCallback() { return ScriptErrorRelay::Instance().HasCallback(); }

void GameStart::Awake() {
  engine::ThreadPool::SetMaxThreads(16, 16);
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  engine::Device::InitVibration();
  if (!ResManager::Instance())
    ConnectSSO();
  else if (auto* sound = HelpLuaCommon::Sound::SoundManager::Instance())
    sound->Clear();
  if (engine::Preferences::GetInt("MusicOn", 1) == 1)
    if (auto* music = gameObject()->GetComponent<engine::AudioSource>()) music->SetEnabled(true);
}

void GameStart::ConnectSSO() {
  Logger::Log("ConnectSSO");
  LuaManager::Instance().StartInit();
  if (auto* ui = loadingUI.Get()) ui->SwitchCamera(true);
  if (engine::Reachability::IsReachable())
    connectPending = true;
  else
    ShowNotReachable();
}

void GameStart::LateUpdate() {
  // Connecting starts after the frame's updates, one frame after ConnectSSO.
  if (connectPending) {
    connectPending = false;
    StartCoroutine(Connect());
  }
}

engine::Routine GameStart::Connect() {
  std::string url;
  try {
    url = HttpServerApis::SSOGetServerList(BaseDefine::GetAuthKey(), Assets::Plugins::GameConfig::Version(),
                                           BaseDefine::GetChannelName(), useIpv6);
  } catch (const std::exception& e) {
    // Without a device id there is nothing to ask with; count it as a failed attempt so the
    // player gets the retry prompt instead of a screen that waits for ever.
    Logger::LogException(std::string("Cannot build the sign-on request: ") + e.what());
    ReConnectSSO(e.what());
    co_return;
  }
  ssoUrl = url;
  Logger::Log("SSO " + HttpServerApis::ForLog(url));
  auto request = HttpServerApis::CreateSSORequest(url);
  co_await request;
  if (request->error) {
    ReConnectSSO(*request->error);
    co_return;
  }
  // Applying the answer clears the fail count first; an answer that then cannot be applied
  // still counts as a failed attempt, or two servers would be asked in turn for ever.
  const int failsBefore = ssoFailCount;
  try {
    OnHttpRequestResponed(request->DownloadString());
  } catch (const std::exception& e) {
    Logger::LogException(e.what());
    ssoFailCount = failsBefore;
    ReConnectSSO(e.what());
  }
}

void GameStart::OnHttpRequestResponed(const std::string& answer) {
  std::string why;
  auto parsed = JsonObject::FromJson(answer, &why);
  if (!parsed) throw std::runtime_error("Unreadable sign-on answer: " + why);
  const JsonObject& json = *parsed;
  if (!json.succ) {
    Logger::LogError("Server SSO Error Code : " + std::to_string(json.err));
    if (json.err == HttpProtocol::ErrorServerClosed || json.err == HttpProtocol::ErrorServerVessaClosed) {
      ShowServerClosed(json.err, json.err_t > 0 ? json.err_t : kDefaultClosedCountdown);
    } else if (json.err == HttpProtocol::ErrorMustUpgrade && json.c_d_url) {
      ShowUpgrade(*json.c_d_url, true);
    } else {
      ReConnectSSO("Server SSO Error Code : " + std::to_string(json.err));
    }
    return;
  }
  ssoFailCount = 0;
  LuaManager& lua = LuaManager::Instance();
  lua.ClearGlobalValues();
  if (json.auto_gc) {
    engine::Resources::UnloadUnusedAssets();
    lua.LuaGC();
    malloc_trim(0);
  }
  BaseDefine::SetCDNPath(json.bd_url);
  Logger::Log("CDN " + BaseDefine::SERVER_CDN_URL());
  if (json.up_icon) {
    BaseDefine::SetUploadHeaderImageURL(json.up_icon);
    Logger::Log("Upload Image Server Url " + *json.up_icon);
  }
  if (json.down_icon) {
    std::string down = *json.down_icon;
    if (down.empty() || down.back() != '/') down += '/';
    BaseDefine::SetDownloadHeaderImageURL(down);
    Logger::Log("Download Image Server Url " + down);
  }
  lua.AddGlobalValue("ChannelName", BaseDefine::GetChannelName());
  lua.AddGlobalValue("DeviceId", BaseDefine::GetDeviceId());
  lua.AddGlobalValue("DeviceId2", engine::Device::UniqueIdentifier());
  lua.AddGlobalValue("Country", BaseDefine::GetCountry());
  lua.AddGlobalValue("PkgVersion", Assets::Plugins::GameConfig::Version());
  if (json.ext0) lua.AddGlobalValue("SSOExtraData", *json.ext0);
  lua.AddGlobalValue("RELEASE", "RELEASE");
  BaseDefine::SetCheckBundle(json.c_bundle);
  Logger::Log("Get manifest from SSO");
  auto manifest = json.mf_d ? Base64::Decode(*json.mf_d) : std::nullopt;
  if (manifest)
    BaseDefine::SetManifestFromSSO(std::move(*manifest));
  else
    Logger::LogError("Get manifest from SSO failed");
  Tracker::PostGASSOEvent("Manifest", "Empty", 0);
  if (!json.c_d_url)
    StartGame();
  else
    ShowUpgrade(*json.c_d_url, false);
}

void GameStart::ReConnectSSO(const std::string&) {
  ssoFailCount += 1;
  BaseDefine::ChangeSSOPath();
  if (ssoFailCount < BaseDefine::SERVER_SSO_COUNT()) {
    ConnectSSO();
    return;
  }
  ssoFailCount = 0;
  Logger::Log("Failed connect for " + std::to_string(BaseDefine::SERVER_SSO_COUNT()) + " times!");
  ShowConnectFail();
}

void GameStart::StartGame() {
  if (world()->Find(MainGOName)) {
    if (ResManager* res = ResManager::Instance()) res->DownloadBundles();
    return;
  }
  BaseDefine::SaveCurrentSSOIndex();
  auto prefab = BundleManager::Instance().GetAsset<engine::Prefab>("Main.prefab", engine::AssetType::Object);
  if (!prefab) {
    Logger::LogError("No template for the main object: Main.prefab");
    return;
  }
  if (engine::GameObject* main = engine::Instantiate(*prefab)) main->SetName(MainGOName);
}

void GameStart::RestartGame() {
  UninstallErrorHandler();
  SocialNetworkConnector::DestoryAll();
  if (ResManager* res = ResManager::Instance()) res->DestroyDontDestroyGo();
  StartCoroutine(RestartInternal());
}

engine::Routine GameStart::RestartInternal() {
  co_await engine::NextFrame{};
  LuaManager::Instance().DestroyLuaState();
  ConnectSSO();
}

void GameStart::ChangeAccount(const std::string& authKey, int64_t userId) { BaseDefine::SaveAuthKey(authKey, userId); }

void GameStart::CaptureError(engine::LuaFunction callback) {
  Logger::Log("open error");
  std::lock_guard guard(logLock);
  // The script may only run on the main thread: the relay queues what the handler sees and
  // hands it over at the next frame, in the order it came.
  if (!ScriptErrorRelay::Instance().Install(std::move(callback), *world())) return;
  logHandlerId = engine::EngineLog::AddHandler(
      [](const std::string& message, const std::string& stack, engine::LogType type) {
        std::lock_guard lock(logLock);
        ScriptErrorRelay::Instance().HandleLog(message, stack, type);
      });
}

void GameStart::UninstallErrorHandler() {
  int id;
  {
    std::lock_guard guard(logLock);
    if (!ScriptErrorRelay::Instance().HasCallback()) return;
    ScriptErrorRelay::Instance().Reset();
    id = std::exchange(logHandlerId, 0);
  }
  engine::EngineLog::RemoveHandler(id);
}

engine::Routine GameStart::DelayedConnect() {
  co_await engine::Seconds{0.1};
  DetectionConnect();
}

void GameStart::DetectionConnect() {
  reachabilityPolls += 1;
  if (engine::Reachability::IsReachable())
    connectPending = true;
  else if (reachabilityPolls < kMaxReachabilityPolls)
    StartCoroutine(DelayedConnect());
  else
    ShowNotReachable();
}

void GameStart::ShowNotReachable() { UICommon::ShowMessageBox(text("connect_not_reachable"), text("leave_game"), quit); }

void GameStart::ShowConnectFail() {
  engine::Ref<GameStart> self(this);
  UICommon::ShowMessageBox(
      text("connect_fail"), text("retry"),
      [self](MessageBox* box) {
        if (box) box->Close();
        if (GameStart* boot = self.Get()) boot->ConnectSSO();
      },
      text("leave_game"), quit);
}

void GameStart::ShowUpgrade(const std::string& url, bool mustUpgrade) {
  auto upgrade = [url](MessageBox*) { HttpServerApis::OpenClientDownloadUrl(url); };  // the box stays open
  if (mustUpgrade) {
    UICommon::ShowMessageBox(text("upgrade_msg"), text("upgrade"), upgrade, text("leave_game"), quit);
    return;
  }
  engine::Ref<GameStart> self(this);
  UICommon::ShowMessageBox(text("upgrade_msg"), text("upgrade"), upgrade, text("update_later"),
                           [self](MessageBox* box) {
                             if (box) box->Close();
                             if (GameStart* boot = self.Get()) boot->StartGame();
                           });
}

void GameStart::ShowServerClosed(int code, int seconds) {
  const char* key = code == HttpProtocol::ErrorServerClosed ? "server_closed" : "vessa_closed";
  UICommon::ShowMessageBox(text(key), text("leave_game"), quit, std::nullopt, nullptr, seconds);
}

void GameStart::RegisterType() {
  engine::ComponentRegistry::Instance().Register<GameStart>("GameStart");
  auto& fields = engine::ComponentFields::Instance();
  fields.Add("GameStart", {"useIpv6",
                           [](engine::Component& c, const engine::Json& j, const engine::FieldReader&) {
                             static_cast<GameStart&>(c).useIpv6 = j.is_boolean() && j.get<bool>();
                           },
                           [](const engine::Component& c, const engine::FieldWriter&) {
                             return engine::Json(static_cast<const GameStart&>(c).useIpv6);
                           }});
  fields.Add("GameStart",
             {"loadingUI",
              [](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                static_cast<GameStart&>(c).loadingUI = dynamic_cast<MyDownloadingUI*>(r.ResolveComponent(j));
              },
              [](const engine::Component& c, const engine::FieldWriter& w) {
                return w.RefTo(static_cast<const GameStart&>(c).loadingUI.Get());
              }});
}
