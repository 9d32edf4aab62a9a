/*
 * Answers the questions of the hot update by forwarding them to the client's managers, and keeps
 * no data of its own. Storage, addresses and manifests come from ResManager, server settings from
 * BaseDefine, texts from LocalizationManager and dialogs from UICommon. A few methods do more than
 * forward: they adapt buttons, clamp sizes or hand data over once.
 */
#include "client/boot/ClientUpdateEnvironment.h"

#include <algorithm>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManager.h"
#include "client/boot/BaseDefine.h"
#include "client/services/Tracker.h"
#include "client/text/LocalizationManager.h"
#include "client/ui/UICommon.h"
#include "client/util/Logger.h"
#include "engine/core/Application.h"
#include "engine/ui/TextLabel.h"

using HelpLuaCommon::AssetsRes::BundleManager;


std::string ClientUpdateEnvironment::GetStoragePath(std::string_view name) { return ResManager::GetStoragePath(name); }
std::string ClientUpdateEnvironment::GetCdnUrl(std::string_view name) { return ResManager::GetCdnUrl(name); }
void ClientUpdateEnvironment::ChangeCDNPath() { BaseDefine::ChangeCDNPath(); }
// A configured signing key forces the check even when the sign-on answer did not ask for it with
// the value 1.
bool ClientUpdateEnvironment::NeedCheckBundle() { return BaseDefine::NeedCheckBundle() || SigningKey(); }

std::string ClientUpdateEnvironment::GetString(std::string_view key) { return LocalizationManager::GetString(key); }
// The labels' global right-to-left switch, set by the string table loader and by scripts.
bool ClientUpdateEnvironment::IsRightToLeft() { return engine::TextLabel::Arabic; }
int ClientUpdateEnvironment::LanguageNumber() { return LocalizationManager::GetLanguage(); }
std::string ClientUpdateEnvironment::BuiltInText(std::string_view key) { return LocalizationManager::BuiltInString(key); }
void ClientUpdateEnvironment::ShowToast(std::string_view text) { UICommon::ShowToast(std::string(text)); }

void ClientUpdateEnvironment::ShowMessageBox(std::string text, std::vector<Button> buttons) {
  // A box always gets at least one button, since buttons[0] is read below; this one just closes
  // the box.
  if (buttons.empty()) buttons.push_back({"ok", nullptr});
  auto wrap = [](const Button& button) {
    // Label and action come from a vector that dies when this method returns, so the callback
    // copies what it needs. The box is closed first and the action runs after that; a button with
    // closesBox off leaves it open.
    return [action = button.action, closes = button.closesBox](MessageBox* box) {
      if (box && closes) box->Close();
      if (action) action();
    };
  };
  std::optional<std::string> label2;
  UICommon::Action action2;
  // The first two buttons are used. With a single one, label2 stays none and action2 empty.
  if (buttons.size() > 1) {
    label2 = Text(buttons[1].label);
    action2 = wrap(buttons[1]);
  }
  UICommon::ShowMessageBox(std::move(text), Text(buttons[0].label), wrap(buttons[0]), label2, action2);
}

void ClientUpdateEnvironment::ShowQuitConfirmation() { UICommon::AskQuitGame(); }
void ClientUpdateEnvironment::Quit() { engine::Application::Quit(0); }
void ClientUpdateEnvironment::PostAppsFlyerData(std::string_view event, std::string_view value) {
  Tracker::PostAppsFlyerData(event, value);
}

HelpLuaCommon::AssetsRes::FullManifest& ClientUpdateEnvironment::GetCurrentManifest() {
  // Needs a current manifest in ResManager, because the result is dereferenced without a test.
  return *ResManager::GetCurrentManifest();
}
std::string ClientUpdateEnvironment::GetManifestPath() { return ResManager::GetManifestPath(); }
std::optional<std::string> ClientUpdateEnvironment::GetInpackHash(std::string_view bundle) {
  return ResManager::GetInpackHash(bundle);
}

void ClientUpdateEnvironment::AddAB(std::shared_ptr<HelpLuaCommon::AssetsRes::AB> ab) {
  // The bundle is moved just in the branch that has a manager, so the error branch can still read
  // its name. A null bundle is logged with an empty name.
  if (ResManager* res = ResManager::Instance())
    res->AddAB(std::move(ab));
  else
    Logger::LogError("No resource manager to register the bundle " + (ab ? ab->bundle : std::string()));
}

std::optional<std::vector<uint8_t>> ClientUpdateEnvironment::TakeManifestFromSSO() {
  // This has to be a copy: ManifestFromSSO returns a reference into the live state, which the next
  // line empties. A second call therefore gives none.
  auto bytes = BaseDefine::ManifestFromSSO();
  BaseDefine::SetManifestFromSSO(std::nullopt);
  return bytes;
}

uint32_t ClientUpdateEnvironment::DownloadShowTipSizeWifi() {
  // A negative setting becomes 0. Cast directly, -1 would turn into 4294967295 and the limit would
  // practically never be reached.
  return static_cast<uint32_t>(std::max(0, BaseDefine::DOWNLOAD_SHOWTIP_SIZE_WIFI()));
}
uint32_t ClientUpdateEnvironment::DownloadShowTipSize4G() {
  return static_cast<uint32_t>(std::max(0, BaseDefine::DOWNLOAD_SHOWTIP_SIZE_4G()));
}

engine::Routine ClientUpdateEnvironment::InitiateBundleManager(engine::Behaviour& host,
                                                               HelpLuaCommon::AssetsRes::ABFetcher& fetcher) {
  return BundleManager::Instance().Initiate(host, fetcher);
}
