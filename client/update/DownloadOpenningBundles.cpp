/*
 * Carries the update from the sign-on answer to the saved manifest. A coroutine unpacks, checks
 * and parses the server list and plans from it; the plan then passes the space check, is counted
 * and goes to the download behaviour as tasks. From there the task reports drive the flow: they
 * register finished bundles, end the required stage and finally the whole update. They share the
 * counters, the pending and held lists and the new manifest, and the run number ties them to the
 * latest Download call.
 */
#include "client/update/DownloadOpenningBundles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "client/assets/IgnoreCase.h"
#include "client/update/DecodeCoroutine.h"
#include "client/update/DownloadBehaviour.h"
#include "client/update/StorageCleanup.h"
#include "client/update/UpdateEnvironment.h"
#include "client/update/UpdateProgress.h"
#include "client/update/lzma.h"
#include "client/util/Logger.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/web/Reachability.h"

using HelpLuaCommon::AssetsRes::AB;
using HelpLuaCommon::AssetsRes::DownloadInfo;
using HelpLuaCommon::AssetsRes::FullManifest;
using HelpLuaCommon::AssetsRes::MyManifest;

namespace {

// Best effort: the error_code overload does not throw on a missing or locked file, and the outcome
// is dropped.
void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The refusal prompt must say something even when the string table of the stored content
// predates its key.
std::string NotSignedText() {
  std::string text = UpdateEnvironment::Current().GetString(DownloadOpenningBundles::kNotSignedKey);
  return text.empty() ? std::string("资源清单签名无效，无法安全更新，游戏将退出") : text;
}

}  // namespace

// Rounds to tenths of a megabyte, half up, and leaves out a zero before the point: 1536 KiB is 15
// tenths and gives "1.5M", 512 KiB gives ".5M".
std::string DownloadOpenningBundles::FormatSize(uint32_t kib, bool rightToLeft) {
  const auto tenths = static_cast<uint64_t>(std::floor(kib / 1024.0 * 10.0 + 0.5));
  std::string number = (tenths / 10 != 0 ? std::to_string(tenths / 10) : "") + "." + std::to_string(tenths % 10);
  return rightToLeft ? " " + number + " M" : number + "M";
}

int DownloadOpenningBundles::SubscribePhaseStep(OnPhase handler) { return phaseStep_.Add(std::move(handler)); }
void DownloadOpenningBundles::UnsubscribePhaseStep(int id) { phaseStep_.Remove(id); }
int DownloadOpenningBundles::SubscribeDownloading(OnDownloading handler) { return downloading_.Add(std::move(handler)); }
void DownloadOpenningBundles::UnsubscribeDownloading(int id) { downloading_.Remove(id); }

// Looks on the same object first and adds the component when there is none, then keeps the pointer
// so that later calls reach the same queues.
DownloadBehaviour* DownloadOpenningBundles::GetDownloadBehaviour() {
  if (!downloadBehaviour_) {
    downloadBehaviour_ = gameObject()->GetComponent<DownloadBehaviour>();
    if (!downloadBehaviour_) downloadBehaviour_ = gameObject()->AddComponent<DownloadBehaviour>();
  }
  return downloadBehaviour_;
}

void DownloadOpenningBundles::Download(FinishedCallback callback) {
  onFinished_ = std::move(callback);
  totalDone_ = 0;
  requiredDone_ = 0;
  pendingBundles_.clear();
  newManifest_.reset();
  mismatched_ = false;
  heldPlan_.clear();
  // The callbacks of queued tasks and of the retry button carry the number they were made with, so
  // raising it makes those of an earlier run do nothing.
  run_ += 1;
  UpdateProgress::Reset();
  // A restart: the previous run's routine ends here, and its files (and those of work it left
  // on pool threads) stay in a staging folder of their own that this run never uses.
  StopAllCoroutines();
  UpdateEnvironment::Current().NextStagingRun();
  StartCoroutine(DownloadFromSSO());
}

