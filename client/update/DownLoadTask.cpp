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
#include "client/update/DurableFile.h"
#include "client/update/Md5.h"
#include "client/update/PoolJob.h"
#include "client/update/PartialDownload.h"
#include "client/update/UpdateEnvironment.h"
#include "client/update/UpdateProgress.h"
#include "client/util/Logger.h"
#include "engine/core/Object.h"
#include "engine/web/Reachability.h"

namespace {

constexpr const char* kManifest2 = "manifest2";

void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

int32_t DownLoadTask::unreachableTicks = 0;

DownLoadTask::DownLoadTask(Callback callback, Info info, bool isRequired)
    : info(std::move(info)),
      callback(std::move(callback)),
      isRequired(isRequired),
      staging_(UpdateEnvironment::Current().StagingFolder()) {}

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

engine::Routine DownLoadTask::UnpackInpack(std::string name, std::string target, bool& ok, ByteMeter* meter) {
  ok = false;
  HelpLuaCommon::BytesLoader loader(name);
  if (!loader.outFile()) co_return;
  HelpLuaCommon::DecodeCoroutine decode(*loader.outFile(), target, 0, meter);
  co_await decode;
  loader.Dispose();
  if (decode.Success()) {
    ok = true;
  } else {
    Logger::LogError("Failed to run inpack: " + name + " (" + decode.Error() + ")");
    RemoveFile(target);
  }
}

engine::Routine DownLoadTask::RunInpack(std::string name, std::function<void(const std::string&)> onDone) {
  const std::string staged = UpdateEnvironment::Current().StagingFolder() + name;
  bool ok = false;
  auto unpack = UnpackInpack(name, staged, ok);
  co_await std::move(unpack);
  if (!ok) co_return;
  if (auto error = PublishStored(name, staged)) {
    Logger::LogError("Failed to run inpack: " + name + " (" + *error + ")");
    co_return;
  }
  if (onDone) onDone(name);
}

std::optional<std::string> DownLoadTask::PublishStored(const std::string& name, const std::string& staged) {
  auto& env = UpdateEnvironment::Current();
  if (!env.ForgetStored(name)) {
    RemoveFile(staged);
    return "cannot write the current manifest " + env.GetManifestPath() + " before replacing the bundle";
  }
  return DurableFile::Publish(staged, env.GetStoragePath(name));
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
  behaviour_ = engine::Ref<DownloadBehaviour>(&behaviour);

  if (info.type == Info::Type::Decompress) {
    const std::string staged = staging_ + name;
    bool unpacked = false;
    auto unpack = UnpackInpack(name, staged, unpacked, &UpdateProgress::For(isRequired).unpack);
    co_await std::move(unpack);
    if (unpacked) {
      auto verify = Verify(name, staged);
      co_await std::move(verify);
    }
    if (done) {
      Logger::Log("Cache in streamingassets: " + name);
      co_return;
    }
    info.type = Info::Type::Download;
  } else if (info.type == Info::Type::DecompressThenPatch) {
    const std::string base = staging_ + name + "_base";
    bool unpacked = false;
    auto unpack = UnpackInpack(name, base, unpacked, &UpdateProgress::For(isRequired).unpack);
    co_await std::move(unpack);
    if (unpacked) {
      info.type = Info::Type::Patch;
      info.currentHash = info.inpackHash;
      patchBase_ = base;
    } else {
      info.type = Info::Type::Download;
    }
  }
  if (patchBase_.empty()) patchBase_ = env.GetStoragePath(name);

  // A patch is named by the old version's hash, which becomes a file name here.
  if (info.type == Info::Type::Patch &&
      !(info.currentHash && HelpLuaCommon::AssetsRes::AB::IsSafeName(*info.currentHash)))
    info.type = Info::Type::Download;

  // A patch only rebuilds the new version from the exact version it was made from; on any other
  // base it makes garbage, so the base is checked first and the bundle is downloaded whole when
  // it is not that version.
  if (info.type == Info::Type::Patch) {
    std::optional<std::string> baseDigest;
    PoolJob digestJob([path = patchBase_, &baseDigest] { baseDigest = Md5::OfFile(path); });
    co_await digestJob;
    if (!baseDigest || *baseDigest != *info.currentHash) {
      Logger::LogWarning("Patch base of " + name + " is not the version " + *info.currentHash +
                         (baseDigest ? " (its digest is " + *baseDigest + ")" : " (it cannot be read)") +
                         "; downloading it whole");
      info.type = Info::Type::Download;
    }
  }

  if (info.type == Info::Type::Patch) {
    Logger::LogGreen("Start patch:" + name);
    const std::string patchUrl = env.GetCdnUrl("Patches/" + *info.currentHash);
    for (int attempt = 0;;) {
      auto network = CheckNetworkReachable();
      co_await std::move(network);
      if (attempt > 1) env.ChangeCDNPath();
      auto step = PatchStep(patchUrl, name);
      co_await std::move(step);
      if (done) break;
      attempt += 1;
      if (attempt >= kMaxPatchAttempts) {
        Logger::LogWarning("Failed to patch:" + patchUrl);
        break;
      }
      if (attempt > 1) co_await engine::Seconds{2};
    }
  }
  if (patchBase_ != env.GetStoragePath(name)) RemoveFile(patchBase_);
  if (done) co_return;

  // Shared with the prompt's "retry", which may be pressed after this routine has ended.
  auto attempt = std::make_shared<int>(0);
  for (;;) {
    if (*attempt >= kMaxDownloadAttempts) {
      Logger::LogWarning("Gave up on bundle " + name + " after " + std::to_string(kMaxDownloadAttempts) +
                         " failed attempts" + (lastError_.empty() ? "" : " (last: " + lastError_ + ")") +
                         "; the next start tries again");
      if (abandoned) abandoned(name, Priority());
      co_return;
    }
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
      std::string text = env.GetString("download_fail") + "\n" + name;
      // A disk that is full or read-only is the player's to fix; the box says so.
      if (lastError_.find("disk full") != std::string::npos || lastError_.find("read-only") != std::string::npos) {
        const std::string tip = env.GetString("download_fail_disk");
        text += "\n" + (tip.empty() ? lastError_ : tip);
      }
      env.ShowMessageBox(std::move(text),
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
  // Named after the bundle, not the hash: two bundles may share an old version.
  const std::string patchPath = staging_ + name + "_patch";
  TransferPlace place = TakeTransferPlace();
  co_await place;
  HelpLuaCommon::Network::WebClientTimer request(url, patchPath, kPatchTimeout);
  request.CountInto(&UpdateProgress::For(isRequired).download);
  co_await request;
  place.Release();
  if (request.error) {
    Logger::LogError("patch error: " + url + ":" + *request.error);
    lastError_ = *request.error;
    RemoveFile(patchPath);
    co_return;
  }
  const std::string newPath = staging_ + name + "_v2";
  // The stored bundle stays untouched; a failed patch leaves no _v2.
  std::optional<std::string> error;
  PoolJob patchJob([base = patchBase_, patchPath, newPath, &error] {
    error = BSDiffPatch::ApplyFiles(base, patchPath, newPath);
    RemoveFile(patchPath);
  });
  co_await patchJob;
  if (error) {
    Logger::LogException("Patch " + name + ": " + *error);
    lastError_ = *error;
    co_return;
  }
  Logger::LogGreen("Patched:" + name);
  auto verify = Verify(name, newPath);
  co_await std::move(verify);
}

engine::Routine DownLoadTask::DownloadStep(std::string url) {
  const std::string name = BundleName();
  auto& env = UpdateEnvironment::Current();
  // A bundle with a listed digest is kept across attempts and starts (the digest is the last word
  // on what was joined); the small "manifest2" has none and always comes whole.
  const bool resumable = PartialDownload::Enabled() && info.item.hash && !info.item.hash->empty();
  const std::string target = staging_ + name;
  // A resumed file that fails to unpack or to match its digest is thrown away and fetched whole
  // once more at once: the second pass starts from the first byte.
  for (int pass = 0;; ++pass) {
    PartialDownload partial(env.GetStoragePath(PartialDownload::kFolder), name, name, info.item.hash.value_or(""));
    const std::string rawPath = resumable ? partial.DataPath() : staging_ + name + "_raw";
    if (resumable) partial.Prepare();
    bool resumed = partial.Complete();
    if (partial.Complete()) {
      Logger::Log("Resuming " + name + ": all " + std::to_string(partial.kept()) + " bytes are already on disk");
      UpdateProgress::For(isRequired).download.AddResumed(partial.kept());
    } else {
      if (partial.kept() > 0)
        Logger::Log("Resuming " + name + " from byte " + std::to_string(partial.kept()));
      TransferPlace place = TakeTransferPlace();
      co_await place;
      HelpLuaCommon::Network::WebClientTimer request(url, rawPath, kDownloadTimeout);
      request.CountInto(&UpdateProgress::For(isRequired).download);
      if (resumable) request.SetResume(partial.Resume(), partial.StartHook());
      co_await request;
      place.Release();
      if (request.error) {
        Logger::LogError("download error: " + url + ":" + *request.error);
        lastError_ = *request.error;
        // A range the server cannot serve is not asked for again.
        if (!resumable || request.status() == 416) partial.Discard();
        RemoveFile(staging_ + name + "_raw");
        co_return;
      }
      resumed = request.kept() > 0;
    }
    // The listing bounds what a bundle may unpack to; the new manifest is a small text file.
    const uint64_t limit = name == kManifest2 ? UpdateEnvironment::GetLimits().manifestBytes
                                              : UpdateEnvironment::UnpackLimit(info.item.size);
    HelpLuaCommon::DecodeCoroutine decode(rawPath, target, limit, &UpdateProgress::For(isRequired).unpack);
    co_await decode;
    if (!resumable) RemoveFile(rawPath);
    std::optional<std::string> digest;
    std::string failure;
    if (!decode.Success()) {
      failure = decode.Error();
    } else if (resumed) {  // joined bytes are checked even when the digest switch is off
      // Off the main thread, as the other digests: a large file takes many frames' time.
      PoolJob digestJob([target, &digest] { digest = Md5::OfFile(target); });
      co_await digestJob;
      if (digest != info.item.hash) failure = "digest " + digest.value_or("unreadable") + ", listed " + *info.item.hash;
    }
    if (!failure.empty() && resumed && pass == 0) {
      Logger::LogWarning("The resumed download of " + name + " is not the listed version (" + failure +
                         "); fetching it whole");
      partial.Discard();
      RemoveFile(target);
      continue;
    }
    if (!decode.Success()) {
      lastError_ = failure;
      Logger::LogError("Cannot unpack " + url + ": " + lastError_);
      partial.Discard();
      RemoveFile(target);
      co_return;
    }
    // The packed bytes have served; whatever happens to the unpacked file, they are not kept.
    partial.Discard();
    auto verify = Verify(name, target, digest);
    co_await std::move(verify);
    co_return;
  }
}

bool DownLoadTask::NeedsDigest(const std::string& name) {
  // Script bundles are code: they are always checked, whatever the digest switch says.
  return name != kManifest2 && (UpdateEnvironment::Current().NeedCheckBundle() ||
                                HelpLuaCommon::AssetsRes::FullManifest::IsLuaBundle(name));
}

engine::Routine DownLoadTask::Verify(std::string name, std::string staged, std::optional<std::string> digest) {
  auto& env = UpdateEnvironment::Current();
  if (name == kManifest2) {  // read from the staging folder by the flow, which checks it itself
    Finished(name);
    co_return;
  }
  if (NeedsDigest(name)) {
    // The digest is taken off the main thread, which meanwhile serves the other bundles.
    if (!digest) {
      PoolJob digestJob([staged, &digest] { digest = Md5::OfFile(staged); });
      co_await digestJob;
    }
    if (!digest || !info.item.hash || *digest != *info.item.hash) {
      RemoveFile(staged);  // the stored version, if any, stays as it was
      if (Priority() <= DownloadBehaviour::kRequiredMaxPriority) verifyFailed = true;
      env.PostAppsFlyerData("BundleDownloadError", env.GetCdnUrl(name));
      lastError_ = "digest " + digest.value_or("unreadable") + ", listed " + info.item.hash.value_or("none");
      Logger::LogError("DownLoad Error: " + name + " (" + lastError_ + ")");
      co_return;
    }
  }
  if (auto error = PublishStored(name, staged)) {
    lastError_ = *error;
    Logger::LogError("Cannot store " + name + ": " + *error);
    co_return;
  }
  Finished(name);
}

TransferPlace DownLoadTask::TakeTransferPlace() {
  return behaviour_ ? behaviour_->TransferPlaceFor() : TransferPlace();
}

void DownLoadTask::Finished(const std::string& name) {
  Logger::Log("Finished: " + name);
  done = true;
  if (callback) callback(name, Priority());
}
