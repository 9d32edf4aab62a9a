/*
 * Runs the opening download flow from the sign-on list to its own removal and checks what it
 * fetches, registers, stores and reports. A test sets the stage with Hold (bundles already on the
 * device) and Publish (server list, "manifest2" and packed bundles), calls Start, then steps the
 * world until a callback or a box shows the wanted point. The callbacks fill shared vectors and
 * counters that the checks read. Hold, Publish and a signing key must come before Start, because
 * Download looks for the list at once; signWith must be set before Publish, which does the
 * signing.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "client/update/BytesLoader.h"
#include "client/update/DownloadBehaviour.h"
#include "client/update/DownloadOpenningBundles.h"
#include "client/update/LzmaAloneWriter.h"
#include "client/update/ManifestSignature.h"
#include "client/update/Md5.h"
#include "client/update/MyDownloadingUI.h"
#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"
#include "engine/io/Paths.h"
#include "engine/io/Preferences.h"
#include "tests/client/update/UpdateFixture.h"

namespace fs = std::filesystem;
using HelpLuaCommon::AssetsRes::AB;
using HelpLuaCommon::AssetsRes::FullManifest;
using HelpLuaCommon::AssetsRes::MyManifest;
using Phase = DownloadOpenningBundles::Phase;

namespace {

std::string Pack(const std::string& plain) { return LzmaAloneWriter::Encode(plain).value(); }

struct Bundle {
  std::string name;
  uint32_t priority;
  std::string content;
  // The size the manifests declare, unrelated to the length of content, so a test can announce a
  // large download without serving one.
  uint32_t size = 10;
};

std::shared_ptr<AB> Record(const Bundle& b) {
  auto ab = std::make_shared<AB>();
  ab->bundle = b.name;
  ab->priority = b.priority;
  ab->size = b.size;
  // The hash covers the plain content, although the server hands out the packed form; a comparison
  // against the packed bytes would not match.
  ab->hash = Md5::OfText(b.content);
  ab->assets = {"Assets/HotRes/" + b.name + "/a.png"};
  return ab;
}

class DownloadOpenningBundlesTest : public ::testing::Test, public UpdateFixture {
 protected:
  DownloadOpenningBundlesTest() {
    main = world.CreateGameObject("Main");
    behaviour = main->AddComponent<DownloadBehaviour>();
    flow = main->AddComponent<DownloadOpenningBundles>();
    flow->SubscribePhaseStep([this](Phase p, const std::optional<std::string>& m) {
      // Phases are kept as numbers so that whole sequences can be compared. A message is stored
      // only when one is given, so positions in messages do not line up with those in phases.
      phases.push_back(static_cast<int>(p));
      if (m) messages.push_back(*m);
    });
    flow->SubscribeDownloading([this](int done, int total, const std::string& name) {
      progress.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + name);
    });
  }

  // Publishes a content version: the server list in the sign-on answer, "manifest2" and the
  // packed bundles on the first content server.
  void Publish(const std::vector<Bundle>& bundles, bool serveManifest2 = true) {
    MyManifest list;
    FullManifest full;
    for (const auto& b : bundles) {
      auto ab = Record(b);
      list.Add(*ab);
      full.AddAB(ab);
      server.Put("/a/" + b.name, Pack(b.content));
    }
    // One image line, which is why texInfos becomes 1 once the list has been read from the new
    // manifest.
    full.SetImageLine("I:ui/a.png,64,64,0,0");
    manifest2 = full.ToString();
    // Both texts are signed before packing, each under its own kind. The member manifest2 keeps
    // the signed but unpacked text, so a test can serve it later or take the signature off again.
    std::string listText = list.ToString();
    if (signWith) {
      manifest2 = ManifestSignature::Sign(manifest2, ManifestSignature::Kind::FullManifest, *signWith);
      listText = ManifestSignature::Sign(listText, ManifestSignature::Kind::ServerList, *signWith);
    }
    // Without this entry a request for "manifest2" finds nothing, which lets a test decide when,
    // or with what content, it appears.
    if (serveManifest2) server.Put("/a/manifest2", Pack(manifest2));
    const std::string packedList = Pack(listText);
    env->SetManifestFromSSO(std::vector<uint8_t>(packedList.begin(), packedList.end()));
  }
  // Makes a bundle count as present: its record goes into the current manifest and its plain,
  // unpacked content into the storage folder. Publishing the same content afterwards gives equal
  // hashes, so nothing has to be fetched.
  void Hold(const std::vector<Bundle>& bundles) {
    for (const auto& b : bundles) {
      env->GetCurrentManifest().AddAB(Record(b));
      WriteFile(dir / b.name, b.content);
    }
  }
  void Start() {
    flow->Download([this](DownloadOpenningBundles::TexInfoList list) {
      // Counts calls instead of setting a flag, so a required stage that ended twice would show as
      // 2.
      finished += 1;
      texInfos = list ? list->size() : 0;
      // Read inside the callback because the flow may already have removed itself by the time a
      // test does its checks.
      requiredAtFinish = flow->requiredCount();
    });
  }
  // Asks main instead of using flow: the component removes itself at the end, and the flow pointer
  // is not reset when that happens.
  bool FlowRemoved() { return main->GetComponent<DownloadOpenningBundles>() == nullptr; }

  engine::GameObject* main = nullptr;
  DownloadBehaviour* behaviour = nullptr;
  DownloadOpenningBundles* flow = nullptr;
  std::vector<int> phases;
  std::vector<std::string> messages;
  std::vector<std::string> progress;
  std::string manifest2;
  std::optional<ManifestSignature::SecretKey> signWith;  // Publish signs the list and manifest2
  int finished = 0;
  int requiredAtFinish = 0;
  size_t texInfos = 0;
};

TEST_F(DownloadOpenningBundlesTest, NothingToFetchFinishesAndRemovesItself) {
  const std::vector<Bundle> bundles = {{"ui", 0, "ui content"}, {"luamain", 1, "scripts"}};
  Hold(bundles);
  Publish(bundles);
  Start();
  ASSERT_TRUE(StepUntil([&] { return finished > 0; }, 30));
  // The callback comes before the removal is checked, so one more frame is given for the component
  // to go.
  world.Step(0.05);
  EXPECT_EQ(phases, (std::vector<int>{1, 3}));
  EXPECT_EQ(env->registered, (std::vector<std::string>{"ui", "luamain"}));
  // Equal hashes spare every request, the one for "manifest2" included.
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_TRUE(FlowRemoved());
  EXPECT_FALSE(fs::exists(dir / "temp"));
}

TEST_F(DownloadOpenningBundlesTest, TheTransfersStartAsTheStartIsAnnounced) {
  Publish({{"ui", 0, "ui content"}, {"extra", 50, "extra content"}});
  Start();
  // The announcement comes from the flow's routine, after the download behaviour's update of
  // that frame: its runners are at work when the frame ends all the same.
  ASSERT_TRUE(StepUntil([&] { return !progress.empty(); }, 30));
  EXPECT_EQ(progress[0], "0/2 StartDownload");
  EXPECT_GT(behaviour->RunnerCount(), 0);
}

TEST_F(DownloadOpenningBundlesTest, OnlyABackgroundBundleChanged) {
  const Bundle ui{"ui", 0, "ui content"}, oldBg{"bg", 50, "old background"}, newBg{"bg", 50, "new background"};
  Hold({ui, oldBg});
  Publish({ui, newBg});
  Start();
  ASSERT_TRUE(StepUntil([&] { return finished > 0; }, 60));
  // The required stage holds "manifest2" alone, hence 0/1 and 1/1. The bundle at priority 50 is
  // not in the total, and the flow finishes without waiting for it.
  EXPECT_EQ(progress, (std::vector<std::string>{"0/1 StartDownload", "1/1 manifest2"}));
  EXPECT_EQ(requiredAtFinish, 1);
  // Finishing is not the end of the flow: it stays until the background bundle is stored and
  // registered too.
  ASSERT_TRUE(StepUntil([&] { return FlowRemoved(); }, 60));
  EXPECT_EQ(env->registered, (std::vector<std::string>{"ui", "bg"}));
  EXPECT_EQ(ReadFile(dir / "bg"), "new background");
  // The stored manifest now describes the new version, with the new image line.
  auto stored = FullManifest::Read((dir / "manifest_").string());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->GetHash("bg"), Md5::OfText("new background"));
  EXPECT_EQ(stored->GetImageLine(), std::optional<std::string>("I:ui/a.png,64,64,0,0"));
  EXPECT_FALSE(fs::exists(dir / "manifest2_@temp@"));
}

TEST_F(DownloadOpenningBundlesTest, ABackgroundBundleGivenUpLeavesTheCountAndTheFlowEnds) {
  const Bundle ui{"ui", 0, "ui content"}, bg{"bg", 50, "background"}, other{"other", 60, "other"};
  std::vector<std::string> warnings;
  const int listener = Logger::AddListener([&](LogLevel level, std::string_view line) {
    // The line arrives as a view, so it is copied into the vector to outlast the call.
    if (level == LogLevel::Warning) warnings.emplace_back(line);
  });
  Hold({ui});
  Publish({ui, bg, other});
  server.Drop("/a/bg");  // every attempt fails
  Start();
  ASSERT_TRUE(StepUntil([&] { return FlowRemoved(); }, 600)) << flow->totalDone() << "/" << flow->totalCount();
  Logger::RemoveListener(listener);
  // "ui" is already held and both missing bundles are background ones, so the failing download
  // cannot hold up the required stage.
  EXPECT_EQ(finished, 1);
  // The queues empty themselves on the next frame; what `--until idle` waits for.
  world.Step(0.05);
  EXPECT_EQ(behaviour->GetTotalTasksCount(), 0);
  EXPECT_EQ(env->registered, (std::vector<std::string>{"ui", "other"}));
  EXPECT_EQ(ReadFile(dir / "other"), "other");
  EXPECT_FALSE(fs::exists(dir / "bg"));
  ASSERT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) { return w.starts_with("Gave up on bundle bg after 20 failed attempts"); }),
            1)
      << ::testing::PrintToString(warnings);
  // The stored manifest describes only what was stored.
  auto stored = FullManifest::Read((dir / "manifest_").string());
  ASSERT_TRUE(stored);
  // A bundle that was given up has no hash in the stored manifest, so the manifest does not claim
  // a file that is missing from the folder.
  EXPECT_FALSE(stored->GetHash("bg"));
  EXPECT_EQ(stored->GetHash("other"), Md5::OfText("other"));
}

TEST_F(DownloadOpenningBundlesTest, ABundleBeforeTheNewManifestIsHeldAndRegisteredWithIt) {
  const Bundle ui{"ui", 0, "ui content"};
  Publish({ui}, false);  // "manifest2" is missing at first, so "ui" arrives before it
  Start();
  ASSERT_TRUE(StepUntil([&] { return progress.size() >= 2; }, 60));
  // The total of 2 is "manifest2" plus "ui". The bundle counts as done on arrival, yet it is not
  // registered until the new manifest is there.
  EXPECT_EQ(progress[1], "1/2 ui");
  EXPECT_TRUE(env->registered.empty());
  server.Put("/a/manifest2", Pack(manifest2));
  ASSERT_TRUE(StepUntil([&] { return finished > 0; }, 60));
  EXPECT_EQ(env->registered, std::vector<std::string>{"ui"});
  EXPECT_EQ(texInfos, 1u);
}

TEST_F(DownloadOpenningBundlesTest, LargeDownloadsAskOnCarrierData) {
  struct Case {
    uint32_t kib;
    engine::NetworkReachability network;
    bool asks;
  };
  const std::vector<Case> cases = {
      {12000, engine::NetworkReachability::ReachableViaLocalAreaNetwork, false},
      {12000, engine::NetworkReachability::ReachableViaCarrierDataNetwork, true},
      {16000, engine::NetworkReachability::ReachableViaLocalAreaNetwork, true},
  };
  for (const auto& c : cases) {
    env->boxes.clear();
    // Forced before the behaviour is added, because its parallel limit comes from the network
    // found at that time.
    engine::Reachability::Force(c.network);
    // Each case gets an object and a flow of its own, destroyed at the end of the round, so no
    // state of a finished flow reaches the next case. The boxes are shared and therefore cleared
    // first.
    auto* go = world.CreateGameObject("Other");
    go->AddComponent<DownloadBehaviour>();
    auto* other = go->AddComponent<DownloadOpenningBundles>();
    Publish({{"big", 0, "big content", c.kib - 7}});
    other->Download(nullptr);
    // Waits for whichever comes first, a question or a running transfer; the check after it then
    // tells the two outcomes apart.
    ASSERT_TRUE(StepUntil([&] { return !env->boxes.empty() || go->GetComponent<DownloadBehaviour>()->RunnerCount() > 0; }, 30));
    ASSERT_EQ(env->boxes.size(), c.asks ? 1u : 0u) << c.kib;
    if (c.asks) {
      // While the question is open the behaviour is disabled, which keeps the queued tasks from
      // getting a runner.
      EXPECT_FALSE(go->GetComponent<DownloadBehaviour>()->enabled());
      EXPECT_EQ(env->boxes[0].buttons[1].label, "confirm");
      env->boxes[0].buttons[1].action();
      EXPECT_TRUE(go->GetComponent<DownloadBehaviour>()->enabled());
      // The answer starts the transfers, not the next frame.
      EXPECT_GT(go->GetComponent<DownloadBehaviour>()->RunnerCount(), 0) << c.kib;
    }
    world.DestroyImmediate(go);
  }
}

TEST_F(DownloadOpenningBundlesTest, SizeTextFollowsTheFormat) {
  // Sizes come in KiB and are shown in MiB with one decimal: 12000 / 1024 = 11.72 gives 11.7, and
  // 16000 / 1024 = 15.63 gives 15.6. Below 1 the leading zero is dropped, so 512 gives ".5M". The
  // flag puts a space before the number and another before the M.
  EXPECT_EQ(DownloadOpenningBundles::FormatSize(12000, false), "11.7M");
  EXPECT_EQ(DownloadOpenningBundles::FormatSize(12000, true), " 11.7 M");
  EXPECT_EQ(DownloadOpenningBundles::FormatSize(512, false), ".5M");
  EXPECT_EQ(DownloadOpenningBundles::FormatSize(16000, false), "15.6M");
}

TEST_F(DownloadOpenningBundlesTest, MissingListFails) {
  Start();
  // No frame is stepped here: with no list set, the failure is reported from within Download
  // itself.
  EXPECT_EQ(phases, std::vector<int>{2});
  EXPECT_EQ(messages, std::vector<std::string>{"No Manifest From SSO"});
}

TEST_F(DownloadOpenningBundlesTest, UnreadableListStillOpensTheBundleManagerAndFailsAgainAtPlanning) {
  const std::string garbage = Pack("ui,,high,10,h2,ABC=");  // a priority that is no number
  env->SetManifestFromSSO(std::vector<uint8_t>(garbage.begin(), garbage.end()));
  Start();
  ASSERT_TRUE(StepUntil([&] { return phases.size() >= 3; }, 30));
  // Keeps stepping after the third phase so that a further, unwanted report would show up in the
  // comparison.
  StepFor(0.5);
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(env->initiations, 1);
  EXPECT_FALSE(fs::exists(dir / "temp"));
}

TEST_F(DownloadOpenningBundlesTest, MismatchedNewManifestOffersOnlyToQuit) {
  Publish({{"ui", 0, "ui content"}}, false);
  // The list carries the hash of "ui content" while this manifest names "ui" with the hash of
  // "another version". Both can be read; it is the disagreement that must stop the flow.
  server.Put("/a/manifest2", Pack(Record({"ui", 0, "another version"})->ToString() + "\n"));
  Start();
  ASSERT_TRUE(StepUntil([&] { return !env->boxes.empty(); }, 60));
  EXPECT_EQ(env->boxes[0].text, "<manifest_not_match>");
  ASSERT_EQ(env->boxes[0].buttons.size(), 1u);
  env->boxes[0].buttons[0].action();
  EXPECT_EQ(env->quits, 1);
}

namespace {

// The client's signing key for one test.
struct SigningKey {
  // Initialised before the constructor body runs, so the public key handed over there already
  // exists.
  ManifestSignature::KeyPair keys = *ManifestSignature::Generate();
  SigningKey() { UpdateEnvironment::SetSigningKey(keys.publicKey); }
  // The key is set through a static call and would outlive the test, so it is taken back here;
  // otherwise later tests with unsigned lists would run with a key in force.
  ~SigningKey() { UpdateEnvironment::SetSigningKey(std::nullopt); }
};

}  // namespace

TEST_F(DownloadOpenningBundlesTest, WithASigningKeyManifest2GoesAloneAndItsBundlesFollowOnceItVerified) {
  SigningKey key;
  signWith = key.keys.secretKey;
  Publish({{"ui", 0, "ui content"}, {"luamain", 1, "scripts"}, {"bg", 50, "background"}});
  Start();
  ASSERT_TRUE(StepUntil([&] { return FlowRemoved(); }, 120));
  // Counted from the start, though only "manifest2" was queued then.
  ASSERT_FALSE(progress.empty());
  // The 3 are "manifest2", "ui" and "luamain"; "bg" at priority 50 is left out, though it is
  // fetched as the fourth request.
  EXPECT_EQ(progress.front(), "0/3 StartDownload");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests.front(), "/a/manifest2");
  auto registered = env->registered;
  // Sorted because the bundles download in parallel and the order in which they end is not part of
  // what is tested.
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(registered, (std::vector<std::string>{"bg", "luamain", "ui"}));
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(env->boxes.empty());
}

TEST_F(DownloadOpenningBundlesTest, BundlesThatEndInsideTheReportOfManifest2EndTheRequiredStageOnce) {
  // The package holds the required bundles; with a signing key they are queued once "manifest2"
  // has verified, and with the file work done at once each ends as soon as it starts: all of
  // them while "manifest2" is being reported.
  TempDir package;
  engine::Paths::SetPackagePath(package.path().string());
  engine::AndroidBridge::ResetClasses();
  HelpLuaCommon::BytesLoader::ResetReader();
  SigningKey key;
  signWith = key.keys.secretKey;
  const std::vector<Bundle> packaged = {{"ui", 0, "ui content"}, {"luamain", 1, "scripts"}};
  for (const auto& b : packaged) {
    WriteFile(package / b.name, Pack(b.content));
    // The hash is taken from the plain content, as in Record, while the file in the package is
    // packed.
    env->inpackHashes[b.name] = Md5::OfText(b.content);
  }
  env->workAtOnce = true;
  std::vector<Bundle> published = packaged;
  // "bg" is not in the package, so it has to come from the server and leaves the flow a background
  // stage after the required one.
  published.push_back({"bg", 50, "background"});
  Publish(published);
  Start();
  const bool removed = StepUntil([&] { return FlowRemoved(); }, 120);
  // Reset before the assertion, which would leave the test on failure and let the changed package
  // path reach the tests that follow.
  engine::Paths::ResetToDefaults();
  ASSERT_TRUE(removed);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), static_cast<int>(Phase::DownloadSuccess)), 1);
  // "manifest2", "ui" and "luamain" make 3, although the last two came from the package and caused
  // no request.
  EXPECT_EQ(requiredAtFinish, 3);
  EXPECT_EQ(texInfos, 1u);  // read from the new manifest
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/a/manifest2", "/a/bg"}));
}

TEST_F(DownloadOpenningBundlesTest, WithASigningKeyAnUnsignedManifest2IsRefusedAndNothingItNamesIsFetched) {
  SigningKey key;
  signWith = key.keys.secretKey;
  Publish({{"ui", 0, "ui content"}, {"bg", 50, "background"}});
  // Replaces the signed copy that Publish put at the same path. Body strips the signature and the
  // server list stays signed, so the missing signature is the one difference.
  server.Put("/a/manifest2",
             Pack(std::string(ManifestSignature::Body(manifest2, ManifestSignature::Kind::FullManifest))));
  Start();
  ASSERT_TRUE(StepUntil([&] { return !env->boxes.empty(); }, 60));
  // Leaves a second after the box appears in which a wrongly queued bundle would be requested and
  // show up in the list below.
  StepFor(1.0);
  EXPECT_EQ(env->boxes[0].text, "<manifest_not_signed>");
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/a/manifest2"});
  EXPECT_EQ(finished, 0);
  ASSERT_EQ(env->boxes[0].buttons.size(), 1u);
  env->boxes[0].buttons[0].action();
  EXPECT_EQ(env->quits, 1);
}

TEST_F(DownloadOpenningBundlesTest, LocaleBundleOfTheFallbackLanguageBecomesRequired) {
  Publish({{"lualocale_10", 50, "strings"}});
  Start();
  ASSERT_TRUE(StepUntil([&] { return finished > 0; }, 60));
  // Priority 50 would normally be background and give a count of 1 for "manifest2" alone; 2 shows
  // that the locale bundle was added to the required ones.
  EXPECT_EQ(requiredAtFinish, 2);
}

TEST_F(DownloadOpenningBundlesTest, TheLocaleBundlesNameIsComparedIgnoringCase) {
  Publish({{"LuaLocale_10", 50, "strings"}});
  Start();
  ASSERT_TRUE(StepUntil([&] { return finished > 0; }, 60));
  // The same count as for the lower-case name; a case-sensitive comparison would leave the bundle
  // in the background and give 1.
  EXPECT_EQ(requiredAtFinish, 2);
}

TEST_F(DownloadOpenningBundlesTest, ProgressScreenFollowsTheFlow) {
  // Starts from empty preferences, so the value 1 read after the first frame must have been
  // written by the screen.
  engine::Preferences::DeleteAll();
  auto* ui = world.CreateGameObject(MyDownloadingUI::kObjectName)->AddComponent<MyDownloadingUI>();
  float bar = -1;
  ui->loginProcess = [&](float v) { bar = v; };
  world.Step(0.05);
  EXPECT_EQ(engine::Preferences::GetInt("FirstLoadGame"), 1);
  EXPECT_EQ(ui->infoText(), "<FetchManifest>");
  ui->Attach(flow);
  world.Step(1);
  EXPECT_NEAR(bar, 0.2f * 0.2f, 1e-5);
  ui->OnDownloading(3, 4, "ui");
  // Fits a bar that runs from 0.2 to 0.9 while downloading: 0.2 + 0.7 * 3 / 4 = 0.725, and a
  // finished download gives 0.9.
  EXPECT_FLOAT_EQ(bar, 0.725f);
  EXPECT_EQ(ui->infoText(), "<downloading>: 75%");
  ui->OnPhaseStep(Phase::ManifestFail, std::string("bad list"));
  world.Step(0.5);
  ui->OnPhaseStep(Phase::ManifestFail, std::string("bad list"));
  // Only the half second since the first failure is counted: repeating the phase opens a second
  // box but does not restart the clock.
  EXPECT_FLOAT_EQ(ui->elapsed(), 0.5f);
  EXPECT_EQ(env->boxes.size(), 2u);
  ui->OnPhaseStep(Phase::DownloadSuccess, std::nullopt);
  EXPECT_EQ(ui->infoText(), "<downloading>: 100%");
  EXPECT_FLOAT_EQ(bar, 0.9f);
  world.Step(0.5);
  // The 100% text is shown for a moment only; half a second later the login text has replaced it.
  EXPECT_EQ(ui->infoText(), "<login_game>");
  env->rightToLeft = true;
  ui->OnPhaseStep(Phase::DownloadSuccess, std::nullopt);
  // For right-to-left text the percent sign goes before the number. Reporting the phase again also
  // brings the percentage back in place of the login text.
  EXPECT_EQ(ui->infoText(), "<downloading>: %100");
  engine::Preferences::DeleteAll();
}

}  // namespace