engine::Routine DownloadOpenningBundles::DownloadFromSSO() {
  auto& env = UpdateEnvironment::Current();
  auto bytes = env.TakeManifestFromSSO();
  if (!bytes) {
    phaseStep_.Raise(Phase::ManifestFail, std::optional<std::string>("No Manifest From SSO"));
    co_return;
  }
  // Success here means that the bytes arrived; a list that then fails to unpack, parse or plan
  // still raises ManifestFail.
  phaseStep_.Raise(Phase::ManifestSuccess, std::optional<std::string>());
  // The list is a small text: it is unpacked and read within the manifest bound.
  const std::string tempPath = env.StagingFolder() + "temp";
  const uint64_t limit = UpdateEnvironment::GetLimits().manifestBytes;
  std::string readError;
  {
    // The block ends the decoder's life before its output file is read below.
    HelpLuaCommon::DecodeCoroutine decode(std::move(*bytes), tempPath, limit);
    co_await decode;
    if (!decode.Success()) readError = "Cannot unpack the server bundle list: " + decode.Error();
  }

  serverList_.reset();
  std::optional<std::string> refusal;
  // The signature is checked on the unpacked file before it is parsed, so a refused list never
  // becomes serverList_.
  if (readError.empty() && UpdateEnvironment::SigningKey())
    refusal = CheckSignature(tempPath, ManifestSignature::Kind::ServerList);
  if (readError.empty() && !refusal) {
    HelpLuaCommon::AssetsRes::ParseResult result;
    serverList_ = MyManifest::ReadFrom(tempPath, &result);
    if (!serverList_) readError = result.error.empty() ? "The server bundle list cannot be read" : result.error;
  }
  // The text is parsed or rejected by now, so the file goes before the early exits below.
  RemoveFile(tempPath);
  if (refusal) {
    RefuseUnsigned("server bundle list", *refusal);
    co_return;
  }
  if (!serverList_) phaseStep_.Raise(Phase::ManifestFail, std::optional<std::string>(readError));

  // The bundle manager opens on the stored bundles even without a list; planning then reports
  // the missing list once more.
  auto initiate = env.InitiateBundleManager(*this, env.GetCurrentManifest());
  co_await std::move(initiate);
  if (!serverList_) {
    phaseStep_.Raise(Phase::ManifestFail, std::optional<std::string>("No server bundle list to plan from: " + readError));
    co_return;
  }

  std::vector<DownloadInfo> plan;
  // An exception while planning ends the run with its message as a ManifestFail; no task has been
  // queued yet.
  try {
    plan = Plan();
  } catch (const std::exception& e) {
    phaseStep_.Raise(Phase::ManifestFail, std::optional<std::string>(e.what()));
    co_return;
  }
  StartWhenRoom(std::move(plan));
}

// Needs serverList_ to be set. Bundles that are already current are registered here and get no
// task.
std::vector<DownloadInfo> DownloadOpenningBundles::Plan() {
  auto& env = UpdateEnvironment::Current();
  auto& current = env.GetCurrentManifest();
  std::string localeKey = std::string(LocalePrefix) + std::to_string(env.LanguageNumber());
  // A language without a listed bundle falls back to number 10. If that is not listed either, the
  // error is logged and planning goes on.
  if (!serverList_->Get(localeKey)) localeKey = std::string(LocalePrefix) + "10";
  if (!serverList_->Get(localeKey)) Logger::LogError("The locale bundle does not exist: " + localeKey);

  std::vector<DownloadInfo> plan;
  for (const MyManifest::Item* listed : serverList_->Items()) {
    // A copy, because the priority may change for this run while the server list stays as it was
    // read.
    MyManifest::Item item = *listed;
    // Priority 0 makes the chosen locale bundle required whatever the list says; listed at 100, it
    // would otherwise be skipped below as optional.
    if (HelpLuaCommon::AssetsRes::IgnoreCaseEqual{}(item.bundle, localeKey)) item.priority = 0;
    if (current.IsCached(item)) {
      env.AddAB(current.Get(item.bundle));
      continue;
    }
    // Tested after the cache check, so an optional bundle that is already stored is still
    // registered. Priority 99 is planned, 100 is not.
    if (IsOptional(item.priority)) continue;
    plan.emplace_back(*serverList_, item, current.GetHash(item.bundle), env.GetInpackHash(item.bundle));
  }
  return plan;
}

