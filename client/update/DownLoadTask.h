#pragma once
// Brings one bundle of the server list into the storage folder at the listed version: unpacks
// the in-package copy, patches an older version, or downloads the whole packed bundle; then
// checks its digest and reports it. Retries with growing pauses, switches content servers,
// waits for the network and asks the player when a required bundle keeps failing.
//
// Only S+N, the finished bundle in the storage folder S, lies beside the bundles. Everything
// unfinished lies in the run's staging folder T (UpdateEnvironment::StagingFolder): T+N+"_raw"
// (a download), T+N (its decoded form, and "manifest2" for the flow to read), T+N+"_v2" (a
// patch's output), T+N+"_patch" (the patch), T+N+"_base" (an in-package copy to patch),
// T+N+"@@" (the copy taken out of the package). A new version is checked in T and only then
// put in place, after its old record has left the current manifest on disk. A whole download
// goes, instead of T+N+"_raw", to a PartialDownload that a later attempt or start continues.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/update/DownloadInfo.h"
#include "client/update/TransferPlace.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

class ByteMeter;
class DownloadBehaviour;

class DownLoadTask {
 public:
  using Callback = std::function<void(const std::string& bundle, uint32_t priority)>;
  using Info = HelpLuaCommon::AssetsRes::DownloadInfo;

  // Time limits of one fetch, in seconds of frame time.
  static constexpr float kPatchTimeout = 60;
  static constexpr float kDownloadTimeout = 90;
  static constexpr int kMaxDownloadAttempts = 20;
  static constexpr int kMaxPatchAttempts = 4;

  DownLoadTask(Callback callback, Info info, bool isRequired);

  // The task's routine; runs on the download behaviour and ends when the bundle was reported or
  // abandoned. The task must outlive it.
  engine::Routine ReqWWW(DownloadBehaviour& behaviour);

  // Ends as soon as any network is reachable; toasts "connect_not_reachable" at once and then
  // every 11 seconds while there is none.
  static engine::Routine CheckNetworkReachable();
  // Unpacks the in-package copy of `name` to the storage folder; calls `callback` with the name
  // on success.
  static engine::Routine RunInpack(std::string name, std::function<void(const std::string&)> callback);
  // Unpacks the in-package copy of `name` to `target`; `ok` tells whether it worked.
  // The bytes unpacked count into `meter` when given.
  static engine::Routine UnpackInpack(std::string name, std::string target, bool& ok, ByteMeter* meter = nullptr);
  // Puts a finished file in the bundle's place: the bundle's record leaves the current manifest
  // on disk first, then the file is flushed and renamed over the stored one. The reason when it
  // could not be done (the staged file is then gone and the stored one unchanged).
  static std::optional<std::string> PublishStored(const std::string& name, const std::string& staged);

  const std::string& BundleName() const { return info.item.bundle; }
  uint32_t Priority() const { return info.item.priority; }
  uint32_t Size() const { return info.estimatedSize; }

  Info info;
  Callback callback;
  // Called instead of `callback` when the task gives up on its bundle after its last attempt.
  Callback abandoned;
  bool isRequired = false;
  bool done = false;
  bool verifyFailed = false;
  static int32_t unreachableTicks;

 private:
  engine::Routine PatchStep(std::string url, std::string name);
  engine::Routine DownloadStep(std::string url);
  // Checks the staged new version (when the digest switch or the script rule asks for it) and
  // puts it in place; the bundle is finished only when both worked. A routine: the digest is
  // taken on a pool thread. `digest`: the staged file's, when already computed.
  engine::Routine Verify(std::string name, std::string staged, std::optional<std::string> digest = std::nullopt);
  // Whether the bundle's digest is checked: with the digest switch, and always for script bundles.
  static bool NeedsDigest(const std::string& name);
  void Finished(const std::string& name);
  // A place among the behaviour's parallel transfers, taken right before a fetch.
  TransferPlace TakeTransferPlace();
  void ShowFailurePrompt(DownloadBehaviour& behaviour, int& attempt);

  std::string staging_;    // this run's staging folder, fixed when the task is made
  std::string patchBase_;  // the file a patch applies to: the stored bundle or an in-package copy
  std::string lastError_;  // why the last attempt failed, for the prompt
  engine::Ref<DownloadBehaviour> behaviour_;  // the behaviour running the task
};
