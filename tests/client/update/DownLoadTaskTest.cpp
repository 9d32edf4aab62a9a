/*
 * Runs single bundle tasks through a DownloadBehaviour in a stepped world, against a loopback
 * server and a temporary package folder, and checks what is stored, which addresses are requested
 * and how long the pauses are. A test places packed files in the package or on the server, calls
 * Add with the listed item and a task type, then steps frames until the completion callback has
 * filled reported. The task types start at different stages (unpack the package copy, patch the
 * stored file, download whole), and a stage that fails falls through to a full download.
 * Unfinished work belongs in the staging folder, and the later tests check that the stored bundle
 * and its manifest record never contradict each other.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "client/update/BytesLoader.h"
#include "client/update/DownLoadTask.h"
#include "client/update/DownloadBehaviour.h"
#include "client/update/LzmaAloneWriter.h"
#include "client/update/Md5.h"
#include "engine/android/AndroidBridge.h"
#include "client/util/Logger.h"
#include "engine/io/Paths.h"
#include "tests/client/update/UpdateFixture.h"

namespace fs = std::filesystem;
using HelpLuaCommon::AssetsRes::DownloadInfo;
using HelpLuaCommon::AssetsRes::MyManifest;
using Type = DownloadInfo::Type;

namespace {

// Seeded text, so one seed always stands for the same bundle version and two seeds for different
// ones. The repeated words let it compress.
std::string Content(uint32_t seed, size_t size = 20000) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) s += "asset " + std::to_string(rng() % 1000) + (rng() % 5 ? " " : "\n");
  s.resize(size);
  return s;
}

// The form in which bundles are served and packaged. value() throws if encoding fails, which ends
// the test instead of serving something empty.
std::string Pack(const std::string& plain) { return LzmaAloneWriter::Encode(plain).value(); }

// The listed size is in KiB, rounded up: 20000 bytes give 19 + 1 = 20. The hash is that of the
// unpacked content, which is why tests serve Pack(plain) but list plain.
MyManifest::Item ItemOf(const std::string& name, uint32_t priority, const std::string& plain) {
  MyManifest::Item item(name, priority, static_cast<uint32_t>(plain.size() / 1024 + 1));
  item.hash = Md5::OfText(plain);
  return item;
}

DownloadInfo InfoOf(MyManifest::Item item, Type type) {
  DownloadInfo info(std::move(item));
  info.type = type;
  return info;
}

class DownLoadTaskTest : public ::testing::Test, public UpdateFixture {
 protected:
  // Short frames where pauses are measured, so that the frames a loopback fetch spans add little.
  static constexpr double kFineStep = 0.01;

  DownLoadTaskTest() {
    package.emplace();
    // Set before any task runs, so that packaged copies are looked up in this test's own folder.
    engine::Paths::SetPackagePath(package->path().string());
    engine::AndroidBridge::ResetClasses();
    HelpLuaCommon::BytesLoader::ResetReader();
    behaviour = world.CreateGameObject("Main")->AddComponent<DownloadBehaviour>();
  }
  void TearDown() override { engine::Paths::ResetToDefaults(); }

  // Each finished task appends "name:priority" to reported. An entry means that the task
  // succeeded; tasks that give up add none.
  void Add(DownloadInfo info, bool isRequired) {
    behaviour->AddTask(std::move(info), [this](const std::string& name, uint32_t priority) {
      reported.push_back(name + ":" + std::to_string(priority));
    }, isRequired);
  }
  std::string Stored(const std::string& name) { return ReadFile(dir / name); }
  // Where the update keeps what it has not finished.
  std::string Staged(const std::string& name) { return env->StagingFolder() + name; }

  // Steps until the server has seen `count` requests, noting the virtual time of each.
  bool StepUntilRequests(size_t count, double maxSeconds = 400, double dt = 0.05) {
    // A request is stamped with the time of the frame that first sees it, so arrivals are only as
    // exact as the step dt.
    return StepUntil([&] {
      while (arrivals.size() < server.RequestCount()) arrivals.push_back(Now());
      return server.RequestCount() >= count;
    }, maxSeconds, dt);
  }

  // Virtual times at which fetches failed, from the task's error lines.
  void RecordFailures() {
    // Captures this, hence the removal in the destructor.
    listener = Logger::AddListener([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error && (text.starts_with("download error: ") || text.starts_with("patch error: ")))
        failures.push_back(Now());
    });
  }
  ~DownLoadTaskTest() override {
    // Zero means that RecordFailures was never called and there is nothing to remove.
    if (listener) Logger::RemoveListener(listener);
  }

  // Optional so that the folder is created by the constructor body, just before its path is handed
  // to Paths.
  std::optional<TempDir> package;
  int listener = 0;
  // Virtual times of failed fetches. Entry i belongs to the same attempt as arrivals[i], so the
  // pause after it is arrivals[i + 1] - failures[i].
  std::vector<double> failures;
  DownloadBehaviour* behaviour = nullptr;
  std::vector<std::string> reported;
  std::vector<double> arrivals;
};

TEST_F(DownLoadTaskTest, RunInpackUnpacksThePackageCopyAndRemovesIt) {
  const std::string plain = Content(1);
  WriteFile(package->path() / "ui", Pack(plain));
  std::vector<std::string> called;
  behaviour->StartCoroutine(DownLoadTask::RunInpack("ui", [&](const std::string& n) { called.push_back(n); }));
  ASSERT_TRUE(StepUntil([&] { return !called.empty(); }, 30));
  EXPECT_EQ(called, std::vector<std::string>{"ui"});
  EXPECT_EQ(Stored("ui"), plain);
  EXPECT_FALSE(fs::exists(dir / "ui@@"));

  // Not in the package, or not a packed file: no callback, nothing left behind.
  WriteFile(package->path() / "broken", "not packed");
  for (const char* name : {"missing", "broken"}) {
    bool ended = false;
    // RunInpack does not call back when it fails, so it is wrapped in a routine that sets a flag
    // after the co_await; otherwise the test could not tell when it had ended.
    auto run = [&]() -> engine::Routine {
      co_await DownLoadTask::RunInpack(name, [&](const std::string& n) { called.push_back(n); });
      ended = true;
    };
    // A coroutine lambda reaches its captures through the closure object, so run has to stay in
    // scope until the flag is set, as the loop below ensures.
    behaviour->StartCoroutine(run());
    ASSERT_TRUE(StepUntil([&] { return ended; }, 30)) << name;
    // Still the one call from the successful unpack above.
    EXPECT_EQ(called.size(), 1u) << name;
    EXPECT_FALSE(fs::exists(dir / (std::string(name) + "@@"))) << name;
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

TEST_F(DownLoadTaskTest, DecompressFinishesFromThePackage) {
  const std::string plain = Content(2);
  WriteFile(package->path() / "ui", Pack(plain));
  Add(InfoOf(ItemOf("ui", 0, plain), Type::Decompress), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 30));
  EXPECT_EQ(reported, std::vector<std::string>{"ui:0"});
  // A good package copy completes the task without touching the network.
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(DownLoadTaskTest, DecompressThatFailsVerificationFallsThroughToADownload) {
  const std::string plain = Content(3);
  WriteFile(package->path() / "ui", Pack(Content(99)));  // an older copy in the package
  server.Put("/a/ui", Pack(plain));
  Add(InfoOf(ItemOf("ui", 0, plain), Type::Decompress), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  EXPECT_EQ(reported, std::vector<std::string>{"ui:0"});
  EXPECT_EQ(Stored("ui"), plain);
  // One request only: the failed check leads straight to a whole download.
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/a/ui"});
  EXPECT_FALSE(fs::exists(dir / "ui_raw"));
  EXPECT_TRUE(env->boxes.empty());
}

TEST_F(DownLoadTaskTest, PatchesTheStoredVersionWithTheReferenceToolsPatch) {
  const std::string oldPlain = Content(4, 60000);
  std::string newPlain = oldPlain;
  // Replaces 50 bytes with 28, so everything behind the edit shifts by 22 and the patch has to
  // seek as well as change bytes.
  newPlain.replace(1000, 50, "a new version of this bundle");
  WriteFile(dir / "ui", oldPlain);
  WriteFile(dir / "ui.new", newPlain);
  const std::string oldHash = Md5::OfText(oldPlain);
  const std::string command = "bsdiff '" + (dir / "ui").string() + "' '" + (dir / "ui.new").string() + "' '" +
                              (dir / "p").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Patches are filed under the hash of the version they apply to, not of the one they produce.
  server.Put("/a/Patches/" + oldHash, ReadFile(dir / "p"));
  DownloadInfo info = InfoOf(ItemOf("ui", 3, newPlain), Type::Patch);
  info.currentHash = oldHash;
  // Only the patch is served; the whole bundle is not there to fall back on, so success proves
  // that patching worked.
  Add(std::move(info), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  EXPECT_EQ(Stored("ui"), newPlain);
  EXPECT_FALSE(fs::exists(dir / "ui_v2"));
  EXPECT_FALSE(fs::exists(dir / oldHash));
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/a/Patches/" + oldHash});
}

TEST_F(DownLoadTaskTest, FourFailedPatchFetchesThenAWholeDownload) {
  const std::string plain = Content(5);
  const std::string oldPlain = Content(6);
  WriteFile(dir / "ui", oldPlain);
  // No patch is served anywhere, so each patch fetch fails, while the whole bundle is available on
  // both servers.
  server.Put("/a/ui", Pack(plain));
  server.Put("/b/ui", Pack(plain));
  DownloadInfo info = InfoOf(ItemOf("ui", 20, plain), Type::Patch);
  info.currentHash = Md5::OfText(oldPlain);
  RecordFailures();
  Add(std::move(info), false);
  ASSERT_TRUE(StepUntil([&] {
    while (arrivals.size() < server.RequestCount()) arrivals.push_back(Now());
    return !reported.empty();
  }, 120, kFineStep));
  const auto requests = server.requests();
  // Four patch attempts and one whole download.
  ASSERT_EQ(requests.size(), 5u);
  // The patch address is fixed when the phase starts, even though the server switches.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(requests[i], "/a/Patches/" + Md5::OfText(oldPlain)) << i;
  // From each failed fetch to the next one: no pause, then 2 seconds before the third and fourth.
  ASSERT_GE(failures.size(), 4u);
  const std::vector<double> pauses = {0, 2, 2};
  for (size_t i = 0; i < pauses.size(); ++i) {
    // Game time is a sum of short frames, so "two seconds later" may read a hair below 2.
    EXPECT_GE(arrivals[i + 1] - failures[i], pauses[i] - kFineStep / 2) << i;
    // The upper bound allows for the frames that the loopback fetch itself takes.
    EXPECT_LT(arrivals[i + 1] - failures[i], pauses[i] + 1.0) << i;
  }
  // Two switches happened during the patch phase: the download goes to the first server again.
  EXPECT_EQ(requests[4], "/a/ui");
  EXPECT_EQ(Stored("ui"), plain);
}

TEST_F(DownLoadTaskTest, DownloadRetriesWithGrowingPausesAndSwitchesServers) {
  const std::string plain = Content(7);
  RecordFailures();
  Add(InfoOf(ItemOf("bg", 30, plain), Type::Download), false);
  // Nothing is served until the seventh request has been seen, so at least the first six attempts
  // are certain to fail and give six pauses to measure.
  ASSERT_TRUE(StepUntilRequests(7, 400, kFineStep));
  server.Put("/a/bg", Pack(plain));
  server.Put("/b/bg", Pack(plain));
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  const auto requests = server.requests();
  ASSERT_GE(requests.size(), 7u);
  // The first server gets a second try before any switch; from then on each attempt goes to the
  // other one.
  const std::vector<std::string> servers = {"/a/bg", "/a/bg", "/b/bg", "/a/bg", "/b/bg", "/a/bg", "/b/bg"};
  for (size_t i = 0; i < servers.size(); ++i) EXPECT_EQ(requests[i], servers[i]) << i;
  // Attempts are separated by 0, 0, 2, 4, 8, 8 ... seconds: the first has no pause before it.
  const std::vector<double> pauses = {0, 2, 4, 8, 8, 8};
  // Six pauses need six failures and the seven arrivals checked above. The seventh attempt may end
  // either way, as the files appear while it is under way.
  ASSERT_GE(failures.size(), pauses.size());
  for (size_t i = 0; i < pauses.size(); ++i) {
    const double gap = arrivals[i + 1] - failures[i];
    EXPECT_GE(gap, pauses[i] - kFineStep / 2) << i;  // a sum of short frames may read a hair low
    EXPECT_LT(gap, pauses[i] + 1.0) << i;
  }
  EXPECT_TRUE(env->boxes.empty());  // a background bundle never asks
}

TEST_F(DownLoadTaskTest, RequiredBundlePromptsAfterItsSixthFailureAndRetryRestartsTheCount) {
  const std::string plain = Content(8);
  Add(InfoOf(ItemOf("ui", 0, plain), Type::Download), true);
  ASSERT_TRUE(StepUntilRequests(6));
  // The prompt may come some frames after the sixth request, once its failure has been handled, so
  // it is waited for separately.
  ASSERT_TRUE(StepUntil([&] { return !env->boxes.empty(); }, 30));
  EXPECT_EQ(server.RequestCount(), 6u);
  ASSERT_EQ(env->boxes.size(), 1u);
  EXPECT_EQ(env->boxes[0].text, "<download_fail>\nui");
  ASSERT_EQ(env->boxes[0].buttons.size(), 2u);
  EXPECT_EQ(env->boxes[0].buttons[0].label, "leave_game");
  EXPECT_EQ(env->boxes[0].buttons[1].label, "retry");
  // The behaviour is switched off while the player is asked, so no further attempt runs behind the
  // prompt.
  EXPECT_FALSE(behaviour->enabled());
  // Leaving only asks for confirmation; the prompt stays usable, and "retry" can still be pressed
  // afterwards.
  env->boxes[0].buttons[0].action();
  EXPECT_EQ(env->quitConfirmations, 1);
  env->boxes[0].buttons[1].action();
  EXPECT_TRUE(behaviour->enabled());
  // After "retry" the count starts over: the next prompt needs six more failures.
  ASSERT_TRUE(StepUntil([&] { return env->boxes.size() == 2; }, 200));
  // Two rounds of six.
  EXPECT_EQ(server.RequestCount(), 12u);
  server.Put("/a/ui", Pack(plain));
  server.Put("/b/ui", Pack(plain));
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  EXPECT_EQ(reported, std::vector<std::string>{"ui:0"});
}

TEST_F(DownLoadTaskTest, GivesUpAfterTwentyAttempts) {
  Add(InfoOf(ItemOf("bg", 40, "x"), Type::Download), false);
  // The request count is part of the condition so that the wait cannot end before the task has
  // made its first attempt.
  ASSERT_TRUE(StepUntil([&] { return behaviour->RunnerCount() == 0 && server.RequestCount() > 0; }, 400));
  EXPECT_EQ(server.RequestCount(), 20u);
  EXPECT_TRUE(reported.empty());
}

TEST_F(DownLoadTaskTest, DigestMismatchOfARequiredBundlePromptsAtOnceAndIsTracked) {
  const std::string plain = Content(9);
  // A well-packed file with the wrong content: the fetch and the unpacking succeed, and only the
  // digest check can reject it.
  server.Put("/a/ui", Pack(Content(10)));
  Add(InfoOf(ItemOf("ui", 2, plain), Type::Download), true);
  ASSERT_TRUE(StepUntil([&] { return !env->boxes.empty(); }, 30));
  // Far from the six failures a missing file needs before prompting. A second request is tolerated
  // because the next attempt may already have begun.
  EXPECT_LE(server.RequestCount(), 2u);
  ASSERT_FALSE(env->analytics.empty());
  EXPECT_EQ(env->analytics[0], "BundleDownloadError " + server.base("a") + "ui");
  EXPECT_TRUE(reported.empty());
}

TEST_F(DownLoadTaskTest, Manifest2IsNeverCheckedAndStaysInTheStagingFolder) {
  server.Put("/a/manifest2", Pack("the new manifest"));
  MyManifest::Item item("manifest2", 0, 7);
  // A deliberately wrong hash: finishing anyway proves that it is not compared.
  item.hash = "NOT-ITS-DIGEST";
  Add(InfoOf(item, Type::Download), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 30));
  // It is unpacked but not moved beside the bundles.
  EXPECT_EQ(ReadFile(Staged("manifest2")), "the new manifest");
  EXPECT_FALSE(fs::exists(dir / "manifest2"));
}

TEST_F(DownLoadTaskTest, WithoutDigestChecksOnlyScriptBundlesAreStillChecked) {
  env->SetNeedCheckBundle(false);
  // Both bundles are served with content that does not match their listed hash, so the one that
  // finishes is the one that was not checked.
  server.Put("/a/ui", Pack("anything"));
  server.Put("/a/luacode", Pack("tampered scripts"));
  server.Put("/b/luacode", Pack("tampered scripts"));
  Add(InfoOf(ItemOf("ui", 20, "something else"), Type::Download), false);
  Add(InfoOf(ItemOf("luacode", 20, "the real scripts"), Type::Download), false);
  StepFor(30);
  EXPECT_EQ(reported, std::vector<std::string>{"ui:20"});
  // One request for ui and at least two for luacode, which keeps being refused and retried.
  EXPECT_GE(server.RequestCount(), 3u);
  // Once the right content is served, the task still retrying picks it up without being added
  // again.
  server.Put("/a/luacode", Pack("the real scripts"));
  server.Put("/b/luacode", Pack("the real scripts"));
  ASSERT_TRUE(StepUntil([&] { return reported.size() == 2; }, 60));
  EXPECT_EQ(Stored("luacode"), "the real scripts");
}

TEST_F(DownLoadTaskTest, WaitsForTheNetworkWithAToastEveryElevenSeconds) {
  const std::string plain = Content(11);
  server.Put("/a/ui", Pack(plain));
  engine::Reachability::Force(engine::NetworkReachability::NotReachable);
  Add(InfoOf(ItemOf("ui", 20, plain), Type::Download), false);
  // The first toast comes at once; the next two are due near 11 and 22 s, and the checks fall at
  // 11.5 and 22.5 s.
  StepFor(0.5);
  EXPECT_EQ(env->toasts.size(), 1u);
  StepFor(11);
  EXPECT_EQ(env->toasts.size(), 2u);
  StepFor(11);
  EXPECT_EQ(env->toasts.size(), 3u);
  EXPECT_EQ(env->toasts[0], "<connect_not_reachable>");
  // Waiting for the network uses up no attempts: nothing was sent.
  EXPECT_EQ(server.RequestCount(), 0u);
  // A mobile connection is enough for the task to go on.
  engine::Reachability::Force(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 30));
}

TEST_F(DownLoadTaskTest, DecompressThenPatchPatchesThePackageCopy) {
  const std::string packaged = Content(12, 40000);
  std::string listed = packaged;
  listed.replace(500, 20, "the listed version");
  WriteFile(package->path() / "ui", Pack(packaged));
  // These two files only feed the bsdiff command; the task must take its base from the package, as
  // nothing is stored under "ui".
  WriteFile(dir / "a", packaged);
  WriteFile(dir / "b", listed);
  const std::string inpackHash = Md5::OfText(packaged);
  const std::string command = "bsdiff '" + (dir / "a").string() + "' '" + (dir / "b").string() + "' '" +
                              (dir / "p").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  server.Put("/a/Patches/" + inpackHash, ReadFile(dir / "p"));
  DownloadInfo info = InfoOf(ItemOf("ui", 1, listed), Type::DecompressThenPatch);
  // With this task type the patch is looked up by the hash of the packaged version, where a plain
  // patch uses currentHash.
  info.inpackHash = inpackHash;
  Add(std::move(info), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  EXPECT_EQ(Stored("ui"), listed);
  // The patch is the only thing fetched; the base was unpacked locally.
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/a/Patches/" + inpackHash});
}

TEST_F(DownLoadTaskTest, AFetchThatNeverAnswersTimesOutInFrameTime) {
  std::vector<std::string> errors;
  const int listener = Logger::AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  // The only server in the list, so the first error has to carry its address.
  env->SetCdnUrls({server.base("slow")});
  Add(InfoOf(ItemOf("bg", 30, "x"), Type::Download), false);
  // Half-second frames: each frame of a request that hears nothing costs a quiet period of real time.
  ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }, 120, 0.5));
  Logger::RemoveListener(listener);
  EXPECT_EQ(errors[0], "download error: " + server.base("slow") + "bg:timeout");
  // Measured in virtual time, with a small allowance for the sum of many frame steps.
  EXPECT_GE(Now(), DownLoadTask::kDownloadTimeout - 0.1);
}

TEST_F(DownLoadTaskTest, BytesLoaderDisposesItsCopyOnce) {
  WriteFile(package->path() / "ui", "packed bytes");
  // Only the last part of the path counts: the copy is made as "ui@@" in the staging folder.
  HelpLuaCommon::BytesLoader loader(std::string("some/folder/ui"));
  ASSERT_TRUE(loader.outFile());
  EXPECT_EQ(*loader.outFile(), Staged("ui@@"));
  EXPECT_EQ(ReadFile(Staged("ui@@")), "packed bytes");
  loader.Dispose();
  EXPECT_FALSE(loader.outFile());
  EXPECT_FALSE(fs::exists(Staged("ui@@")));
  // A second Dispose must not delete a file that has since appeared at the same path, for instance
  // the copy of another loader.
  WriteFile(Staged("ui@@"), "made again by someone else");
  loader.Dispose();
  EXPECT_TRUE(fs::exists(Staged("ui@@")));

  HelpLuaCommon::BytesLoader none(std::nullopt);
  EXPECT_FALSE(none.outFile());
  // With no file to remove, Dispose has to be harmless.
  none.Dispose();
  HelpLuaCommon::BytesLoader missing(std::string("missing"));
  EXPECT_FALSE(missing.outFile());
}

}  // namespace

// --- the stored bundle and its record are never left disagreeing ------------------------------

namespace {

// Enters the bundle in the manifest in memory and writes it to disk, so the test starts from a
// state in which both agree that this version is stored.
void Record(UpdateEnvironment& env, const std::string& name, const std::string& plain) {
  auto record = std::make_shared<HelpLuaCommon::AssetsRes::AB>();
  record->bundle = name;
  record->hash = Md5::OfText(plain);
  env.GetCurrentManifest().AddAB(record);
  ASSERT_TRUE(env.GetCurrentManifest().WriteTo(env.GetManifestPath()));
}

// The hash the current manifest on disk records for `name`, or none.
std::optional<std::string> RecordedOnDisk(UpdateEnvironment& env, const std::string& name) {
  HelpLuaCommon::AssetsRes::FullManifest manifest;
  // An unreadable manifest also gives none, so a caller expecting nullopt cannot tell it from a
  // bundle that is not listed.
  if (!manifest.ReadFromFile(env.GetManifestPath())) return std::nullopt;
  return manifest.GetHash(name);
}

}  // namespace

TEST_F(DownLoadTaskTest, APatchIsAppliedOnlyToTheVersionItWasMadeFrom) {
  const std::string plain = Content(40);
  WriteFile(dir / "ui", "a file that is not the recorded version");
  server.Put("/a/ui", Pack(plain));
  DownloadInfo info = InfoOf(ItemOf("ui", 3, plain), Type::Patch);
  // The listing claims Content(41) is stored, but the file on disk has another hash, so a patch
  // made for Content(41) would be applied to the wrong bytes.
  info.currentHash = Md5::OfText(Content(41));
  Add(std::move(info), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/a/ui"}) << "the patch was fetched for a wrong base";
  EXPECT_EQ(Stored("ui"), plain);
}

TEST_F(DownLoadTaskTest, AWrongDigestLeavesTheStoredVersionAndItsRecordAsTheyWere) {
  const std::string good = Content(42);
  WriteFile(dir / "ui", good);
  Record(*env, "ui", good);
  // Packed correctly but matching neither the stored version nor the listed one, so each attempt
  // gets as far as the digest check.
  server.Put("/a/ui", Pack("damaged in transit"));
  server.Put("/b/ui", Pack("damaged in transit"));
  Add(InfoOf(ItemOf("ui", 30, Content(43)), Type::Download), false);
  ASSERT_TRUE(StepUntilRequests(2, 60));
  // The first attempt has ended (the second has begun): it touched neither the file nor its record,
  // so a later start offered the old version again finds it stored and good.
  EXPECT_EQ(Stored("ui"), good);
  EXPECT_EQ(RecordedOnDisk(*env, "ui"), Md5::OfText(good));
  EXPECT_TRUE(reported.empty());
}

TEST_F(DownLoadTaskTest, ANewVersionReplacesTheStoredOneOnlyAfterItsRecordIsGone) {
  const std::string oldPlain = Content(44), newPlain = Content(45);
  WriteFile(dir / "ui", oldPlain);
  Record(*env, "ui", oldPlain);
  server.Put("/a/ui", Pack(newPlain));
  Add(InfoOf(ItemOf("ui", 30, newPlain), Type::Download), false);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  // The callback is reported only after the new file is in place.
  EXPECT_EQ(Stored("ui"), newPlain);
  // Not recorded at the old version: until the flow records the new one, the bundle is missing.
  EXPECT_EQ(RecordedOnDisk(*env, "ui"), std::nullopt);
  // Nothing unfinished is left, and nothing unfinished ever lay beside the bundles.
  EXPECT_TRUE(fs::is_empty(env->StagingFolder()));
  // Names used for intermediate files, looked for here in the storage folder itself.
  for (const char* name : {"ui_raw", "ui_v2", "ui@@", "ui_@part@"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

TEST_F(DownLoadTaskTest, ABombBehindASmallListingIsRefusedBeforeAnythingIsWritten) {
  // The limits are shared by all tests, so the old values are kept and put back below.
  const auto saved = UpdateEnvironment::GetLimits();
  UpdateEnvironment::Limits limits = saved;
  // The item lists 1 KiB, so four times that is 4 KiB and the floor is 64 KiB. The real content is
  // 8 MiB, far beyond both.
  limits.unpackRatio = 4;
  limits.minUnpackBytes = 64 * 1024;
  UpdateEnvironment::SetLimits(limits);
  std::vector<std::string> errors;
  const int id = Logger::AddListener([&](LogLevel level, std::string_view text) {
    // Other error lines are ignored, so that a failed fetch cannot pass for a refusal to unpack.
    if (level == LogLevel::Error && text.starts_with("Cannot unpack ")) errors.emplace_back(text);
  });
  const std::string plain(8 << 20, 'z');  // packs to a few KiB
  MyManifest::Item item("ui", 30, 1);
  item.hash = Md5::OfText(plain);
  server.Put("/a/ui", Pack(plain));
  server.Put("/b/ui", Pack(plain));
  Add(InfoOf(item, Type::Download), false);
  // Kept in a variable so that the listener is removed and the limits are restored before an
  // ASSERT can leave the test.
  const bool refused = StepUntil([&] { return !errors.empty(); }, 60);
  Logger::RemoveListener(id);
  UpdateEnvironment::SetLimits(saved);
  ASSERT_TRUE(refused);
  // The reason matters: a digest mismatch would also leave no file, but only after unpacking
  // everything.
  EXPECT_NE(errors[0].find("too large"), std::string::npos) << errors[0];
  EXPECT_FALSE(fs::exists(dir / "ui"));
  for (const char* name : {"ui", "ui_@part@"}) EXPECT_FALSE(fs::exists(Staged(name))) << name;
}

TEST_F(DownLoadTaskTest, ClearStopsTheRunningTasksBeforeNewOnesUseTheSameNames) {
  // The old task fails twice (nothing is served yet) and waits before its next attempt.
  Add(InfoOf(ItemOf("ui", 30, Content(46)), Type::Download), false);
  ASSERT_TRUE(StepUntilRequests(2, 10));
  // The order counts: the old task is stopped first, and only then does the next staging run
  // begin.
  behaviour->Clear();
  env->NextStagingRun();
  int attempts = 0;
  // Counts failed fetches from here on; starts_with adds 1 or 0.
  const int id = Logger::AddListener([&](LogLevel, std::string_view text) { attempts += text.starts_with("download error: "); });
  const std::string plain = Content(47);
  server.Put("/a/ui", Pack(plain));
  server.Put("/b/ui", Pack(plain));
  // Long past the old task's pause: had it lived on, it would have tried again by now.
  StepFor(30);
  Logger::RemoveListener(id);
  // Neither a failure nor a success was seen, although the servers now have the file: the old task
  // is really gone.
  EXPECT_EQ(attempts, 0);
  EXPECT_TRUE(reported.empty());
  Add(InfoOf(ItemOf("ui", 30, plain), Type::Download), false);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  // Reported once, by the new task alone.
  EXPECT_EQ(reported, std::vector<std::string>{"ui:30"});
  EXPECT_EQ(Stored("ui"), plain);
}

// What a killed run left of a download, in the update's resume folder.
void LeavePartial(const fs::path& storage, const std::string& name, const std::string& bytes, const std::string& hash,
                  uint64_t total) {
  // Writes the pair a resumable download consists of: the bytes received so far in ".part", and in
  // ".rec" the source, hash, etag and full packed size. The hash is that of the unpacked content,
  // while total counts packed bytes.
  fs::create_directories(storage / "tmp/resume");
  WriteFile(storage / "tmp/resume" / (name + ".part"), bytes);
  // The temporary stream closes at the end of the statement, so the record is fully on disk when
  // the function returns.
  std::ofstream(storage / "tmp/resume" / (name + ".rec"))
      << "source " << name << "\nhash " << hash << "\netag \"kept\"\ntotal " << total << "\n";
}

TEST_F(DownLoadTaskTest, AWholeDownloadLeftByAKilledRunIsUnpackedWithoutARequest) {
  const std::string plain = Content(31);
  const auto item = ItemOf("bg", 30, plain);
  const std::string packed = Pack(plain);
  // The kept bytes are the entire packed file and total equals their length, so nothing is left to
  // ask the server for.
  LeavePartial(dir.path(), "bg", packed, *item.hash, packed.size());
  Add(InfoOf(item, Type::Download), false);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(Stored("bg"), plain);
  // Both resume files are removed once the bundle is stored.
  EXPECT_TRUE(fs::is_empty(dir / "tmp/resume"));
}

// The server joins the kept bytes to its own (it honours the range whatever If-Range says): the
// joined file fails, is thrown away and the bundle comes whole in the same attempt, without the
// prompt or the analytics event of a failed bundle.
TEST_F(DownLoadTaskTest, AResumedDownloadThatFailsIsFetchedWholeAtOnce) {
  const std::string plain = Content(32);
  const auto item = ItemOf("ui", 5, plain);
  const std::string packed = Pack(plain);
  server.Put("/a/ui", packed);
  // The kept half comes from another version but is recorded under the right hash and total, so it
  // looks fit to resume and the mismatch shows only after the rest has been joined on.
  LeavePartial(dir.path(), "ui", Pack(Content(33)).substr(0, packed.size() / 2), *item.hash, packed.size());
  std::vector<std::string> warnings;
  const int id = Logger::AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Warning) warnings.emplace_back(text);
  });
  Add(InfoOf(item, Type::Download), true);
  ASSERT_TRUE(StepUntil([&] { return !reported.empty(); }, 60));
  Logger::RemoveListener(id);
  // The same address twice: first to continue the kept half, then for the whole file, without the
  // switch or pause of an ordinary retry.
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/a/ui", "/a/ui"}));
  EXPECT_EQ(Stored("ui"), plain);
  // The task is required, so an ordinary digest failure would have prompted and sent an event; a
  // failed resume does neither.
  EXPECT_TRUE(env->boxes.empty());
  EXPECT_TRUE(env->analytics.empty());
  // A single warning is the only trace, and it names the bundle.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("The resumed download of ui is not the listed version")) << warnings[0];
  EXPECT_TRUE(fs::is_empty(dir / "tmp/resume"));
}