void DownloadOpenningBundles::StartWhenRoom(std::vector<DownloadInfo> plan) {
  auto& env = UpdateEnvironment::Current();
  std::vector<UpdateSpace::Task> tasks;
  // With nothing to fetch there is no room to measure and no manifest to write first.
  if (plan.empty()) {
    StartDownload(std::move(plan), tasks);
    return;
  }
  std::error_code ignored;
  // A file that is missing or cannot be measured counts as 0 bytes. One failure does not spoil the
  // next call, since file_size clears the error code on success.
  const auto sizeOf = [&ignored](const std::string& path) -> uint64_t {
    const auto size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : size;
  };
  // The manifest gets an estimate of its own, from the length of the server list's text and the
  // size of the stored file.
  tasks.push_back(UpdateSpace::EstimateManifest(serverList_->ToString().size(), sizeOf(env.GetManifestPath())));
  for (const auto& info : plan)
    tasks.push_back(UpdateSpace::Estimate(info, info.currentHash ? sizeOf(env.GetStoragePath(info.item.bundle)) : 0));
  DownloadBehaviour* behaviour = GetDownloadBehaviour();
  // The limit is 0 while no network has been found; the local-area value then stands in, so the
  // estimate still allows for parallel work.
  const int parallel = behaviour->parallelLimit() > 0
                           ? behaviour->parallelLimit()
                           : DownloadBehaviour::LimitFor(static_cast<int>(engine::NetworkReachability::ReachableViaLocalAreaNetwork));
  const uint64_t need = UpdateSpace::Need(tasks, parallel);
  const auto limits = UpdateEnvironment::GetLimits();
  const std::string folder = env.GetStoragePath("");
  const auto free = UpdateSpace::Free(folder, limits.assumeFreeBytes, limits.keepFreeBytes);
  // Unknown free space does not hold up the update, a measured shortage does. A need equal to the
  // free space passes.
  if (!free) {
    Logger::LogWarning("Cannot tell the free space of " + folder + "; the update goes on without knowing it");
  } else if (need > *free) {
    Logger::LogWarning("Not enough free space for the update: it needs " + std::to_string(need) + " bytes, " +
                       std::to_string(*free) + " are free in " + folder);
    ShowNoSpacePrompt(std::move(plan), need, *free);
    return;
  } else {
    Logger::Log("The update needs " + std::to_string(need) + " bytes, " + std::to_string(*free) + " are free");
  }
  // Only now does the update write anything.
  WriteCurrentManifest();
  StartDownload(std::move(plan), tasks);
}

void DownloadOpenningBundles::ShowNoSpacePrompt(std::vector<DownloadInfo> plan, uint64_t need, uint64_t free) {
  auto& env = UpdateEnvironment::Current();
  std::string text = env.Text("download_no_space");
  if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, UpdateProgress::FormatBytes(need));
  if (const auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, UpdateProgress::FormatBytes(free));
  // The prompt may still be open when the component is gone or Download has run again; the Ref and
  // the run number catch these two cases.
  engine::Ref<DownloadOpenningBundles> self(this);
  const int run = run_;
  // Shared, so copying the button's handler does not copy the plan. A retry passes on a copy, and
  // StartWhenRoom may prompt again with it.
  auto held = std::make_shared<std::vector<DownloadInfo>>(std::move(plan));
  env.ShowMessageBox(std::move(text),
                     {{"leave_game", [] { UpdateEnvironment::Current().ShowQuitConfirmation(); }, false},
                      {"retry", [self, run, held] {
                         if (self && self->run_ == run) self->StartWhenRoom(*held);
                       }}});
}

