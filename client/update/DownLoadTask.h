#pragma once
// Brings one bundle of the server list into the storage folder at the listed version: unpacks
// the in-package copy, patches an older version, or downloads the whole packed bundle; then
// checks its digest and reports it. Retries with growing pauses, switches content servers,
// waits for the network and asks the player when a required bundle keeps failing.
//
// Files for a bundle N in the storage folder S: S+N (the bundle), S+N+"_raw" (a download),
// S+N+"_@temp@" ("manifest2" only), S+N+"_v2" (a patch's output), S+H (a patch, H the old
// version's hash), S+N+"@@" (the in-package copy).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/update/DownloadInfo.h"
#include "engine/routine/Routine.h"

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

  const std::string& BundleName() const { return info.item.bundle; }
  uint32_t Priority() const { return info.item.priority; }
  uint32_t Size() const { return info.estimatedSize; }

  Info info;
  Callback callback;
  bool isRequired = false;
  bool done = false;
  bool verifyFailed = false;
  static int32_t unreachableTicks;

 private:
  engine::Routine PatchStep(std::string url, std::string name);
  engine::Routine DownloadStep(std::string url);
  void Verify(const std::string& name);
  void Finished(const std::string& name);
  void ShowFailurePrompt(DownloadBehaviour& behaviour, int& attempt);
};
