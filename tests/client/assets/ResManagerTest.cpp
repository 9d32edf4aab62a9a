/*
 * Drives the asset manager through its start-up, bundle registry, images, scenes and stored
 * manifests, using real temporary folders and a small engine world. The fixture points the engine
 * paths at those folders, resets the shared static state and replaces the opening update with a
 * hook that hands its completion callback to the test. StartMain then creates the manager,
 * UseRegistry connects the bundle manager to it, and world frames carry the coroutines forward.
 * Paths, manifests, hooks and the bundle manager are shared by the process, so setting up and
 * tearing down in order keeps the tests apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "client/assets/BundleManager.h"
#include "client/assets/ImageResGroup.h"
#include "client/assets/ResManager.h"
#include "client/assets/ResManagerHooks.h"
#include "client/assets/UnicodeParser.h"
#include "engine/android/AndroidBridge.h"
#include "engine/android/DesktopNotifications.h"
#include "engine/assets/ComponentFields.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Transform.h"
#include "engine/io/Paths.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetTypes.h"
#include "tests/client/assets/TestSupport.h"

using namespace HelpLuaCommon::AssetsRes;
using namespace assets_test;
namespace fs = std::filesystem;

namespace {

// A missing file gives an empty string, so a comparison with non-empty text also proves that the
// file exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Priority and size keep their defaults of 0, which is why a saved record reads keep==0===0===H.
std::shared_ptr<AB> Record(std::string bundle, std::vector<std::string> assets, std::string hash = "H") {
  auto ab = std::make_shared<AB>();
  ab->bundle = std::move(bundle);
  ab->assets = std::move(assets);
  ab->hash = std::move(hash);
  return ab;
}

// Bundle contents are passed as strings, so the image bytes are copied by range; a zero byte
// inside them does not cut the string short.
std::string Png(int w, int h) {
  auto bytes = engine::Texture2D::Create(w, h)->EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

// An atlas prefab document with the given sprites and, when given, its texture asset.
std::string AtlasPrefab(const std::string& name, const std::vector<engine::AtlasEntry>& sprites,
                        const std::string& texturePath = {}) {
  engine::Json fields = {{"sprites", engine::ImageAtlas::SpritesToJson(sprites)}};
  // Without a texture path the field is left out altogether. Such an atlas has sprites but no
  // image of its own to take a size from.
  if (!texturePath.empty()) fields["texture"] = {{"asset", texturePath}};
  engine::Json atlas = {{"type", "ImageAtlas"}, {"fields", fields}};
  engine::Json root = {{"name", name}, {"components", engine::Json::array({atlas})}};
  engine::Json doc = {{"type", "Prefab"}, {"objects", engine::Json::array({root})}};
  return doc.dump();
}

// The prefab documents name their component by the text ImageAtlas, so the types are registered
// before a test reads one.
void RegisterAtlasDocuments() { engine::WidgetTypes::RegisterComponentTypes(); }

// Sets the rectangle only. Padding keeps its default, and the test of corners fills it in by hand.
engine::AtlasEntry Sprite(std::string name, int x, int y, int w, int h) {
  engine::AtlasEntry s;
  s.name = std::move(name);
  s.x = x;
  s.y = y;
  s.width = w;
  s.height = h;
  return s;
}

// The folders are declared before the world, so they outlive it even without the explicit reset in
// TearDown.
class ResManagerTest : public ::testing::Test {
 protected:
  // Serves as the install folder, and on the Linux platform set below as the storage folder as
  // well.
  TempDir data{"rm-data"};
  TempDir package{"rm-package"};
  TempDir resources{"rm-resources"};
  // Stays null until StartMain runs; tests of the static paths and manifests need no world.
  std::unique_ptr<WorldFixture> fixture;
  // The completion callback of the opening update, stored when the manager starts. Calling it ends
  // the update at a moment the test chooses.
  std::function<void(ResManagerHooks::TexInfoList)> finishUpdate;
  int updateStarts = 0;
  // Not owned: the component belongs to the world, so this pointer is dead once the fixture is
  // reset.
  ResManager* res = nullptr;

  void SetUp() override {
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Paths::SetInstallFolder(data.Path());
    engine::Paths::SetPackagePath(package.Path());
    engine::Resources::SetFolder(resources.Path());
    engine::Resources::Clear();
    // Comes after the folders are set. Paths and manifests are remembered between calls, so
    // without the reset a test would go on using the folders of the one before.
    ResManager::ResetPaths();
    ResManagerHooks::Reset();
    ConnectPackageReader(data.Root());
    ImageRes::ResetTextureIds();
    engine::AndroidBridge::ResetClasses();
    HelpLuaCommon::Emoji::UnicodeParser::Reset();
    // Installed after the hooks are reset so that it stays in place. It captures this fixture,
    // which is one reason TearDown resets the hooks again.
    ResManagerHooks::Current().startOpeningUpdate = [this](engine::GameObject&, engine::Component*,
                                                           std::function<void(ResManagerHooks::TexInfoList)> done) {
      ++updateStarts;
      finishUpdate = std::move(done);
    };
  }
  void TearDown() override {
    // The world goes first, while the hooks, paths and bundle manager that its objects may use are
    // still there.
    fixture.reset();
    BundleManager::Instance().Clear(true);
    ResManagerHooks::Reset();
    ResManager::ResetPaths();
    BundleManager::SetInpackCopier({});
  }
  ResManager* StartMain() {
    fixture = std::make_unique<WorldFixture>();
    auto* main = fixture->world.CreateGameObject("Main");
    // Adding the component starts the opening update at once, with no frame needed, so hooks that
    // a test changes must be set before this call.
    res = main->AddComponent<ResManager>();
    return res;
  }
  std::string Storage() const { return data.Root(); }
  // Points the bundle manager at the registry, as the end of the start-up does.
  void UseRegistry() {
    // The manager fills both arguments of Initiate.
    auto routine = BundleManager::Instance().Initiate(*res, *res);
    // Tests carry on without running a frame, so the link they need is in place when this call
    // returns.
    res->StartCoroutine(std::move(routine));
  }
};

// Phones store bundles in the persistent data folder, Windows and the Mac editor in a res folder
// beside the install folder, and Linux in the install folder itself. Asking for a path also has to
// leave that folder in existence.
TEST_F(ResManagerTest, StorageFolderByPlatform) {
  struct Case {
    engine::RuntimePlatform platform;
    std::string expected;
  };
  TempDir persistent{"rm-persistent"};
  engine::Paths::SetDataFolder(persistent.Path());
  std::vector<Case> cases = {
      {engine::RuntimePlatform::Android, persistent.Root()},
      {engine::RuntimePlatform::IPhonePlayer, persistent.Root()},
      {engine::RuntimePlatform::WindowsPlayer, data.Root() + "../res/"},
      {engine::RuntimePlatform::OSXEditor, data.Root() + "../res/"},
      {engine::RuntimePlatform::LinuxPlayer, data.Root()},
  };
  for (const auto& c : cases) {
    engine::Application::SetPlatform(c.platform);
    // The folder is worked out once and kept, so a changed platform takes effect only after this
    // reset.
    ResManager::ResetPaths();
    EXPECT_EQ(ResManager::GetStoragePath("x"), c.expected + "x");
    EXPECT_TRUE(fs::is_directory(c.expected));
  }
  // This folder lies beside the temporary data folder, not in it, so it is removed by hand before
  // the platform goes back to Linux.
  fs::remove_all(data.Root() + "../res");
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  ResManager::ResetPaths();
  EXPECT_EQ(ResManager::GetInpackPath("p"), package.Root() + "p");
  EXPECT_EQ(ResManager::GetManifestPath(), data.Root() + "manifest_");
  EXPECT_EQ(ResManager::GetInpackManifestPath(), package.Root() + "manifest_in");
}

// The two manifests differ when absent: the current one is an empty object that can be used
// directly, while the inpack one is null.
TEST_F(ResManagerTest, MissingManifestsGiveAnEmptyCurrentAndNoInpack) {
  LogCapture log;
  auto current = ResManager::GetCurrentManifest();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->Count(), 0u);
  // Both messages are checked before the inpack manifest is asked for by name, so getting the
  // current manifest also tries to read the inpack one.
  EXPECT_EQ(log.Count("No manifest found: " + data.Root() + "manifest_"), 1);
  EXPECT_EQ(log.Count("No inpack manifest"), 1);
  EXPECT_FALSE(ResManager::GetInpackManifest());
  EXPECT_FALSE(ResManager::GetInpackHash("x"));
  MyManifest::Item item("x", 0, 0);
  EXPECT_FALSE(ResManager::IsInpackCached(item));
}

TEST_F(ResManagerTest, UnreadableStoredManifestIsReportedAndTreatedAsEmpty) {
  LogCapture log;
  data.Write("manifest_", "ui==bad=a==1===H\n");
  // The bundle file exists, so the empty result comes from the unreadable priority and not from a
  // missing file.
  data.Write("ui", "bundle");
  auto current = ResManager::GetCurrentManifest();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->Count(), 0u);
  EXPECT_EQ(log.Count("Unreadable manifest, treated as empty"), 1);
  package.Write("manifest_in", "x==1=a==\n");
  // Forgets the manifests held so far; without it the inpack manifest written just above would not
  // be read.
  ResManager::ResetPaths();
  EXPECT_FALSE(ResManager::GetInpackManifest());
}

// Reading the stored manifest also validates it: gone has no file and is dropped, and the two
// paths of ui are simplified.
TEST_F(ResManagerTest, StoredManifestIsValidatedAndInpackRead) {
  data.Write("manifest_", "ui==0=Assets/HotRes/ui/a.png,Assets/HotRes/ui/b.png==1===H1\ngone==0=Assets/HotRes/x/c.png==1===H2\n");
  WriteBundle(Storage() + "ui", {{"assets/hotres/ui/a.png", "a"}, {"assets/hotres/ui/b.png", "b"}});
  package.Write("manifest_in", "ui==0===1===IN\n");
  auto current = ResManager::GetCurrentManifest();
  EXPECT_EQ(current->Count(), 1u);
  EXPECT_TRUE(current->IsSimplified());
  // The bundle name is matched without case, but the hash is compared exactly, so in does not
  // match IN below.
  EXPECT_EQ(ResManager::GetInpackHash("UI"), "IN");
  MyManifest::Item item("ui", 0, 0);
  item.hash = "IN";
  EXPECT_TRUE(ResManager::IsInpackCached(item));
  item.hash = "in";
  EXPECT_FALSE(ResManager::IsInpackCached(item));
}

TEST_F(ResManagerTest, TheInpackManifestIsReadThroughThePackageReader) {
  // A reader that serves a manifest no package folder holds, as a phone's package is no folder.
  std::vector<std::string> asked;
  std::string copyPath;
  ResManagerHooks::Current().readPackageFile = [&](const std::string& name, const std::function<void(const std::string&)>& use) {
    asked.push_back(name);
    copyPath = data.Root() + name + "@@";
    { std::ofstream(copyPath) << "ui==0===1===FROMREADER\n"; }
    // The copy exists only during this call, so the manifest must be fully read inside the
    // callback and not from the path later.
    use(copyPath);
    std::filesystem::remove(copyPath);
    return true;
  };
  package.Write("manifest_in", "ui==0===1===FROMFOLDER\n");
  EXPECT_EQ(ResManager::GetInpackHash("ui"), "FROMREADER");
  // One read with the bare file name is expected. The package folder holds a different hash, so
  // FROMREADER proves which source was used.
  EXPECT_EQ(asked, std::vector<std::string>{"manifest_in"});
  EXPECT_FALSE(std::filesystem::exists(copyPath));

  LogCapture log;
  ResManager::ResetPaths();
  // A reader that reports failure ends the matter. The package folder still holds a manifest_in,
  // and it is not used as a fallback.
  ResManagerHooks::Current().readPackageFile = [](const std::string&, const std::function<void(const std::string&)>&) { return false; };
  EXPECT_FALSE(ResManager::GetInpackManifest());
  EXPECT_EQ(log.Count("No inpack manifest"), 1);
}

// Covers the registry of loaded bundles, which is separate from the stored manifest. Bundle and
// asset names are found without regard to case in both.
TEST_F(ResManagerTest, RegistryOverwritesConflictsAndFailures) {
  LogCapture log;
  StartMain();
  EXPECT_EQ(updateStarts, 1);
  res->AddAB(Record("ui", {"Assets/HotRes/ui/Icon.png", "Assets/HotRes/ui/a.png"}));
  EXPECT_TRUE(res->HasBundle("UI"));
  ASSERT_TRUE(res->GetABIndexer("icon.PNG"));

  // The same bundle name replaces the old record with all its assets: icon.png now leads to the
  // second record and a.png is gone.
  auto second = Record("ui", {"Assets/HotRes/ui2/icon.png"}, "H2");
  res->AddAB(second);
  EXPECT_EQ(log.Count("The bundle is already exist. Overwrite it: ui"), 1);
  ASSERT_TRUE(res->GetABIndexer("icon.png"));
  EXPECT_EQ(res->GetABIndexer("icon.png")->ab(), second);
  EXPECT_FALSE(res->GetABIndexer("a.png"));

  // Across two bundles the later one takes the asset name. This is the reverse of FullManifest,
  // where the first keeps it.
  res->AddAB(Record("fx", {"Assets/HotRes/fx/icon.png"}));
  EXPECT_EQ(log.Count("Asset name conflicts: icon.png. The bundles: ui and fx"), 1);
  EXPECT_EQ(res->GetABIndexer("icon.png")->ab()->bundle, "fx");

  std::vector<std::string> scripts;
  ResManagerHooks::Current().luaLoadLuaBundle = [&](std::shared_ptr<AB> ab) { scripts.push_back(ab->bundle); };
  // A script bundle is handed to the script hook. It counts as present, but its assets stay out of
  // the index, so Main.lua is not found.
  res->AddAB(Record("lua_main", {"Assets/HotRes/lua/Main.lua"}));
  EXPECT_EQ(scripts, std::vector<std::string>{"lua_main"});
  EXPECT_TRUE(res->HasBundle("lua_main"));
  EXPECT_FALSE(res->GetABIndexer("Main.lua"));

  // A name with a parent path is refused before it reaches the registry.
  res->AddAB(Record("../up", {"Assets/HotRes/x/y.png"}));
  EXPECT_FALSE(res->HasBundle("../up"));

  // This is the shared manifest object, so the records added here are the ones that BundleFailed
  // works on.
  auto current = ResManager::GetCurrentManifest();
  current->AddAB(Record("fx", {}));
  current->AddAB(Record("keep", {}));
  res->BundleFailed("FX");
  EXPECT_EQ(log.Count("Delete bundle in manifest: FX"), 1);
  EXPECT_FALSE(res->HasBundle("fx"));
  EXPECT_FALSE(current->Get("fx"));
  // The failure is written to disk straight away. Only keep is listed, as ui and the script bundle
  // were added to the registry and never to the manifest.
  EXPECT_EQ(ReadFile(ResManager::GetManifestPath()), "keep==0===0===H\n");
}

TEST_F(ResManagerTest, ImagesWaitForTheirBundleAndShareTextureIds) {
  RegisterAtlasDocuments();
  std::string atlas =
      AtlasPrefab("Ui", {Sprite("btn", 0, 0, 128, 64), Sprite("icon", 128, 0, 64, 64)}, "assets/hotres/ui/ui.png");
  WriteBundle(Storage() + "uiatlas", {{"assets/hotres/ui/ui.png", Png(512, 256)}, {"assets/hotres/ui/ui.prefab", atlas}});
  StartMain();
  UseRegistry();
  // The image line's size of the atlas is stale; the sprites take the loaded texture's.
  std::vector<TexInfo> entries = {TexInfo("title.jpg", 720, 1280, false), TexInfo("Ui.png", 1024, 1024, true),
                                  TexInfo("inside.png", 8, 8, false)};
  entries[1].isAtlas = true;
  entries[2].isResInside = true;
  // An image inside the resources needs no bundle and is usable at once. The other two have no
  // bundle yet, so they wait.
  res->RegisterImages(entries);
  EXPECT_TRUE(res->HasImage("inside.png"));
  EXPECT_FALSE(res->HasImage("title.jpg"));
  EXPECT_EQ(res->PendingImageCount(), 2u);

  // The arrival of the bundle settles the waiting atlas: its own image and both of its sprites
  // become available, and title.jpg goes on waiting.
  res->AddAB(Record("uiatlas", {"Assets/HotRes/ui/Ui.png", "Assets/HotRes/ui/Ui.prefab"}));
  ASSERT_TRUE(res->HasImage("Ui.png"));
  EXPECT_FALSE(res->HasImage("ui.png"));  // image names compare with case
  auto btn = res->GetImageRes("btn");
  ASSERT_TRUE(btn);
  EXPECT_FLOAT_EQ(btn->u, 0.0f);
  // The sprite is 128 wide in a texture of 512, which gives 0.25. The stale width of 1024 would
  // give 0.125.
  EXPECT_FLOAT_EQ(btn->uWidth, 0.25f);
  // Sprites are measured from the top and v from the bottom: 1 - (0 + 64) / 256 = 0.75.
  EXPECT_FLOAT_EQ(btn->v, 0.75f);
  EXPECT_FLOAT_EQ(btn->vHeight, 0.25f);
  EXPECT_EQ(btn->resName, "Ui.png");
  EXPECT_EQ(btn->atlasResName, "btn");
  // Sprites of one atlas share the id of its texture, while an unrelated image gets another.
  EXPECT_EQ(btn->textureId, res->GetImageRes("icon")->textureId);
  EXPECT_EQ(btn->textureId, res->GetImageRes("Ui.png")->textureId);
  EXPECT_NE(btn->textureId, res->GetImageRes("inside.png")->textureId);
  EXPECT_EQ(btn->AtlasAssetName(), "Ui.prefab");
  auto viaSprite = res->GetAtlas("icon");
  ASSERT_TRUE(viaSprite);
  EXPECT_EQ(viaSprite->spriteList().size(), 2u);
  EXPECT_EQ(res->PendingImageCount(), 1u);  // title.jpg still waits

  res->AddAB(Record("title", {"Assets/HotRes/bg/title.jpg"}));
  EXPECT_TRUE(res->HasImage("title.jpg"));
  EXPECT_EQ(res->PendingImageCount(), 0u);
  // No bundle file named title was written, so the width comes from the image entry and not from a
  // loaded picture.
  EXPECT_EQ(res->GetImageRes("title.jpg")->width(), 720);
}

TEST_F(ResManagerTest, SameSpriteNameInTwoAtlasesLogsBothAndTheLaterWins) {
  LogCapture log;
  RegisterAtlasDocuments();
  WriteBundle(Storage() + "a", {{"assets/hotres/a/one.prefab", AtlasPrefab("One", {Sprite("star", 0, 0, 2, 2)})}});
  WriteBundle(Storage() + "b", {{"assets/hotres/b/two.prefab", AtlasPrefab("Two", {Sprite("star", 2, 2, 2, 2)})}});
  StartMain();
  UseRegistry();
  // Here the bundles come before the images, the reverse of the waiting test, so registering the
  // images resolves them directly.
  res->AddAB(Record("a", {"Assets/HotRes/a/One.png", "Assets/HotRes/a/One.prefab"}));
  res->AddAB(Record("b", {"Assets/HotRes/b/Two.png", "Assets/HotRes/b/Two.prefab"}));
  TexInfo one("One.png", 4, 4, true), two("Two.png", 4, 4, true);
  one.isAtlas = two.isAtlas = true;
  res->RegisterImages(std::vector<TexInfo>{one, two});
  // The clash gives two lines, one naming the later atlas and one the earlier. The lookup then
  // returns the sprite of Two.png.
  EXPECT_EQ(log.Count("Failed to add: star atlas: Two.png"), 1);
  EXPECT_EQ(log.Count("The same atlas: One.png"), 1);
  EXPECT_EQ(res->GetImageRes("star")->resName, "Two.png");
}

// Sprite names in the emoji atlas are read as hexadecimal code points. The name 1f600 becomes
// 0x1F600, a trailing space is tolerated, and smile is no number and adds no symbol.
TEST_F(ResManagerTest, EmojiAtlasFillsTheEmojiTable) {
  RegisterAtlasDocuments();
  using HelpLuaCommon::Emoji::UnicodeParser;
  EXPECT_FALSE(UnicodeParser::GetSymbol(0x1F600));
  WriteBundle(Storage() + "emoji",
              {{"assets/hotres/emoji/emojiatlas.prefab",
                AtlasPrefab("EmojiAtlas", {Sprite("1f600", 0, 0, 8, 8), Sprite("1F601 ", 8, 0, 8, 8), Sprite("smile", 16, 0, 8, 8)})}});
  StartMain();
  UseRegistry();
  res->AddAB(Record("emoji", {"Assets/HotRes/emoji/EmojiAtlas.png", "Assets/HotRes/emoji/EmojiAtlas.prefab"}));
  TexInfo info("EmojiAtlas.png", 64, 64, true);
  info.isAtlas = true;
  res->RegisterImages(std::vector<TexInfo>{info});
  const auto* grin = UnicodeParser::GetSymbol(0x1F600);
  ASSERT_TRUE(grin);
  EXPECT_EQ(grin->spriteName, "1f600");
  EXPECT_EQ(grin->sequence, "E");
  EXPECT_FLOAT_EQ(grin->scale, 1.7f);
  ASSERT_TRUE(UnicodeParser::GetSymbol(0x1F601));
  // The symbol keeps the sprite name with its space, since the atlas lists the sprite under
  // exactly that name.
  EXPECT_EQ(UnicodeParser::GetSymbol(0x1F601)->spriteName, "1F601 ");
  EXPECT_FALSE(UnicodeParser::GetSymbol(0x1F602));
}

TEST_F(ResManagerTest, ImageGroupsAndLookups) {
  LogCapture log;
  StartMain();
  std::vector<TexInfo> entries;
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) {
    names.push_back("f" + std::to_string(i) + ".png");
    TexInfo info(names.back(), 2, 2, false);
    // Marks the images as built in, so they are registered without any bundle.
    info.isResInside = true;
    entries.push_back(info);
  }
  res->RegisterImages(entries);
  // Changed after registration, so the group asks for one name that does not exist.
  names[4] = "missing.png";
  ImageResGroup group(names, 3);
  EXPECT_EQ(group.Groups(), 3);
  // Ten names in three groups give 10 / 3 = 3 frames each, and the last name is left over. Group
  // 2, frame 2 is name 2 * 3 + 2 = 8, and group 1, frame 1 is name 4, the missing one, which stays
  // as an empty place.
  EXPECT_EQ(group.Frames(), 3);
  EXPECT_EQ(group.Res()[2][2]->resName, "f8.png");
  EXPECT_FALSE(group.Res()[1][1]);
  EXPECT_EQ(log.Count("ImageRes doesn't exist: missing.png"), 1);
  EXPECT_EQ(ImageResGroup(names, 0).Groups(), 0);
  EXPECT_EQ(ImageResGroup(names, 0).Frames(), 0);
  // A count far beyond the names (from a script) is cut to one group per name.
  ImageResGroup huge(names, std::numeric_limits<int>::max());
  EXPECT_EQ(huge.Groups(), 10);
  EXPECT_EQ(huge.Frames(), 1);
  // With no names at all the count is cut to one group, not to zero.
  EXPECT_EQ(ImageResGroup({}, 1 << 30).Groups(), 1);
  auto list = ImageRes::Get({"f1.png", "nope"});
  // The result lines up with the names asked for: an unknown one leaves a null in its place.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]);
  EXPECT_FALSE(list[1]);
}

TEST(ImageResTest, CornersAndSizes) {
  engine::AtlasEntry s = Sprite("s", 10, 20, 30, 40);
  s.paddingLeft = 4;
  s.paddingRight = 2;
  s.paddingTop = 6;
  s.paddingBottom = 1;
  ImageRes sprite("atlas.v2.png", 100, 200, true, false, s);
  EXPECT_EQ(sprite.width(), 30);
  // Padding is added to the sprite size: 30 + 4 + 2 = 36 wide and 40 + 6 + 1 = 47 high.
  EXPECT_EQ(sprite.OriginWidth(), 36);
  EXPECT_EQ(sprite.OriginHeight(), 47);
  // The offset is half the difference of the paddings: (4 - 2) / 2 = 1 across and (1 - 6) / 2 =
  // -2.5 up, so the larger top padding moves the sprite down.
  EXPECT_FLOAT_EQ(sprite.OffsetX(), 1.0f);
  EXPECT_FLOAT_EQ(sprite.OffsetY(), -2.5f);
  // The name is cut at the first dot, so atlas.v2.png leads to atlas.prefab.
  EXPECT_EQ(sprite.AtlasAssetName(), "atlas.prefab");
  float u = sprite.U(), v = sprite.V(), r = sprite.URight(), b = sprite.VBottom();
  // The corners run left to right, first along V and then along VBottom. The first argument swaps
  // left with right and the second swaps the two rows; the order of the four places stays the
  // same.
  EXPECT_EQ(sprite.GetUV(false, false), (ImageRes::Corners{glm::vec2(u, v), glm::vec2(r, v), glm::vec2(u, b), glm::vec2(r, b)}));
  EXPECT_EQ(sprite.GetUV(true, false), (ImageRes::Corners{glm::vec2(r, v), glm::vec2(u, v), glm::vec2(r, b), glm::vec2(u, b)}));
  EXPECT_EQ(sprite.GetUV(false, true), (ImageRes::Corners{glm::vec2(u, b), glm::vec2(r, b), glm::vec2(u, v), glm::vec2(r, v)}));
  EXPECT_EQ(sprite.GetUV(true, true), (ImageRes::Corners{glm::vec2(r, b), glm::vec2(u, b), glm::vec2(r, v), glm::vec2(u, v)}));
  // Equal arguments return a reference to the same stored array, so asking for corners repeatedly
  // builds nothing new.
  EXPECT_EQ(&sprite.GetUV(true, true), &sprite.GetUV(true, true));

  ImageRes whole("t.png", 64, 32, false, false);
  EXPECT_EQ(whole.width(), 64);
  EXPECT_EQ(whole.OriginHeight(), 32);
  EXPECT_FLOAT_EQ(whole.OffsetX(), 0.0f);
  EXPECT_FLOAT_EQ(whole.URight(), 1.0f);
  EXPECT_FALSE(whole.atlasResName);

  // A texture size of zero cannot divide anything, so the sprite's pixel values are kept as they
  // are.
  ImageRes unsized("z.png", 0, 0, false, false, Sprite("p", 3, 4, 5, 6));
  EXPECT_FLOAT_EQ(unsized.u, 3.0f);
  EXPECT_FLOAT_EQ(unsized.vHeight, 6.0f);
}

TEST_F(ResManagerTest, TexturesFallBackToTheBuiltInDefault) {
  resources.Write("default.png", Png(2, 2));
  WriteBundle(Storage() + "ui", {{"assets/hotres/ui/pic.png", Png(3, 5)}, {"assets/hotres/ui/note.txt", "n"}});
  StartMain();
  res->AddAB(Record("ui", {"Assets/HotRes/ui/pic.png", "Assets/HotRes/ui/note.txt"}));
  UseRegistry();
  auto pic = res->GetTexture("pic.png");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), 3);
  // The asset exists but is no picture, so the built-in default stands in. Its width of 2 tells it
  // apart from the 3 wide picture.
  auto fallback = res->GetTexture("note.txt");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->width(), 2);
  // An unknown name gives the same default object, not another copy.
  EXPECT_EQ(res->GetTexture("nothing.png"), fallback);
}

TEST_F(ResManagerTest, SceneLoadsAreSerialisedAndFailuresRelease) {
  LogCapture log;
  resources.Write("Menu.scene", R"({"type":"Scene","objects":[{"name":"MenuRoot"}]})");
  StartMain();
  // The scene is listed in the registry but no file is written for the bundle, so loading it has
  // to fail.
  res->AddAB(Record("broken", {"Assets/HotRes/s/Lost.scene"}));
  UseRegistry();

  std::vector<std::string> order;
  res->LoadScene("Menu", [&](bool loaded) {
    order.push_back(std::string("menu:") + (loaded ? "ok" : "failed"));
    // Starting the next load from inside the callback must be allowed, so the loading state has to
    // be cleared before the callback runs.
    res->LoadScene("Lost", [&](bool loaded2) { order.push_back(std::string("lost:") + (loaded2 ? "ok" : "failed")); });
  });
  EXPECT_TRUE(res->IsSceneLoading());
  // Refused with a message while the first load runs. It is not queued either, as the order below
  // holds just two results.
  res->LoadScene("Menu");
  EXPECT_EQ(log.Count("Cannot load a scene while another scene is loading: Menu"), 1);
  // Stops as soon as both results are in; the limit of 20 frames keeps a load that never ends from
  // hanging the test.
  for (int i = 0; i < 20 && order.size() < 2; ++i) fixture->Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"menu:ok", "lost:failed"}));
  EXPECT_FALSE(res->IsSceneLoading());
  EXPECT_TRUE(fixture->world.Find("MenuRoot"));
}

TEST_F(ResManagerTest, PersistentRootSurvivesAndIsDestroyedWithChildren) {
  StartMain();
  auto* child = fixture->world.CreateGameObject("Child");
  res->AddDontDestroyGo(child);
  auto* root = res->PersistentRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "DontDestroyGo");
  EXPECT_EQ(child->transform()->parent(), root->transform());
  EXPECT_EQ(root->scene(), engine::World::kPersistentScene);
  // A Ref turns false when its object is destroyed, which the raw child pointer cannot show.
  engine::Ref<engine::GameObject> childRef(child);
  res->DestroyDontDestroyGo();
  EXPECT_FALSE(res->PersistentRoot());
  EXPECT_FALSE(childRef);
  // A second call finds no root and has to do nothing.
  res->DestroyDontDestroyGo();
}

// Follows the start-up to its end: the update finishes, the bundle manager is connected, the
// script side is polled until it can load, and then the main script and the reminder are set off.
TEST_F(ResManagerTest, StartUpRunsTheMainScriptAndSchedulesTheReminder) {
  LogCapture log;
  RegisterAtlasDocuments();
  const char* shader = R"({"type":"Shader","name":"Custom/Start"})";
  WriteBundle(Storage() + "login", {{"assets/hotres/login/l.txt", "l"}});
  WriteBundle(Storage() + "global_p", {{"assets/hotres/g/g.txt", "g"}});
  WriteBundle(Storage() + "text", {{"assets/hotres/t/t.txt", "t"}});
  WriteBundle(Storage() + "shaders", {{"assets/hotres/sh/start.shader", shader}});
  auto& hooks = ResManagerHooks::Current();
  int canLoadAsks = 0, initiated = 0;
  std::vector<std::string> attached;
  std::vector<std::string> pushes;
  // Answers no three times and yes from the fourth question on, so the start-up has to keep
  // asking. At least four questions are expected below.
  hooks.luaCanLoad = [&] { return ++canLoadAsks > 3; };
  hooks.luaInitiate = [&] { ++initiated; };
  hooks.attachLua = [&](const std::string& script, engine::GameObject& object) { attached.push_back(script + "@" + object.name()); };
  hooks.openThePush = [&](int id, const std::string& title, const std::string& text, int delay) {
    pushes.push_back(std::to_string(id) + "," + title + "," + text + "," + std::to_string(delay));
  };
  StartMain();
  // These records list no assets, but files of the same names were written to storage above for
  // the bundle manager to open.
  for (const char* name : {"login", "global_p", "text"}) res->AddAB(Record(name, {}));
  res->AddAB(Record("shaders", {"Assets/HotRes/sh/start.shader"}));
  TexInfo inside("bg.png", 4, 4, false);
  inside.isResInside = true;
  finishUpdate(std::vector<TexInfo>{inside});
  // Thirty frames of 0.05 seconds give the waiting coroutines 1.5 seconds of game time.
  for (int i = 0; i < 30; ++i) fixture->Frames(1, 0.05);
  finishUpdate(std::vector<TexInfo>{inside});  // an update that reports its end twice starts one game
  fixture->Frames(1, 0.05);

  EXPECT_EQ(log.Count("ResManager OnInitiated"), 1);
  EXPECT_EQ(log.Count("nothing more is started"), 1);
  EXPECT_EQ(BundleManager::Instance().fetcher(), res);
  EXPECT_TRUE(BundleManager::Instance().shaders.Get("Custom/Start"));
  EXPECT_TRUE(res->HasImage("bg.png"));
  EXPECT_GE(canLoadAsks, 4);
  // Must still be 1 after the second report, as must the single attached script and the single
  // reminder.
  EXPECT_EQ(initiated, 1);
  EXPECT_EQ(attached, std::vector<std::string>{"Game@DontDestroyGo"});
  EXPECT_EQ(pushes, std::vector<std::string>{"9999,zombie,zombie,9999999"});
  auto* game = fixture->world.Find("DontDestroyGo/Game");
  EXPECT_TRUE(game);
}

TEST_F(ResManagerTest, WithoutAnUpdateTheStoredBundlesAreUsed) {
  LogCapture log;
  // Cleared before StartMain, because the manager looks for the hook as soon as it is added.
  ResManagerHooks::Current().startOpeningUpdate = nullptr;
  // One record and an image line are all that the start-up has to go on; both the bundle and its
  // image must be registered from them.
  data.Write("manifest_", "ui==0=Assets/HotRes/ui/a.png==1===H\nI:a.png,1,1,0,0\n");
  WriteBundle(Storage() + "ui", {{"assets/hotres/ui/a.png", Png(1, 1)}});
  StartMain();
  fixture->Frames(3);
  EXPECT_EQ(log.Count("No start-up update is connected"), 1);
  EXPECT_TRUE(res->HasBundle("ui"));
  EXPECT_TRUE(res->HasImage("a.png"));
  EXPECT_EQ(ResManager::Instance(), res);
  // No notifications subsystem: the reminder goes straight to the plugin.
  auto plugin = std::dynamic_pointer_cast<engine::DesktopNotifications>(
      engine::AndroidBridge::FindClass(engine::DesktopNotifications::kClassName));
  ASSERT_TRUE(plugin);
  auto scheduled = plugin->scheduled();
  // With openThePush not set, exactly one notification must reach the plugin, with the same id,
  // title and delay that the hook receives in the test before.
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(scheduled[0].id, 9999);
  EXPECT_EQ(scheduled[0].delaySeconds, 9999999);
  EXPECT_EQ(scheduled[0].title, "zombie");
  EXPECT_EQ(scheduled[0].largeIcon, "app_icon");
  EXPECT_EQ(scheduled[0].channel, "default");
  EXPECT_TRUE(scheduled[0].sound);
}

}  // namespace

namespace {

TEST_F(ResManagerTest, PreferredFontAndContentAddresses) {
  resources.Write("Arial.ttf", "font bytes");
  StartMain();
  auto font = res->PreferredFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(res->PreferredFont(), font);
  // Setting null only clears the remembered font, and the next request finds one again.
  res->SetPreferredFont(nullptr);
  EXPECT_TRUE(res->PreferredFont());

  LogCapture log;
  // With no server set, the name comes back unchanged and a message is logged.
  EXPECT_EQ(ResManager::GetCdnUrl("ui"), "ui");
  EXPECT_EQ(log.Count("No content server is configured"), 1);
  // The base is joined to the name as it stands, so it has to bring its own closing slash.
  ResManagerHooks::Current().cdnBaseUrl = [] { return std::string("http://127.0.0.1:8080/cdn/"); };
  EXPECT_EQ(ResManager::GetCdnUrl("ui"), "http://127.0.0.1:8080/cdn/ui");
}

TEST_F(ResManagerTest, TheMainObjectCanCarryItByName) {
  ResManager::RegisterType();
  // Builds the world by hand, since StartMain adds the component by its C++ type and this test
  // needs it added by its registered name.
  fixture = std::make_unique<WorldFixture>();
  auto* main = fixture->world.CreateGameObject("Main");
  auto* component = main->AddComponent("ResManager");
  ASSERT_TRUE(component);
  EXPECT_EQ(ResManager::Instance(), component);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::kNeverSleep);
  EXPECT_EQ(main->scene(), engine::World::kPersistentScene);
  EXPECT_EQ(updateStarts, 1);
  // Destroying the object must clear the shared instance pointer, which would otherwise lead to a
  // dead component.
  fixture->world.DestroyImmediate(main);
  EXPECT_EQ(ResManager::Instance(), nullptr);
  EXPECT_EQ(BundleManager::Instance().fetcher(), nullptr);
}

}  // namespace

namespace {

TEST_F(ResManagerTest, BrokenAtlasPrefabGivesNoAtlas) {
  LogCapture log;
  RegisterAtlasDocuments();
  // Valid JSON with a sprite of width -4. The document still opens as a prefab, unlike the second
  // one, which is not JSON at all.
  std::string broken = R"({"type":"Prefab","objects":[{"name":"Bad","components":[{"type":"ImageAtlas","fields":{"sprites":[{"name":"x","x":0,"y":0,"width":-4,"height":2}]}}]}]})";
  WriteBundle(Storage() + "bad", {{"assets/hotres/bad/bad.prefab", broken}, {"assets/hotres/bad/plain.prefab", "{not json"}});
  StartMain();
  UseRegistry();
  res->AddAB(Record("bad", {"Assets/HotRes/bad/Bad.png", "Assets/HotRes/bad/Bad.prefab", "Assets/HotRes/bad/Plain.png",
                            "Assets/HotRes/bad/Plain.prefab"}));
  TexInfo bad("Bad.png", 4, 4, true), plain("Plain.png", 4, 4, true);
  bad.isAtlas = plain.isAtlas = true;
  res->RegisterImages(std::vector<TexInfo>{bad, plain});
  EXPECT_TRUE(res->HasImage("Bad.png"));
  EXPECT_FALSE(res->HasImage("x"));  // the malformed sprite list is dropped by the document reader
  EXPECT_TRUE(res->HasImage("Plain.png"));
  // Both failures leave the plain image registered. A prefab that cannot be read gives two
  // messages, one for the prefab and one for the atlas.
  EXPECT_EQ(log.Count("No prefab found for altas: Plain.prefab"), 1);
  EXPECT_EQ(log.Count("No atlas found: Plain.png"), 1);
  EXPECT_FALSE(res->GetAtlas("nothing"));
  EXPECT_EQ(log.Count("No image found for altas: nothing"), 1);
}

}  // namespace

// Checks the clean-up done when the stored manifest is first read. Bundles that do not open, lack
// their listed assets or, for scripts, fail the digest are dropped, and leftovers of interrupted
// runs are deleted.
TEST_F(ResManagerTest, StoredBundlesThatCannotServeAreDroppedAtStartAndLeftoversRemoved) {
  LogCapture log;
  ResManagerHooks::Current().fileDigest = [](const std::string& path) -> std::optional<std::string> {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return "D" + std::to_string(bytes.str().size());  // a stand-in digest: the file's size
  };
  WriteBundle(Storage() + "ui", {{"assets/hotres/ui/a.png", "a"}});
  WriteBundle(Storage() + "other", {{"assets/hotres/fx/z.png", "z"}});
  WriteBundle(Storage() + "luamain", {{"assets/hotres/lua/main.lua", "return 1"}});
  WriteBundle(Storage() + "luaextra", {{"assets/hotres/lua/extra.lua", "return 2"}});
  // Gives the size as text, so D plus this value is exactly what the digest hook returns for the
  // file.
  const auto size = [&](const std::string& name) { return std::to_string(fs::file_size(Storage() + name)); };
  data.Write("cut", "not a bundle at all");
  data.Write("manifest_",
             "ui==0=Assets/HotRes/ui/a.png==1===D" + size("ui") + "\n" +                   // good
             "wrong==0=Assets/HotRes/ui/q.png==1===H\n" +                              // another bundle's bytes
             "cut==0=Assets/HotRes/ui/c.png==1===H\n" +                                // does not open
             "luamain==0=Assets/HotRes/lua/main.lua==1===D" + size("luamain") + "\n" +  // good script bundle
             "luaextra==0=Assets/HotRes/lua/extra.lua==1===D1\n");                     // script digest fails
  // The file opens as a bundle but holds z.png and not the q.png its record lists, so opening
  // alone is not enough to keep it.
  fs::copy_file(Storage() + "other", Storage() + "wrong");
  // Unfinished files of an interrupted run, and a bundle whose name only looks like one.
  fs::create_directories(Storage() + "tmp/update/3");
  data.Write("tmp/update/3/ui_raw", "x");
  data.Write("manifest_.tmp77_0", "x");
  data.Write("ui_raw", "x");
  data.Write("0123456789ABCDEF0123456789ABCDEF", "x");
  auto current = ResManager::GetCurrentManifest();
  std::vector<std::string> kept;
  for (const auto& ab : current->GetABs()) kept.push_back(ab->bundle);
  // The records that stay keep their order from the manifest.
  EXPECT_EQ(kept, (std::vector<std::string>{"ui", "luamain"}));
  // The first three are dropped bundles whose files go with their records. The rest are leftovers
  // known by their names alone: the update folder, a manifest temporary, a _raw file and a name of
  // 32 hexadecimal digits.
  for (const char* gone : {"wrong", "cut", "luaextra", "tmp/update", "manifest_.tmp77_0", "ui_raw",
                           "0123456789ABCDEF0123456789ABCDEF"})
    EXPECT_FALSE(fs::exists(Storage() + gone)) << gone;
  EXPECT_TRUE(fs::exists(Storage() + "other"));  // unrecorded, but no leftover of ours
  // One message each for wrong, cut and luaextra. Leftovers have no record and are not counted
  // here.
  EXPECT_EQ(log.Count("is unusable"), 3);
  // The drop is on disk before anything else happens.
  std::ifstream written(Storage() + "manifest_");
  std::stringstream text;
  text << written.rdbuf();
  // Reads the file itself, because the manifest in memory would look right even if nothing had
  // been saved.
  EXPECT_EQ(text.str().find("luaextra"), std::string::npos);
  ResManagerHooks::Current().fileDigest = nullptr;
}