void DownloadOpenningBundles::StartDownload(std::vector<DownloadInfo> plan, const std::vector<UpdateSpace::Task>& tasks) {
  auto& env = UpdateEnvironment::Current();
  for (const auto& task : tasks) UpdateProgress::Plan(task);
  DownloadBehaviour* behaviour = GetDownloadBehaviour();
  // An empty plan stays empty, so the case of nothing to do is still recognised below.
  if (!plan.empty()) plan.insert(plan.begin(), DownloadInfo(MyManifest::Item(kManifest2, 0, 7)));
  // Signed content: "manifest2" goes alone; the rest is counted now and queued once it verified.
  if (UpdateEnvironment::SigningKey() && plan.size() > 1) {
    // ReadNewManifest later queues these bundles on a match, or clears them when the manifest is
    // refused or does not match.
    heldPlan_.assign(std::make_move_iterator(plan.begin() + 1), std::make_move_iterator(plan.end()));
    plan.erase(plan.begin() + 1, plan.end());
  }
  Queue(std::move(plan));
  int heldRequired = 0;
  uint32_t heldRequiredSize = 0;
  for (const auto& info : heldPlan_)
    if (info.item.priority <= requiredMaxPriority) {
      heldRequired += 1;
      heldRequiredSize += info.estimatedSize;
    }
  // The behaviour does not know the held bundles yet, so they are added by hand. With one task
  // queued and five held the total is 6 from the start; counting the queued one alone would end
  // the update when "manifest2" arrived.
  requiredCount_ = behaviour->GetRequiredTasksCount(requiredMaxPriority) + heldRequired;
  totalCount_ = behaviour->GetTotalTasksCount() + static_cast<int>(heldPlan_.size());
  if (requiredCount_ == 0) {
    // No task report will come to end this run, so it finishes and removes itself here.
    if (totalCount_ == 0) {
      StorageCleanup::AfterUpdate(*serverList_, nullptr);
      Finish(true);
    }
    return;
  }
  const uint32_t size = behaviour->GetDownloadSize(requiredMaxPriority) + heldRequiredSize;
  const bool wifi = engine::Reachability::Current() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  // With the default limits of 15360 and 10240 KiB, 12000 KiB starts at once on a local-area
  // network but asks on carrier data, and 15360 KiB asks on both.
  if (size < env.DownloadShowTipSizeWifi() && (size < env.DownloadShowTipSize4G() || wifi)) {
    AnnounceStart();
    return;
  }
  // Disabled before the prompt opens, so the tasks queued above wait for the answer instead of
  // starting at the next update.
  behaviour->SetEnabled(false);
  std::string text = env.GetString("download_res");
  if (const auto at = text.find("{0}"); at != std::string::npos)
    text.replace(at, 3, FormatSize(size, env.IsRightToLeft()));
  engine::Ref<DownloadBehaviour> owner(behaviour);
  engine::Ref<DownloadOpenningBundles> self(this);
  env.ShowMessageBox(std::move(text),
                     {{"leave_game", [] { UpdateEnvironment::Current().ShowQuitConfirmation(); }, false},
                      {"confirm", [self, owner] {
                         // Enabling has to come first: AnnounceStart calls StartQueued, which does
                         // nothing while the behaviour is disabled.
                         if (owner) owner->SetEnabled(true);
                         if (self) self->AnnounceStart();
                       }}});
}

void DownloadOpenningBundles::Queue(std::vector<DownloadInfo> plan) {
  DownloadBehaviour* behaviour = GetDownloadBehaviour();
  engine::Ref<DownloadOpenningBundles> self(this);
  const int run = run_;
  for (auto& info : plan) {
    // Read before info is moved into the task below.
    const bool required = IsRequired(info.item.priority);
    behaviour->AddTask(
        std::move(info),
        [self, run](const std::string& name, uint32_t priority) {
          // A task can outlive the run that queued it, and its late report would otherwise count
          // towards the new run.
          if (self && self->run_ == run) self->OnBundleDownloaded(name, priority);
        },
        required,
        [self, run](const std::string& name, uint32_t) {
          if (self && self->run_ == run) self->OnBundleAbandoned(name);
        });
  }
}

void DownloadOpenningBundles::AnnounceStart() {
  Logger::LogYellow("Start download new bundles, bunlde number: " + std::to_string(requiredCount_));
  // Raised before the transfers start, so listeners see the opening figures, such as 0 of 12,
  // ahead of the first bundle's report.
  downloading_.Raise(requiredDone_, requiredCount_, std::string("StartDownload"));
  // The transfers begin now, not at the download behaviour's next update a frame later.
  GetDownloadBehaviour()->StartQueued();
}

// The order matters: progress is reported, the record is registered or kept pending, the required
// stage may end, and then the task counts towards the end of the whole update.
void DownloadOpenningBundles::OnBundleDownloaded(const std::string& name, uint32_t priority) {
  // Whether this bundle completes the required ones is read off its own count: another report
  // that comes while this one runs must not make this one end the required stage as well.
  bool lastRequired = false;
  if (priority > requiredMaxPriority) {
    Logger::LogGreen("Download bundle: " + name);
  } else {
    Logger::LogGreen("Download required bundle: " + name);
    requiredDone_ += 1;
    lastRequired = requiredDone_ == requiredCount_;
    downloading_.Raise(requiredDone_, requiredCount_, name);
  }

  bool startQueued = false;
  // Records come from the new manifest, so a bundle that finishes before it waits by name until
  // RegisterPending runs.
  if (name == kManifest2) {
    startQueued = ReadNewManifest();
  } else if (!newManifest_) {
    pendingBundles_.push_back(name);
  } else if (auto record = newManifest_->Get(name)) {
    Register(record);
    WriteCurrentManifestSoon();
  } else {
    Logger::LogError("Register failed. No such bundle: " + name);
  }

  // After a mismatch the only way on is to quit: the game does not start on bundles that no
  // manifest of this version describes.
  if (lastRequired && !mismatched_) Finish(false);

  // Counted after Finish, so the finished callback runs before the component removes itself. With
  // 4 required bundles and 4 in all, the fourth report does both, in that order.
  totalDone_ += 1;
  EndIfAllEnded();
  // What the new manifest let in starts once this report is complete: a bundle whose file work
  // is already done ends as it starts, and its report then follows this one instead of running
  // inside it (where it ended the update a second time).
  if (startQueued) GetDownloadBehaviour()->StartQueued();
}

