#include "client/update/UpdateEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "client/util/Logger.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/web/ThreadPool.h"

namespace {

std::mutex environmentLock;
std::mutex limitsLock;
UpdateEnvironment::Limits updateLimits;
std::optional<ManifestSignature::PublicKey> signingKey;

constexpr const char* kStagingRoot = "tmp/update/";
std::shared_ptr<UpdateEnvironment>& Slot() {
  static std::shared_ptr<UpdateEnvironment> slot;
  return slot;
}

}  // namespace

UpdateEnvironment::~UpdateEnvironment() = default;

UpdateEnvironment& UpdateEnvironment::Current() {
  std::lock_guard<std::mutex> hold(environmentLock);
  auto& slot = Slot();
  if (!slot) slot = std::make_shared<UpdateEnvironment>();
  return *slot;
}

void UpdateEnvironment::Set(std::shared_ptr<UpdateEnvironment> environment) {
  std::lock_guard<std::mutex> hold(environmentLock);
  Slot() = std::move(environment);
}

std::string UpdateEnvironment::GetStoragePath(std::string_view name) {
  std::string folder = engine::Paths::dataFolder();
  if (folder.empty() || folder.back() != '/') folder += '/';
  engine::Files::CreateDirectories(folder);
  return folder + std::string(name);
}

std::string UpdateEnvironment::GetCdnUrl(std::string_view name) {
  if (cdnUrls_.empty()) return std::string(name);
  return cdnUrls_[cdnIndex_ % cdnUrls_.size()] + std::string(name);
}

void UpdateEnvironment::ChangeCDNPath() {
  if (!cdnUrls_.empty()) cdnIndex_ = (cdnIndex_ + 1) % cdnUrls_.size();
}

bool UpdateEnvironment::NeedCheckBundle() { return needCheckBundle_ || SigningKey(); }

std::string UpdateEnvironment::GetString(std::string_view key) { return std::string(key); }

std::string UpdateEnvironment::Text(std::string_view key) {
  std::string text = GetString(key);
  if (text.empty()) text = BuiltInText(key);
  return text;
}
bool UpdateEnvironment::IsRightToLeft() { return false; }
int UpdateEnvironment::LanguageNumber() { return 10; }
std::string UpdateEnvironment::BuiltInText(std::string_view) { return {}; }

void UpdateEnvironment::ShowToast(std::string_view text) { Logger::LogWarning("Toast: " + std::string(text)); }

void UpdateEnvironment::ShowMessageBox(std::string text, std::vector<Button> buttons) {
  std::string labels;
  for (const auto& b : buttons) labels += " [" + b.label + "]";
  Logger::LogWarning("MessageBox: " + text + labels);
}

void UpdateEnvironment::ShowQuitConfirmation() { Logger::LogWarning("Quit confirmation"); }
void UpdateEnvironment::Quit() { Logger::LogWarning("Quit"); }
void UpdateEnvironment::PostAppsFlyerData(std::string_view event, std::string_view value) {
  Logger::Log("PostAppsFlyerData " + std::string(event) + " " + std::string(value));
}

HelpLuaCommon::AssetsRes::FullManifest& UpdateEnvironment::GetCurrentManifest() {
  if (!manifest_) manifest_ = std::make_unique<HelpLuaCommon::AssetsRes::FullManifest>();
  return *manifest_;
}

std::string UpdateEnvironment::GetManifestPath() { return GetStoragePath("manifest_"); }

std::optional<std::string> UpdateEnvironment::GetInpackHash(std::string_view) { return std::nullopt; }

bool UpdateEnvironment::RunOffThread(std::function<void()> work) {
  return engine::ThreadPool::QueueUserWorkItem(std::move(work));
}

void UpdateEnvironment::AddAB(std::shared_ptr<HelpLuaCommon::AssetsRes::AB>) {}

std::optional<std::vector<uint8_t>> UpdateEnvironment::TakeManifestFromSSO() {
  auto bytes = std::move(manifestFromSSO_);
  manifestFromSSO_.reset();
  return bytes;
}

engine::Routine UpdateEnvironment::InitiateBundleManager(engine::Behaviour&, HelpLuaCommon::AssetsRes::ABFetcher&) {
  co_return;
}

uint32_t UpdateEnvironment::DownloadShowTipSizeWifi() { return 15360; }
uint32_t UpdateEnvironment::DownloadShowTipSize4G() { return 10240; }

void UpdateEnvironment::SetCdnUrls(std::vector<std::string> urls) {
  cdnUrls_ = std::move(urls);
  cdnIndex_ = 0;
}

std::string UpdateEnvironment::StagingRoot() { return GetStoragePath(kStagingRoot); }

std::string UpdateEnvironment::StagingFolder() {
  std::string folder = StagingRoot() + std::to_string(stagingRun_) + "/";
  engine::Files::CreateDirectories(folder);
  return folder;
}

void UpdateEnvironment::NextStagingRun() {
  std::error_code ignored;
  std::filesystem::remove_all(StagingRoot() + std::to_string(stagingRun_), ignored);
  stagingRun_ += 1;
}

bool UpdateEnvironment::ForgetStored(const std::string& bundle) {
  auto& manifest = GetCurrentManifest();
  if (!manifest.Get(bundle)) return true;
  manifest.Remove(bundle);
  return manifest.WriteTo(GetManifestPath());
}

void UpdateEnvironment::SetLimits(const Limits& limits) {
  std::lock_guard<std::mutex> hold(limitsLock);
  updateLimits = limits;
}

UpdateEnvironment::Limits UpdateEnvironment::GetLimits() {
  std::lock_guard<std::mutex> hold(limitsLock);
  return updateLimits;
}

void UpdateEnvironment::SetSigningKey(std::optional<ManifestSignature::PublicKey> key) {
  std::lock_guard<std::mutex> hold(limitsLock);
  signingKey = key;
}

std::optional<ManifestSignature::PublicKey> UpdateEnvironment::SigningKey() {
  std::lock_guard<std::mutex> hold(limitsLock);
  return signingKey;
}

uint64_t UpdateEnvironment::UnpackLimit(uint32_t listedKiB) {
  const Limits limits = GetLimits();
  return std::max<uint64_t>(limits.minUnpackBytes, uint64_t{listedKiB} * 1024 * limits.unpackRatio);
}
