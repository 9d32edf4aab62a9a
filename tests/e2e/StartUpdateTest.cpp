// A fresh install, an install that already holds version 1, and a start with nothing to fetch.
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "E2eConfig.h"
#include "E2eTest.h"

namespace {

class StartUpdate : public E2eTest {
 protected:
  ClientOutcome StartAgainst(DevServerProcess& server, const std::string& name = "client") {
    ClientRun run;
    run.ssoUrls = {server.ssoUrl()};
    run.answers = "1";
    return Run(run, name);
  }

  // Every bundle fetched at start-up lies in the data folder as the build unpacked it; optional
  // bundles are not there.
  void ExpectStoredAsBuilt(int version) {
    for (const auto& bundle : sample.List(version)) {
      if (bundle.priority >= 100) {
        EXPECT_FALSE(std::filesystem::exists(Stored(bundle.name))) << bundle.name;
        continue;
      }
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(version, bundle.name))) << bundle.name;
    }
    for (const auto& leftover : {"temp", "manifest2_@temp@"})
      EXPECT_FALSE(std::filesystem::exists(Stored(leftover))) << leftover;
    // The current manifest records every stored bundle at its listed version.
    std::map<std::string, std::string> recorded;
    std::ifstream manifest(Stored("manifest_"));
    std::string line;
    while (std::getline(manifest, line)) {
      if (line.starts_with("I:")) continue;
      const std::string name = line.substr(0, line.find('='));
      recorded[name] = line.substr(line.rfind('=') + 1);
    }
    for (const auto& bundle : sample.List(version)) {
      if (bundle.priority < 100) EXPECT_EQ(recorded[bundle.name], bundle.hash) << bundle.name;
      else EXPECT_FALSE(recorded.count(bundle.name)) << bundle.name;
    }
  }
};

std::string Bundle(const std::string& name) { return "/cdn/android/" + name; }
std::string Patch(const std::string& hash) { return "/cdn/android/Patches/" + hash; }

}  // namespace

TEST_F(StartUpdate, FreshInstallUnpacksPatchesAndDownloads) {
  auto server = Serve(2);
  ClientOutcome out = StartAgainst(*server);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  EXPECT_TRUE(out.prompts.empty()) << out.prompts.front().text;

  std::set<FetchKind> kinds;
  for (const auto& bundle : sample.List(2)) {
    if (bundle.priority >= 100) {
      EXPECT_TRUE(server->RequestsTo(Bundle(bundle.name)).empty()) << "optional " << bundle.name << " was fetched";
      continue;
    }
    const FetchKind kind = sample.Plan(2, bundle);
    kinds.insert(kind);
    const auto whole = server->RequestsTo(Bundle(bundle.name));
    SCOPED_TRACE(bundle.name);
    switch (kind) {
      case FetchKind::Unpack:
        // The first scene unpacks the login bundles itself; the update unpacks the others.
        EXPECT_TRUE(whole.empty());
        EXPECT_FALSE(out.Has("Start patch:" + bundle.name));
        break;
      case FetchKind::UnpackThenPatch: {
        const auto patch = server->RequestsTo(Patch(*sample.PackageHash(bundle.name)));
        ASSERT_EQ(patch.size(), 1u);
        EXPECT_EQ(patch[0].status, 200);
        EXPECT_TRUE(out.Has("Patched:" + bundle.name));
        EXPECT_TRUE(whole.empty());
        break;
      }
      case FetchKind::Download:
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(whole[0].status, 200);
        EXPECT_FALSE(out.Has("Start patch:" + bundle.name));
        break;
    }
  }
  EXPECT_EQ(kinds.size(), 3u) << "the sample should exercise unpacking, unpacking then patching and downloading";
  EXPECT_TRUE(out.Has("Cache in streamingassets: ")) << out.Tail();
  EXPECT_EQ(server->RequestsTo(Bundle("manifest2")).size(), 1u);
  ExpectStoredAsBuilt(2);
}