void DownloadOpenningBundles::OnBundleAbandoned(const std::string&) {
  // Lowering the total can itself end the update: with 9 of 10 done and the tenth abandoned, 9
  // equals 9, hence the check here too.
  totalCount_ -= 1;
  EndIfAllEnded();
}

void DownloadOpenningBundles::EndIfAllEnded() {
  if (totalDone_ == totalCount_) {
    UpdateProgress::Background().download.Settle();
    UpdateProgress::Background().unpack.Settle();
    // After a mismatch there is no new manifest to refresh from; the stored one stays as it is.
    if (manifestDirty_) WriteCurrentManifest();
    if (newManifest_) {
      UpdateEnvironment::Current().GetCurrentManifest().RefrshSave(*newManifest_,
                                                                   UpdateEnvironment::Current().GetManifestPath());
      StorageCleanup::AfterUpdate(*serverList_, newManifest_.get());
    }
    LogDecoding();
    // The dirty flag was cleared by any write above, so OnDestroy does not write over the
    // refreshed manifest.
    if (auto* w = world()) w->Destroy(this);
  }
}

void DownloadOpenningBundles::LogDecoding() {
  // Whether the packed files kept the decoding busy: with one decode at a time it paces a large
  // update, and any idle time there is time the update could have saved.
  const auto lane = lzma::LockObj.busy();
  // Nothing was decoded, so there are no figures to log.
  if (lane.holds == 0) return;
  char text[160];
  // Busy time is set against the span: 6 s of 8 s prints 75%. A span of 0 prints 100% rather than
  // dividing by zero.
  std::snprintf(text, sizeof text, "Decoding: %d files, %d at once, busy %.2f s of the %.2f s from the first to the last (%.0f%%)",
                lane.holds, lzma::LockObj.Limit(), lane.busySeconds, lane.spanSeconds,
                lane.spanSeconds > 0 ? 100.0 * lane.busySeconds / lane.spanSeconds : 100.0);
  Logger::Log(text);
}

bool DownloadOpenningBundles::ReadNewManifest() {
  auto& env = UpdateEnvironment::Current();
  const std::string path = env.StagingFolder() + kManifest2;
  // The signature is verified before the file is parsed. A file that does not exist skips this
  // step and is logged below.
  if (UpdateEnvironment::SigningKey() && engine::Files::Exists(path)) {
    if (auto refusal = CheckSignature(path, ManifestSignature::Kind::FullManifest)) {
      RemoveFile(path);
      heldPlan_.clear();
      mismatched_ = true;
      RefuseUnsigned(kManifest2, *refusal);
      return false;
    }
  }
  auto manifest = std::make_shared<FullManifest>();
  if (!engine::Files::Exists(path)) {
    Logger::LogException("Cannot read the new manifest: " + path);
  } else if (auto result = manifest->ReadFromFile(path); !result.ok) {
    Logger::LogException("Cannot read the new manifest: " + result.error);
    // A fresh object drops whatever a failed read had already filled in.
    manifest = std::make_shared<FullManifest>();
  }
  RemoveFile(path);
  if (serverList_ && manifest->MatchTo(*serverList_)) {
    // Set before RegisterPending, which looks the waiting names up in it.
    newManifest_ = manifest;
    RegisterPending();
    // The exchange empties the held list as it is queued. These bundles were counted in
    // StartDownload, so the totals stay as they are.
    Queue(std::exchange(heldPlan_, {}));
    return true;
  }
  heldPlan_.clear();
  // Keeps OnBundleDownloaded from calling Finish, so the finished callback is not reached while
  // the prompt leaves quitting as its one choice.
  mismatched_ = true;
  env.ShowMessageBox(env.GetString("manifest_not_match"),
                     {{"ok", [] { UpdateEnvironment::Current().Quit(); }}});
  return false;
}

