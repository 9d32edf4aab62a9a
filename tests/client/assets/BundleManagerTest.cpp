/*
 * Checks how the bundle manager turns asset and scene names into open bundles and loaded objects,
 * against real bundle files written to temporary folders. A test adds records to a manifest,
 * usually writes matching files into storage, hands the manifest over through the start-up
 * coroutine, and then asks for assets, bundles or scenes. The manager is a single shared instance,
 * so its state is cleared around each test. Scene loads and package copies finish over several
 * frames, which the tests step by hand. Captured log texts tell apart failures that return the
 * same empty result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/assets/BundleManager.h"
#include "client/assets/FullManifest.h"
#include "client/assets/ResManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextResource.h"
#include "engine/core/Application.h"
#include "engine/io/Paths.h"
#include "engine/render/Shader.h"
#include "tests/client/assets/TestSupport.h"

using namespace HelpLuaCommon::AssetsRes;
using namespace assets_test;
namespace fs = std::filesystem;

namespace {

// Each record gets the same hash "H", so a record taken from the package catalogue, whose hash is
// set to "IN", can be recognised later.
std::shared_ptr<AB> Record(std::string bundle, std::vector<std::string> assets, std::vector<std::string> deps = {}) {
  auto ab = std::make_shared<AB>();
  ab->bundle = std::move(bundle);
  ab->assets = std::move(assets);
  ab->dependencies = std::move(deps);
  ab->hash = "H";
  return ab;
}

// Members are destroyed in reverse order, so the temporary folders outlive the manifest and the
// world that use them.
class BundleManagerTest : public ::testing::Test {
 protected:
  TempDir storage{"bm-storage"};
  TempDir package{"bm-package"};
  TempDir resources{"bm-resources"};
  WorldFixture fixture;
  FullManifest manifest;
  BundleManager& manager = BundleManager::Instance();

  void SetUp() override {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Paths::SetInstallFolder(storage.Path());
    engine::Paths::SetPackagePath(package.Path());
    engine::Resources::SetFolder(resources.Path());
    engine::Resources::Clear();
    // Comes after the new folders are set, so no path worked out for an earlier test's folders
    // stays in use.
    ResManager::ResetPaths();
    ConnectPackageReader(storage.Root());
    manager.Clear(true);
  }
  void TearDown() override {
    manager.Clear(true);
    // The manager outlives this fixture while the manifest is a member of it, so the manager must
    // let go of that address before the manifest is destroyed.
    manager.ForgetFetcher(&manifest);
    ResManager::ResetPaths();
    ResManagerHooks::Reset();
  }
  // Makes the manager use `manifest` without running the whole start-up.
  void UseManifest() {
    // Records must be added before this call when start-up itself is under test. Most tests have
    // no default bundles, so start-up finds no shaders, yet the manager still uses the manifest
    // afterwards. One frame is enough unless bundles must be copied from the package.
    auto routine = manager.Initiate(*fixture.host, manifest);
    fixture.host->StartCoroutine(std::move(routine));
    fixture.Frames(1);
  }
  // The file is named exactly like the bundle and sits directly in the storage root. Asset paths
  // inside are given in lower case, while the records keep mixed case, so lookups must bridge the
  // two.
  std::string Bundle(const std::string& name, const std::vector<std::pair<std::string, std::string>>& assets) {
    std::string file = storage.Root() + name;
    WriteBundle(file, assets);
    return file;
  }
};

// The records are added with the dependent first, so the opening order can only come from the
// dependency list. Asking for "T.TXT" and "TOP" also checks that letter case does not matter.
TEST_F(BundleManagerTest, OpensDependenciesFirstAndKeepsBundlesOpen) {
  Bundle("base", {{"assets/hotres/base/b.txt", "base"}});
  Bundle("top", {{"assets/hotres/top/t.txt", "top"}});
  manifest.AddAB(Record("top", {"Assets/HotRes/top/t.txt"}, {"base"}));
  manifest.AddAB(Record("base", {"Assets/HotRes/base/b.txt"}));
  UseManifest();

  auto text = manager.GetAsset<engine::TextResource>("T.TXT", engine::AssetType::TextResource);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "top");
  EXPECT_TRUE(manager.IsOpen("base"));
  EXPECT_TRUE(manager.IsOpen("TOP"));
  auto open = engine::AssetBundle::GetAllLoadedAssetBundles();
  ASSERT_GE(open.size(), 2u);
  // Only the last two entries are compared, so bundles opened earlier would not disturb the check:
  // "base" must come just before "top".
  EXPECT_EQ(fs::path(open[open.size() - 2]->path()).filename(), "base");
  EXPECT_EQ(fs::path(open.back()->path()).filename(), "top");

  auto again = manager.OpenBundle("top");
  // Opening by name and by record must give the same object, and the list of loaded bundles must
  // not grow.
  EXPECT_EQ(again, manager.OpenBundle(*manifest.Get("top")));
  EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), open.size());
}

// No file is written for "top" either, so the absence of a missing-file message shows that the
// dependency was checked first.
TEST_F(BundleManagerTest, MissingDependencyRecordFailsBeforeTheBundleIsLookedAt) {
  LogCapture log;
  manifest.AddAB(Record("top", {"Assets/HotRes/top/t.txt"}, {"nowhere"}));
  UseManifest();
  EXPECT_FALSE(manager.OpenBundle("top"));
  EXPECT_EQ(log.Count("Dependency bundle not exist: nowhere"), 1);
  EXPECT_EQ(log.Count("Bundle does not exist"), 0);
  EXPECT_TRUE(manifest.Get("top"));  // not handed back as failed: its own file was never tried
}

TEST_F(BundleManagerTest, MissingOrBrokenFilesAreHandedBackAsFailed) {
  LogCapture log;
  // This file exists but cannot be read as a bundle, which takes a different failure path from
  // "absent", which has no file at all.
  storage.Write("broken", "not a bundle");
  manifest.AddAB(Record("absent", {"Assets/HotRes/a/x.png"}));
  manifest.AddAB(Record("broken", {"Assets/HotRes/b/y.png"}));
  UseManifest();
  EXPECT_FALSE(manager.OpenBundle("absent"));
  EXPECT_EQ(log.Count("Bundle does not exist: " + storage.Root() + "absent"), 1);
  EXPECT_FALSE(manifest.Get("absent"));
  EXPECT_FALSE(manager.GetAsset("y.png", engine::AssetType::Texture2D));
  EXPECT_EQ(log.Count("AssetBundle.LoadFromFile failed: " + storage.Root() + "broken"), 1);
  EXPECT_EQ(log.Count("Cannot find bundle: broken"), 1);
  EXPECT_FALSE(manifest.Get("broken"));
  // The first failure removed the record from the manifest, so the second attempt stops at the
  // name lookup and logs "No bundle" without trying the file again.
  EXPECT_FALSE(manager.OpenBundle("absent"));
  EXPECT_EQ(log.Count("No bundle: absent"), 1);
}

TEST_F(BundleManagerTest, DependencyCycleIsReportedNotFollowed) {
  LogCapture log;
  Bundle("a", {{"assets/hotres/a/a.txt", "a"}});
  Bundle("b", {{"assets/hotres/b/b.txt", "b"}});
  manifest.AddAB(Record("a", {"Assets/HotRes/a/a.txt"}, {"b"}));
  // The dependency is written "A" but the record is "a", so the cycle is found only if names are
  // compared without case.
  manifest.AddAB(Record("b", {"Assets/HotRes/b/b.txt"}, {"A"}));
  UseManifest();
  EXPECT_FALSE(manager.GetAsset("a.txt"));
  EXPECT_GE(log.Count("Dependency cycle: a -> b -> a"), 1);
  EXPECT_FALSE(manager.IsOpen("a"));
  EXPECT_FALSE(manager.IsOpen("b"));
  EXPECT_TRUE(manifest.Get("a"));  // the files are fine; nothing is given up

  // Collecting names opens nothing, so here a cycle is no error: "a" leads to "b", and the way
  // back to "a" is skipped as already listed.
  auto related = BundleManager::GetRelatedBundles(manifest, {"a"});
  ASSERT_TRUE(related);
  EXPECT_EQ(*related, (std::vector<std::string>{"a", "b"}));
}

TEST_F(BundleManagerTest, RelatedBundlesDepthFirstOnceEach) {
  LogCapture log;
  manifest.AddAB(Record("login", {}, {"global_p", "text"}));
  manifest.AddAB(Record("global_p", {}, {"text"}));
  manifest.AddAB(Record("text", {}));
  manifest.AddAB(Record("shaders", {}));
  auto related = BundleManager::GetRelatedBundles(manifest, BundleManager::GetDefaultBundles());
  ASSERT_TRUE(related);
  // "login" leads to "global_p", which leads to "text"; the second mention of "text", under
  // "login", adds nothing, and "shaders" follows last.
  EXPECT_EQ(*related, (std::vector<std::string>{"login", "global_p", "text", "shaders"}));
  // Changes the record inside the manifest, so the lost dependency now lies two steps below
  // "login" and must still fail the whole request.
  manifest.Get("text")->dependencies = {"lost"};
  EXPECT_FALSE(BundleManager::GetRelatedBundles(manifest, {"login"}));
  EXPECT_EQ(log.Count("Failed to get dependency bundle: lost"), 1);
  EXPECT_FALSE(BundleManager::GetRelatedBundles(manifest, {"nothing"}));
  EXPECT_EQ(log.Count("Failed to get related bundle: nothing"), 1);
}

TEST_F(BundleManagerTest, CacheKeepsTheFirstObjectWhateverTheType) {
  Bundle("ui", {{"assets/hotres/ui/note.txt", "hello"}});
  manifest.AddAB(Record("ui", {"Assets/HotRes/ui/note.txt"}));
  UseManifest();
  auto first = manager.GetAsset("note.txt", engine::AssetType::TextResource);
  ASSERT_TRUE(first);
  // The cache is looked up by name alone, so asking for a texture returns the text object loaded
  // before.
  EXPECT_EQ(manager.GetAsset("NOTE.txt", engine::AssetType::Texture2D), first);
  EXPECT_EQ(manager.GetCachedAsset("note.TXT"), first);
  // With false only the cached objects are dropped and the bundle stays open; with true the bundle
  // is closed as well.
  manager.Clear(false);
  EXPECT_FALSE(manager.GetCachedAsset("note.txt"));
  EXPECT_TRUE(manager.IsOpen("ui"));
  manager.Clear(true);
  EXPECT_FALSE(manager.IsOpen("ui"));
  EXPECT_TRUE(std::dynamic_pointer_cast<engine::TextResource>(first));  // loaded objects stay alive
}

TEST_F(BundleManagerTest, UnindexedNamesComeFromBuiltInResourcesWithoutExtension) {
  LogCapture log;
  resources.Write("Main.txt", "built in");
  UseManifest();
  // The manifest is empty, so the name goes to the built-in resources as "Main", which finds
  // Main.txt although ".prefab" was asked for. Such an object is not put in the manager's cache.
  auto text = manager.GetAsset<engine::TextResource>("Main.prefab", engine::AssetType::TextResource);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "built in");
  EXPECT_FALSE(manager.GetCachedAsset("Main.prefab"));
  EXPECT_FALSE(manager.GetAsset("Nothing.png"));
  EXPECT_EQ(log.Count("Cannot load asset: Nothing.png"), 1);
}

TEST_F(BundleManagerTest, SceneFromABundleLoadsThenUnloadsItsBundle) {
  Bundle("level", {{"assets/hotres/scenes/level1.scene", R"({"type":"Scene","objects":[{"name":"LevelRoot"}]})"},
                   {"assets/hotres/scenes/note.txt", "n"}});
  manifest.AddAB(Record("level", {"Assets/HotRes/scenes/Level1.scene", "Assets/HotRes/scenes/note.txt"}));
  UseManifest();
  std::optional<bool> result;
  manager.LoadScene(*fixture.host, "Level1", [&](bool loaded) { result = loaded; });
  // Stops as soon as the callback has run, and gives up after ten frames so a load that never
  // completes fails the test instead of hanging it.
  for (int i = 0; i < 10 && !result; ++i) fixture.Frames(1);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_TRUE(fixture.world.Find("LevelRoot"));
  // The bundle is closed some frames after the callback reports success, not before it.
  fixture.Frames(3);
  EXPECT_FALSE(manager.IsOpen("level"));
  EXPECT_TRUE(manager.GetAsset("note.txt"));  // opened again on demand
  EXPECT_TRUE(manager.IsOpen("level"));
}

TEST_F(BundleManagerTest, SceneWhoseBundleCannotOpenCompletesWithFailure) {
  LogCapture log;
  // The scene is indexed but its bundle file is never written. The callback must still run, with
  // false, or a caller would wait forever.
  manifest.AddAB(Record("gone", {"Assets/HotRes/scenes/Lost.scene"}));
  UseManifest();
  std::optional<bool> result;
  manager.LoadScene(*fixture.host, "Lost", [&](bool loaded) { result = loaded; });
  fixture.Frames(3);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_EQ(log.Count("Failed to load scene: Lost"), 1);
}

TEST_F(BundleManagerTest, SceneNotInAnyBundleLoadsAsBuiltIn) {
  resources.Write("Menu.scene", R"({"type":"Scene","objects":[{"name":"MenuRoot"}]})");
  UseManifest();
  std::optional<bool> result;
  manager.LoadScene(*fixture.host, "Menu", [&](bool loaded) { result = loaded; });
  for (int i = 0; i < 10 && !result; ++i) fixture.Frames(1);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_TRUE(fixture.world.Find("MenuRoot"));

  // Without the reset, the result of the first load would end the next waiting loop at once and
  // pass for the second answer.
  result.reset();
  manager.LoadScene(*fixture.host, "NoSuchScene", [&](bool loaded) { result = loaded; });
  for (int i = 0; i < 10 && !result; ++i) fixture.Frames(1);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
}

// The shader's own name differs from its file name glow.shader, and the shader map is keyed by the
// former.
const char* kShader = R"({"type":"Shader","name":"Custom/Glow","renderQueue":3000})";

void DefaultRecords(FullManifest& m) {
  m.AddAB(Record("login", {"Assets/HotRes/login/l.txt"}, {"global_p"}));
  m.AddAB(Record("global_p", {"Assets/HotRes/global/g.txt"}));
  m.AddAB(Record("text", {"Assets/HotRes/text/t.txt"}));
  m.AddAB(Record("shaders", {"Assets/HotRes/shaders/glow.shader"}));
}

// The extra x.txt in "shaders" has no record and is not a shader; it must not add an entry to the
// shader map.
void DefaultBundles(const TempDir& dir) {
  WriteBundle(dir.Root() + "login", {{"assets/hotres/login/l.txt", "l"}});
  WriteBundle(dir.Root() + "global_p", {{"assets/hotres/global/g.txt", "g"}});
  WriteBundle(dir.Root() + "text", {{"assets/hotres/text/t.txt", "t"}});
  WriteBundle(dir.Root() + "shaders", {{"assets/hotres/shaders/glow.shader", kShader}, {"assets/hotres/shaders/x.txt", "x"}});
}

TEST_F(BundleManagerTest, InitiateFillsTheShaderMapFromStorage) {
  LogCapture log;
  DefaultBundles(storage);
  DefaultRecords(manifest);
  UseManifest();
  EXPECT_EQ(log.Count("BundleManager Initiate"), 1);
  EXPECT_EQ(log.Count("Load bundle for shaders"), 1);
  EXPECT_EQ(log.Count("Switch to inpack"), 0);
  auto glow = manager.shaders.Get("Custom/Glow");
  ASSERT_TRUE(glow);
  EXPECT_EQ(manager.shaders.shaderMap.size(), 1u);
  EXPECT_EQ(manager.shaders.GetShaderId("Custom/Glow"), glow->GetInstanceID());
  EXPECT_EQ(manager.shaders.Get("custom/glow"), nullptr);  // shader names compare with case
  EXPECT_EQ(manager.shaders.GetShaderId("None/AtAll"), -1);
  EXPECT_GE(log.Count("No shader for None/AtAll"), 1);
  EXPECT_EQ(manager.shaders.Get("None/AtAll", "Custom/Glow"), glow);  // bundle shaders are findable by name
  // This fallback is in no bundle, so it comes from the engine's own shaders.
  auto fallback = manager.shaders.Get("None/AtAll", "Mobile/Diffuse");
  EXPECT_TRUE(fallback);
  EXPECT_EQ(log.Count("Fallback shader from None/AtAll to Mobile/Diffuse"), 1);
  EXPECT_EQ(manager.shaders.shaderMap.count("Mobile/Diffuse"), 0u);  // engine lookups are not stored
}

TEST_F(BundleManagerTest, InitiateFallsBackToInPackCopies) {
  LogCapture log;
  DefaultBundles(package);
  FullManifest inpack;
  DefaultRecords(inpack);
  for (auto& ab : inpack.GetABs()) ab->hash = "IN";
  ASSERT_TRUE(inpack.WriteTo(package.Root() + "manifest_in"));
  ResManager::ResetPaths();

  DefaultRecords(manifest);
  // One missing default is enough to make start-up reject storage and turn to the package for the
  // whole set.
  manifest.Remove("text");  // the stored catalogue lacks a default bundle
  std::vector<std::string> copied;
  // Stands in for the real copy: it waits a frame, puts the file into storage, and only then calls
  // done, so the bundle is there when start-up goes on.
  BundleManager::SetInpackCopier([&](std::string name, std::function<void(const std::string&)> done) -> engine::Routine {
    co_await engine::NextFrame{};
    fs::copy_file(package.Root() + name, storage.Root() + name, fs::copy_options::overwrite_existing);
    copied.push_back(name);
    done(name);
  });
  UseManifest();
  // Each of the four copies waits a frame, so the single frame in UseManifest cannot finish the
  // fallback.
  fixture.Frames(8);
  // The copier refers to locals of this test, so it must be removed from the manager before they
  // go out of scope.
  BundleManager::SetInpackCopier({});

  EXPECT_EQ(log.Count("Faled to load default bundles from in-storage.Switch to inpack."), 1);
  EXPECT_EQ(copied, (std::vector<std::string>{"login", "global_p", "text", "shaders"}));
  ASSERT_TRUE(manifest.Get("text"));
  EXPECT_EQ(manifest.Get("text")->hash, "IN");
  // "login" had a stored record with hash "H", yet it is replaced too, so the records match the
  // copied files.
  EXPECT_EQ(manifest.Get("login")->hash, "IN");
  EXPECT_TRUE(manager.shaders.Get("Custom/Glow"));
}

// Storage and package are both empty. Start-up must report this once and end with an empty shader
// map rather than keep trying.
TEST_F(BundleManagerTest, NoUsableDefaultsAnywhereIsReported) {
  LogCapture log;
  UseManifest();
  EXPECT_EQ(log.Count("usable neither in storage nor in the package"), 1);
  EXPECT_EQ(log.Count("No bundle of shaders!"), 1);
  EXPECT_TRUE(manager.shaders.shaderMap.empty());
}

}  // namespace
