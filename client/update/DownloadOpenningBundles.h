#pragma once
// The start-up hot update: unpacks the server bundle list of the sign-on answer, registers the
// bundles already current, plans a task for every other bundle start-up needs (the new full
// manifest "manifest2" first), asks before a large download on carrier data, and reports
// progress to the progress screen. Calls back as soon as all required bundles (priority 0 to 9)
// are present; when the last task has ended it rewrites the current manifest and removes itself.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/assets/FullManifest.h"
#include "client/assets/MyManifest.h"
#include "client/assets/TexInfo.h"
#include "client/update/DownloadInfo.h"
#include "client/update/UpdateSpace.h"
#include "client/update/ManifestSignature.h"
#include "engine/core/Behaviour.h"

class DownloadBehaviour;
class MyDownloadingUI;

class DownloadOpenningBundles : public engine::Behaviour {
 public:
  enum class Phase { Unknown = 0, ManifestSuccess = 1, ManifestFail = 2, DownloadSuccess = 3, Exception = 4 };
  using OnPhase = std::function<void(Phase phase, const std::optional<std::string>& message)>;
  using OnDownloading = std::function<void(int done, int total, const std::string& name)>;
  using TexInfoList = std::optional<std::vector<HelpLuaCommon::AssetsRes::TexInfo>>;
  using FinishedCallback = std::function<void(TexInfoList)>;

  static constexpr const char* LocalePrefix = "lualocale_";
  static constexpr uint32_t requiredMaxPriority = 9;
  static constexpr uint32_t optionalPriority = 100;
  // Defaults of the prompt thresholds (KiB); the environment gives the configured ones.
  static constexpr uint32_t DOWNLOAD_SHOWTIP_SIZE_WIFI = 15360;
  static constexpr uint32_t DOWNLOAD_SHOWTIP_SIZE_4G = 10240;
  static constexpr const char* kManifest2 = "manifest2";
  // The prompt shown when a signing key is set and the list or "manifest2" is not signed by it.
  static constexpr const char* kNotSignedKey = "manifest_not_signed";

  static bool IsRequired(uint32_t priority) { return priority < 10; }
  static bool IsOptional(uint32_t priority) { return priority >= optionalPriority; }
  // The size prompt's figure: KiB shown as megabytes, "{0:#.0}M" (" {0:#.0} M" right-to-left).
  static std::string FormatSize(uint32_t kib, bool rightToLeft);

  std::string_view TypeName() const override { return "DownloadOpenningBundles"; }

  // Starts a run: stores the callback, resets the counters and starts DownloadFromSSO.
  void Download(FinishedCallback callback);

  // Events; the returned id unsubscribes.
  int SubscribePhaseStep(OnPhase handler);
  void UnsubscribePhaseStep(int id);
  int SubscribeDownloading(OnDownloading handler);
  void UnsubscribeDownloading(int id);

  // The background download component; found on the same object when not set.
  void SetDownloadBehaviour(DownloadBehaviour* behaviour) { downloadBehaviour_ = behaviour; }
  // Writes the records gathered since the last write once the gap has passed.
  void Update() override;
  void OnDestroy() override;
  DownloadBehaviour* GetDownloadBehaviour();

  engine::Ref<MyDownloadingUI> loadingUI;

  int requiredCount() const { return requiredCount_; }
  int requiredDone() const { return requiredDone_; }
  int totalCount() const { return totalCount_; }
  int totalDone() const { return totalDone_; }
  const std::shared_ptr<HelpLuaCommon::AssetsRes::MyManifest>& serverList() const { return serverList_; }
  const std::shared_ptr<HelpLuaCommon::AssetsRes::FullManifest>& newManifest() const { return newManifest_; }

 private:
  template <class Handler>
  struct Event {
    int nextId = 1;
    std::vector<std::pair<int, Handler>> handlers;
    int Add(Handler h) {
      handlers.emplace_back(nextId, std::move(h));
      return nextId++;
    }
    void Remove(int id) { std::erase_if(handlers, [id](const auto& p) { return p.first == id; }); }
    template <class... Args>
    void Raise(Args&&... args) {
      auto copy = handlers;  // a handler may unsubscribe while it runs
      for (auto& [id, h] : copy) h(args...);
    }
  };

  engine::Routine DownloadFromSSO();
  std::vector<HelpLuaCommon::AssetsRes::DownloadInfo> Plan();
  // Starts the plan once the storage folder has room for it; otherwise asks the player to free
  // some (retry measures again), and nothing is written until it fits.
  void StartWhenRoom(std::vector<HelpLuaCommon::AssetsRes::DownloadInfo> plan);
  void ShowNoSpacePrompt(std::vector<HelpLuaCommon::AssetsRes::DownloadInfo> plan, uint64_t need, uint64_t free);
  void StartDownload(std::vector<HelpLuaCommon::AssetsRes::DownloadInfo> plan, const std::vector<UpdateSpace::Task>& tasks);
  void AnnounceStart();
  void OnBundleDownloaded(const std::string& name, uint32_t priority);
  // A task that gave up is no longer waited for; the bundle stays as it was stored.
  void OnBundleAbandoned(const std::string& name);
  // Once every queued task has ended: the manifest is saved and the flow removes itself.
  void EndIfAllEnded();
  void LogDecoding();
  // Reads the downloaded "manifest2"; true when it matched and the held bundles were queued
  // (the caller starts them).
  bool ReadNewManifest();
  void Register(const std::shared_ptr<HelpLuaCommon::AssetsRes::AB>& record);
  void RegisterPending();
  void Finish(bool remove);
  void WriteCurrentManifest();
  // Records of finished bundles reach the file at most once per kManifestWriteGap (and always
  // at the finish and when the component goes): rewriting the whole manifest for each of
  // hundreds of bundles took most of a large update's main-thread time. A record not yet
  // written only makes the next start fetch that bundle again.
  void WriteCurrentManifestSoon();
  static constexpr std::chrono::milliseconds kManifestWriteGap{500};
  void Queue(std::vector<HelpLuaCommon::AssetsRes::DownloadInfo> plan);
  // With a signing key: none when the staged file's signature verifies, else why not.
  static std::optional<std::string> CheckSignature(const std::string& path, ManifestSignature::Kind kind);
  void RefuseUnsigned(const std::string& what, const std::string& reason);

  Event<OnPhase> phaseStep_;
  Event<OnDownloading> downloading_;
  DownloadBehaviour* downloadBehaviour_ = nullptr;
  int requiredCount_ = 0;
  int requiredDone_ = 0;
  int totalCount_ = 0;
  int totalDone_ = 0;
  int run_ = 0;  // reports of tasks from an earlier run are ignored
  FinishedCallback onFinished_;
  std::shared_ptr<HelpLuaCommon::AssetsRes::MyManifest> serverList_;
  std::shared_ptr<HelpLuaCommon::AssetsRes::FullManifest> newManifest_;
  std::vector<std::string> pendingBundles_;
  bool mismatched_ = false;
  bool manifestDirty_ = false;
  std::chrono::steady_clock::time_point lastManifestWrite_{};
  // With a signing key the planned bundles wait here until "manifest2" has verified, so nothing
  // a refused manifest names is fetched.
  std::vector<HelpLuaCommon::AssetsRes::DownloadInfo> heldPlan_;
};
