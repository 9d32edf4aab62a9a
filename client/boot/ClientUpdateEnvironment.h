#pragma once
// The hot update's view of the running client: storage and content servers from the resource
// manager and the configuration store, texts from the string table, prompts and toasts from
// the dialogs, and bundle registration into the resource manager.
#include "client/update/UpdateEnvironment.h"

class ClientUpdateEnvironment : public UpdateEnvironment {
 public:
  std::string GetStoragePath(std::string_view name) override;
  std::string GetCdnUrl(std::string_view name) override;
  void ChangeCDNPath() override;
  bool NeedCheckBundle() override;

  std::string GetString(std::string_view key) override;
  bool IsRightToLeft() override;
  int LanguageNumber() override;
  std::string BuiltInText(std::string_view key) override;
  void ShowToast(std::string_view text) override;
  void ShowMessageBox(std::string text, std::vector<Button> buttons) override;
  void ShowQuitConfirmation() override;
  void Quit() override;
  void PostAppsFlyerData(std::string_view event, std::string_view value) override;

  HelpLuaCommon::AssetsRes::FullManifest& GetCurrentManifest() override;
  std::string GetManifestPath() override;
  std::optional<std::string> GetInpackHash(std::string_view bundle) override;
  void AddAB(std::shared_ptr<HelpLuaCommon::AssetsRes::AB> ab) override;
  std::optional<std::vector<uint8_t>> TakeManifestFromSSO() override;
  uint32_t DownloadShowTipSizeWifi() override;
  uint32_t DownloadShowTipSize4G() override;
  engine::Routine InitiateBundleManager(engine::Behaviour& host, HelpLuaCommon::AssetsRes::ABFetcher& fetcher) override;
};