std::optional<std::string> DownloadOpenningBundles::CheckSignature(const std::string& path, ManifestSignature::Kind kind) {
  const auto key = UpdateEnvironment::SigningKey();
  // No key gives the same answer as a verified file, so callers test for the key first.
  if (!key) return std::nullopt;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return "cannot read " + path + ": " + ec.message();
  // The size is checked before the buffer is allocated; a file of exactly the limit is accepted.
  if (size > UpdateEnvironment::GetLimits().manifestBytes)
    return "it is larger than " + std::to_string(UpdateEnvironment::GetLimits().manifestBytes) + " bytes";
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  // A failed open ends here as well, because reading from a failed stream fails.
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return "cannot read " + path;
  return ManifestSignature::Verify(text, kind, *key);
}

// Logs the reason and offers quitting as the one choice. It changes no state, so the callers must
// stop the run themselves.
void DownloadOpenningBundles::RefuseUnsigned(const std::string& what, const std::string& reason) {
  Logger::LogError("Refused the " + what + ": " + reason + "; nothing it names is downloaded");
  auto& env = UpdateEnvironment::Current();
  env.ShowMessageBox(NotSignedText(), {{"ok", [] { UpdateEnvironment::Current().Quit(); }}});
}

// Updates the current manifest and the environment in memory; writing the file is left to the
// caller.
void DownloadOpenningBundles::Register(const std::shared_ptr<AB>& record) {
  UpdateEnvironment::Current().GetCurrentManifest().AddAB(record);
  UpdateEnvironment::Current().AddAB(record);
}

// Needs newManifest_ to be set. A name it does not contain is logged and dropped, and the others
// are still registered.
void DownloadOpenningBundles::RegisterPending() {
  if (pendingBundles_.empty()) return;
  for (const auto& name : pendingBundles_) {
    if (auto record = newManifest_->Get(name)) Register(record);
    else Logger::LogError("Register failed. No such bundle: " + name);
  }
  UpdateEnvironment::Current().GetCurrentManifest().SetImageString(*newManifest_);
  // One write covers all the records added above.
  WriteCurrentManifest();
  pendingBundles_.clear();
}

// Ends the required stage. The component removes itself here when there was nothing to fetch;
// otherwise it stays for the background tasks and EndIfAllEnded removes it.
void DownloadOpenningBundles::Finish(bool remove) {
  // Saves the waiting records before the callback hands control on.
  if (manifestDirty_) WriteCurrentManifest();
  UpdateProgress::Required().download.Settle();
  UpdateProgress::Required().unpack.Settle();
  phaseStep_.Raise(Phase::DownloadSuccess, std::optional<std::string>());
  if (onFinished_) {
    // When nothing had to be fetched there is no new manifest, and the current one supplies the
    // list.
    const FullManifest& source = newManifest_ ? *newManifest_ : UpdateEnvironment::Current().GetCurrentManifest();
    onFinished_(source.GetTexInfos());
  }
  if (remove)
    if (auto* w = world()) w->Destroy(this);
}

void DownloadOpenningBundles::WriteCurrentManifestSoon() {
  // After a write at 0 ms, a bundle finishing at 200 ms just sets the flag, and Update writes it
  // in the first frame from 500 ms on.
  if (std::chrono::steady_clock::now() - lastManifestWrite_ >= kManifestWriteGap) WriteCurrentManifest();
  else manifestDirty_ = true;
}

void DownloadOpenningBundles::Update() {
  if (manifestDirty_ && std::chrono::steady_clock::now() - lastManifestWrite_ >= kManifestWriteGap)
    WriteCurrentManifest();
}

// Last chance to save records still waiting for the gap to pass.
void DownloadOpenningBundles::OnDestroy() {
  if (manifestDirty_) WriteCurrentManifest();
}

void DownloadOpenningBundles::WriteCurrentManifest() {
  // The flag and the time are set before the write, so a failing write is logged once and not
  // repeated every frame.
  manifestDirty_ = false;
  lastManifestWrite_ = std::chrono::steady_clock::now();
  auto& env = UpdateEnvironment::Current();
  if (!env.GetCurrentManifest().WriteTo(env.GetManifestPath()))
    Logger::LogError("Cannot write the current manifest: " + env.GetManifestPath());
}