TEST_F(StartUpdate, StoredVersionOneIsPatchedToVersionTwo) {
  {
    auto first = Serve(1, {}, "devserver-v1");
    ClientOutcome out = StartAgainst(*first, "client-v1");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    ASSERT_TRUE(out.GameStarted()) << out.Tail();
    ExpectStoredAsBuilt(1);
  }
  auto server = Serve(2);
  ClientOutcome out = StartAgainst(*server);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has("Game awake (content version 2)")) << out.Tail();
  // Nothing comes out of the package once a version is stored.
  EXPECT_FALSE(out.Has("Cache in streamingassets"));

  size_t patched = 0;
  for (const auto& bundle : sample.List(2)) {
    if (bundle.priority >= 100) continue;
    SCOPED_TRACE(bundle.name);
    const ListedBundle* old = sample.Find(1, bundle.name);
    const auto whole = server->RequestsTo(Bundle(bundle.name));
    if (old && old->hash == bundle.hash) {
      EXPECT_TRUE(whole.empty()) << "a current bundle was fetched";
    } else if (old && sample.PatchSizeFrom(2, old->hash)) {
      EXPECT_EQ(server->RequestsTo(Patch(old->hash)).size(), 1u);
      EXPECT_TRUE(out.Has("Patched:" + bundle.name));
      EXPECT_TRUE(whole.empty());
      ++patched;
    } else {
      EXPECT_EQ(whole.size(), 1u);
    }
  }
  EXPECT_GT(patched, 0u);
  // bg_scenes is not in the package: only the stored version can be its patch base.
  ASSERT_FALSE(sample.PackageHash("bg_scenes"));
  EXPECT_EQ(server->RequestsTo(Patch(sample.Find(1, "bg_scenes")->hash)).size(), 1u);
  ExpectStoredAsBuilt(2);
}

TEST_F(StartUpdate, SecondStartFetchesNothing) {
  {
    auto first = Serve(2, {}, "devserver-first");
    ClientOutcome out = StartAgainst(*first, "client-first");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    ASSERT_TRUE(out.GameStarted()) << out.Tail();
  }
  auto server = Serve(2);
  ClientOutcome out = StartAgainst(*server);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  const auto& requests = server->Stop();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].target.starts_with("/sso")) << requests[0].target;
  ExpectStoredAsBuilt(2);
}

TEST_F(StartUpdate, UntilGameEndsOnceTheGameHasRunItsFirstFrame) {
  auto server = Serve(2);
  // A fresh install on game time from frames, then a second start on the real clock, where a
  // goal met between frames ends the run.
  for (const double virtualDt : {0.1, 0.0}) {
    SCOPED_TRACE(virtualDt);
    ClientRun run;
    run.ssoUrls = {server->ssoUrl()};
    run.answers = "1";
    run.until = "game";
    run.virtualDt = virtualDt;
    ClientOutcome out = Run(run, virtualDt > 0 ? "client-virtual" : "client-clock");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    // Printed by the game's start, in its first frame.
    EXPECT_TRUE(out.Has("Game started with")) << out.Tail();
  }
}

TEST_F(StartUpdate, APackageOfOnlyTheLoginBundlesDownloadsTheRest) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  run.package = PartialPackage(LoginBundles());
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  for (const auto& bundle : sample.List(2)) {
    // The first scene stores the login bundles at the package's version 1.
    const ListedBundle* old = sample.Find(1, bundle.name);
    const bool stored = LoginBundles().count(bundle.name) && old->hash == bundle.hash;
    const bool patched = LoginBundles().count(bundle.name) && !stored;
    const size_t expected = bundle.priority >= 100 || stored || patched ? 0 : 1;
    EXPECT_EQ(server->RequestsTo(Bundle(bundle.name)).size(), expected) << bundle.name;
    if (patched) {
      EXPECT_EQ(server->RequestsTo(Patch(old->hash)).size(), 1u) << bundle.name;
    }
  }
  ExpectStoredAsBuilt(2);
}

TEST_F(StartUpdate, ATextChangedInTheNewVersionShowsInTheSameStart) {
  // Version 2 changes "login_game"; the progress screen read its texts from version 1's table
  // (in the package) before the update, and shows the new one once the update has registered it.
  std::ifstream in(e2e::ContentSource() + "/v1/hotres/text/string_zh_CN.txt");
  std::string old;
  for (const auto& row : nlohmann::json::parse(in))
    if (row.at(0) == "login_game") old = row.at(1).get<std::string>();
  ASSERT_FALSE(old.empty());
  ASSERT_NE(old, T("login_game"));
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.until = "game";
  run.extraArgs = {"--linger", "1"};  // the screen says "login_game" once the download has ended
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  const auto texts = out.StatusTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), T("login_game")), texts.end()) << out.Tail();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), old), texts.end()) << out.Tail();
  EXPECT_NE(std::find(texts.begin(), texts.end(), T("FetchManifest")), texts.end()) << "read before the update";
}
