#include "client/update/DownLoadTask.h"

#include <algorithm>
#include <filesystem>

#include "client/assets/AB.h"
#include "client/assets/FullManifest.h"
#include "client/net/WebClientTimer.h"
#include "client/update/BSDiffPatch.h"
#include "client/update/BytesLoader.h"
#include "client/update/DecodeCoroutine.h"
#include "client/update/DownloadBehaviour.h"
#include "client/update/Md5.h"
#include "client/update/UpdateEnvironment.h"
#include "client/util/Logger.h"
#include "engine/core/Object.h"
#include "engine/web/Reachability.h"

namespace {

constexpr const char* kManifest2 = "manifest2";

std::string FileNameOf(const std::string& url) {
  const auto slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

int32_t DownLoadTask::unreachableTicks = 0;

DownLoadTask::DownLoadTask(Callback callback, Info info, bool isRequired)
    : info(std::move(info)), callback(std::move(callback)), isRequired(isRequired) {}

engine::Routine DownLoadTask::CheckNetworkReachable() {
  unreachableTicks = 0;
  while (!engine::Reachability::IsReachable()) {
    if (unreachableTicks == 0) {
      auto& env = UpdateEnvironment::Current();
      env.ShowToast(env.GetString("connect_not_reachable"));
    }
    unreachableTicks += 1;
    if (unreachableTicks > 10) unreachableTicks = 0;
    co_await engine::Seconds{1};
  }
}

engine::Routine DownLoadTask::RunInpack(std::string name, std::function<void(const std::string&)> onDone) {
  HelpLuaCommon::BytesLoader loader(name);
  if (!loader.outFile()) co_return;
  HelpLuaCommon::DecodeCoroutine decode(*loader.outFile(), UpdateEnvironment::Current().GetStoragePath(name));
  co_await decode;
  if (decode.Success()) {
    if (onDone) onDone(name);
  } else {
    Logger::LogError("Failed to run inpack: " + name);
  }
  loader.Dispose();
}

engine::Routine DownLoadTask::ReqWWW(DownloadBehaviour& behaviour) {
  const std::string name = BundleName();
  if (name.empty()) {
    Logger::LogWarning("WWWFileUrl is null");
    co_return;
  }
  if (!HelpLuaCommon::AssetsRes::AB::IsSafeName(name)) {
    Logger::LogError("Refused bundle name: " + name);
    co_return;
  }
  auto& env = UpdateEnvironment::Current();

  if (info.type == Info::Type::Decompress) {
    auto unpack = RunInpack(name, [this](const std::string& n) { Verify(n); });
    co_await std::move(unpack);
    if (done) {
      Logger::Log("Cache in streamingassets: " + name);
      co_return;
    }
    info.type = Info::Type::Download;
  } else if (info.type == Info::Type::DecompressThenPatch) {
    auto unpack = RunInpack(name, [this](const std::string&) {
      info.type = Info::Type::Patch;
      info.currentHash = info.inpackHash;
    });
    co_await std::move(unpack);
    if (info.type != Info::Type::Patch) info.type = Info::Type::Download;
  }

  // A patch is named by the old version's hash, which becomes a file name here.
  if (info.type == Info::Type::Patch &&
      !(info.currentHash && HelpLuaCommon::AssetsRes::AB::IsSafeName(*info.currentHash)))
    info.type = Info::Type::Download;

  if (info.type == Info::Type::Patch) {
    Logger::LogGreen("Start patch:" + name);
    const std::string patchUrl = env.GetCdnUrl("Patches/" + *info.currentHash);
    for (int attempt = 0;;) {
      auto network = CheckNetworkReachable();
      co_await std::move(network);
      if (attempt > 1) env.ChangeCDNPath();
      auto step = PatchStep(patchUrl, name);
      co_await std::move(step);
      if (done) co_return;
      attempt += 1;
      if (attempt >= kMaxPatchAttempts) {
        Logger::LogWarning("Failed to patch:" + patchUrl);
        break;
      }
      if (attempt > 1) co_await engine::Seconds{2};
    }
  }

  // Shared with the prompt's "retry", which may be pressed after this routine has ended.
  auto attempt = std::make_shared<int>(0);
  for (;;) {
    if (*attempt >= kMaxDownloadAttempts) co_return;
    if (*attempt > 1) co_await engine::Seconds{static_cast<double>(1 << std::min(3, *attempt - 1))};
    auto network = CheckNetworkReachable();
    co_await std::move(network);
    if (*attempt > 1) env.ChangeCDNPath();
    const std::string url = env.GetCdnUrl(name);
    auto step = DownloadStep(url);
    co_await std::move(step);
    if (done) co_return;
    if (verifyFailed || (isRequired && *attempt > 4)) {
      behaviour.SetEnabled(false);
      verifyFailed = false;
      engine::Ref<DownloadBehaviour> owner(&behaviour);
      env.ShowMessageBox(env.GetString("download_fail") + "\n" + name,
                         {{"leave_game", [] { UpdateEnvironment::Current().ShowQuitConfirmation(); }, false},
                          {"retry", [owner, attempt] {
                             if (owner) owner->SetEnabled(true);
                             *attempt = 0;
                           }}});
    } else {
      Logger::Log("Download:" + url + " Retry :" + std::to_string(*attempt + 1));
    }
    *attempt += 1;
  }
}

engine::Routine DownLoadTask::PatchStep(std::string url, std::string name) {
  auto& env = UpdateEnvironment::Current();
  const std::string patchPath = env.GetStoragePath(FileNameOf(url));
  HelpLuaCommon::Network::WebClientTimer request(url, patchPath, kPatchTimeout);
  co_await request;
  if (request.error) {
    Logger::LogError("patch error: " + url + ":" + *request.error);
    co_return;
  }
  const std::string bundlePath = env.GetStoragePath(name);
  const std::string newPath = bundlePath + "_v2";
  // The old bundle stays untouched until the new one is complete; a failed patch leaves no _v2.
  if (auto error = BSDiffPatch::ApplyFiles(bundlePath, patchPath, newPath)) {
    Logger::LogException("Patch " + name + ": " + *error);
    co_return;
  }
  std::error_code ec;
  std::filesystem::rename(newPath, bundlePath, ec);
  if (ec) {
    Logger::LogException("Patch " + name + ": cannot move the new version into place: " + ec.message());
    RemoveFile(newPath);
    co_return;
  }
  RemoveFile(patchPath);
  Logger::LogGreen("Patched:" + name);
  Verify(name);
}

engine::Routine DownLoadTask::DownloadStep(std::string url) {
  auto& env = UpdateEnvironment::Current();
  const std::string name = BundleName();
  const std::string rawPath = env.GetStoragePath(name + "_raw");
  HelpLuaCommon::Network::WebClientTimer request(url, rawPath, kDownloadTimeout);
  co_await request;
  if (request.error) {
    Logger::LogError("download error: " + url + ":" + *request.error);
    RemoveFile(rawPath);
    co_return;
  }
  const std::string target = env.GetStoragePath(name == kManifest2 ? name + "_@temp@" : name);
  HelpLuaCommon::DecodeCoroutine decode(rawPath, target);
  co_await decode;
  RemoveFile(rawPath);
  if (decode.Success()) Verify(name);
}

void DownLoadTask::Verify(const std::string& name) {
  auto& env = UpdateEnvironment::Current();
  // Script bundles are code: they are always checked, whatever the digest switch says.
  const bool check = env.NeedCheckBundle() || HelpLuaCommon::AssetsRes::FullManifest::IsLuaBundle(name);
  if (name == kManifest2 || !check) {
    Finished(name);
    return;
  }
  const auto digest = Md5::OfFile(env.GetStoragePath(name));
  if (digest && info.item.hash && *digest == *info.item.hash) {
    Finished(name);
    return;
  }
  if (Priority() <= DownloadBehaviour::kRequiredMaxPriority) verifyFailed = true;
  env.PostAppsFlyerData("BundleDownloadError", env.GetCdnUrl(name));
  Logger::LogError("DownLoad Error: " + name);
}

void DownLoadTask::Finished(const std::string& name) {
  Logger::Log("Finished: " + name);
  done = true;
  if (callback) callback(name, Priority());
}
