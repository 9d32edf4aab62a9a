/*
 * Packs small assets into bundles with BundleWriter, opens them through AssetBundle and checks
 * what comes back by path, type and object identity. makeBundle supplies the bundle for the first
 * three tests, while header and entry write index bytes by hand so that the hostile cases can hold
 * what the writer does not produce. The last test looks up loose files through Resources instead.
 * The list of open bundles, Shader::Find and the Resources folder are static state, so whatever
 * one test leaves there can change what a later one sees.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestFiles.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextResource.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using testfiles::Bytes;

namespace {

// The numbers differ from the shader's below, 3001 against 3000 and 0.6 against 1, so a test can
// tell a material's own setting from the shader's default. The shader is referred to by name, the
// texture by its path in the bundle.
const char* kMaterial = R"({"type":"Material","shader":"Custom/Test","renderQueue":3001,
  "floats":{"_Light":0.6},"colors":{"_Color":[1,0,0,1]},
  "textures":{"_MainTex":"assets/hotres/ui/icon.png"},"keywords":["K"]})";
const char* kShader = R"({"type":"Shader","name":"Custom/Test","renderQueue":3000,
  "properties":[{"name":"_Light","type":"Float","default":1}]})";
const char* kPrefab = R"({"type":"Prefab","objects":[{"name":"Box","children":[{"name":"Lid"}]}]})";

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. The file lies
// inside dir, so the caller must keep that folder alive while it uses the returned path.
std::string makeBundle(const std::filesystem::path& dir) {
  BundleWriter writer;
  EXPECT_TRUE(writer.Add("Assets/HotRes/Text/Hello.txt", Bytes("hello")));
  EXPECT_TRUE(writer.Add("Assets/HotRes/UI/Icon.png", testfiles::Png(4, 2, Color32(9, 8, 7, 255))));
  EXPECT_TRUE(writer.Add("assets/hotres/sound/beep.wav", testfiles::Wav(80)));
  EXPECT_TRUE(writer.Add("assets/hotres/shaders/test.shader", Bytes(kShader)));
  EXPECT_TRUE(writer.Add("assets/hotres/ui/icon.mat", Bytes(kMaterial)));
  EXPECT_TRUE(writer.Add("assets/hotres/prefabs/box.prefab", Bytes(kPrefab)));
  EXPECT_TRUE(writer.Add("assets/hotres/fonts/f.ttf", std::vector<uint8_t>{0, 1, 0, 0, 'f', 'o', 'n', 't'}));
  // Paths are compared in lower case, so this collides with Assets/HotRes/Text/Hello.txt above.
  // The first content stays, which the round trip confirms by reading "hello".
  EXPECT_FALSE(writer.Add("assets/hotres/text/hello.txt", Bytes("dup")));
  // A parent step is refused even where, as here, the path would still end up inside the bundle's
  // root.
  EXPECT_FALSE(writer.Add("assets/../x.txt", Bytes("x")));
  std::string path = (dir / "ui").string();
  std::string error;
  EXPECT_TRUE(writer.WriteTo(path, &error)) << error;
  return path;
}

}  // namespace

TEST(AssetBundleTest, PackOpenListLoadRoundTrip) {
  // Declared before the bundle, so the folder is destroyed after it.
  auto dir = testfiles::TempDir("bundle");
  auto bundle = AssetBundle::LoadFromFile(makeBundle(dir));
  ASSERT_TRUE(bundle);
  // Names come back in the order of the Add calls and in lower case. The two refused paths must
  // not appear.
  EXPECT_EQ(bundle->GetAllAssetNames(),
            (std::vector<std::string>{"assets/hotres/text/hello.txt", "assets/hotres/ui/icon.png",
                                      "assets/hotres/sound/beep.wav", "assets/hotres/shaders/test.shader",
                                      "assets/hotres/ui/icon.mat", "assets/hotres/prefabs/box.prefab",
                                      "assets/hotres/fonts/f.ttf"}));

  auto text = bundle->LoadAsset<TextResource>("Assets/HotRes/Text/Hello.txt", AssetType::TextResource);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "hello");
  EXPECT_EQ(text->name(), "hello");

  // By full path in any case, by file name, by name without extension: the same object.
  auto texture = bundle->LoadAsset<Texture2D>("assets/hotres/ui/icon.png", AssetType::Texture2D);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->GetPixel(0, 0), Color32(9, 8, 7, 255));
  EXPECT_EQ(bundle->LoadAsset("ICON.PNG", AssetType::Object), texture);
  EXPECT_EQ(bundle->LoadAsset("assets/hotres/UI/icon.png", AssetType::Texture2D), texture);

  auto clip = bundle->LoadAsset<AudioClip>("beep", AssetType::AudioClip);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  // Wav(80) writes 80 mono frames of two bytes, so 160 data bytes must count as 80 samples.
  EXPECT_EQ(clip->samples(), 80);

  // The wrong type gives nothing; the text view of a texture gives its file bytes.
  EXPECT_FALSE(bundle->LoadAsset("assets/hotres/ui/icon.png", AssetType::AudioClip));
  // This path is already cached as a Texture2D, so the requested type must matter to the lookup as
  // well as the path. The comparison relies on the encoder giving the same bytes for the same
  // pixels.
  auto pngBytes = bundle->LoadAsset<TextResource>("assets/hotres/ui/icon.png", AssetType::TextResource);
  ASSERT_TRUE(pngBytes);
  EXPECT_EQ(pngBytes->bytes(), testfiles::Png(4, 2, Color32(9, 8, 7, 255)));
  EXPECT_FALSE(bundle->LoadAsset("assets/hotres/none.txt", AssetType::Object));

  auto font = bundle->LoadAsset<TrueTypeFont>("assets/hotres/fonts/f.ttf", AssetType::Font);
  ASSERT_TRUE(font);
  // The payload is four leading bytes and "font", eight in all. It is no complete font, so loading
  // must keep the bytes without parsing glyphs.
  EXPECT_EQ(font->bytes().size(), 8u);

  auto prefab = bundle->LoadAsset<Prefab>("box.prefab", AssetType::GameObject);
  ASSERT_TRUE(prefab);
  // Nested objects count too: Box and its child Lid.
  EXPECT_EQ(prefab->document().objectCount(), 2u);
}

TEST(AssetBundleTest, ShadersRegisterAndMaterialsResolveInTheirBundle) {
  auto dir = testfiles::TempDir("shader");
  auto bundle = AssetBundle::Open(makeBundle(dir), nullptr);
  ASSERT_TRUE(bundle);
  // Opening a bundle registers nothing; the shader becomes findable only once LoadAsset has built
  // it.
  EXPECT_FALSE(Shader::Find("Custom/Test"));
  auto shader = bundle->LoadAsset<Shader>("assets/hotres/shaders/test.shader", AssetType::Shader);
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->name(), "Custom/Test");
  EXPECT_EQ(Shader::Find("Custom/Test"), shader);

  auto material = bundle->LoadAsset<Material>("icon.mat", AssetType::Material);
  ASSERT_TRUE(material);
  // The material names its shader "Custom/Test", and must end up with the very object loaded
  // above, not a second copy.
  EXPECT_EQ(material->shader(), shader);
  EXPECT_EQ(material->renderQueue(), 3001);
  EXPECT_FLOAT_EQ(material->GetFloat("_Light"), 0.6f);
  EXPECT_EQ(material->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_TRUE(material->IsKeywordEnabled("K"));
  EXPECT_EQ(material->mainTexture(), bundle->LoadAsset("assets/hotres/ui/icon.png", AssetType::Texture2D));

  // Unloading with its objects takes the shader out of Shader::Find; the material keeps it.
  bundle->Unload(true);
  // The local pointer and the material still own the shader here, so its registration must end
  // with the unload and not with the last reference.
  EXPECT_FALSE(Shader::Find("Custom/Test"));
  EXPECT_EQ(material->shader()->name(), "Custom/Test");
}

TEST(AssetBundleTest, UnloadKeepsLoadedObjectsAndReleaseUnusedDropsTheRest) {
  auto dir = testfiles::TempDir("unload");
  auto bundle = AssetBundle::Open(makeBundle(dir), nullptr);
  ASSERT_TRUE(bundle);
  auto text = bundle->LoadAsset<TextResource>("hello.txt", AssetType::TextResource);
  bundle->LoadAsset("icon.png", AssetType::Texture2D);  // held by nobody but the cache
  // The cache holds two objects. The text has a second owner in the local variable and stays, so
  // only the icon is counted.
  EXPECT_EQ(bundle->ReleaseUnused(), 1u);
  EXPECT_EQ(bundle->LoadAsset("hello.txt", AssetType::TextResource), text);

  // The list is static, so a bundle still open elsewhere in the process would raise this count.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
  bundle->Unload(false);
  EXPECT_TRUE(bundle->isUnloaded());
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_EQ(text->text(), "hello");
  // An unloaded bundle refuses even an asset that is still alive in the caller's hands.
  EXPECT_FALSE(bundle->LoadAsset("hello.txt", AssetType::TextResource));
  // The same file opens again.
  EXPECT_TRUE(AssetBundle::Open((dir / "ui").string(), nullptr));
}

namespace {

// Builds the 12-byte file header: four magic bytes, then version and count as 32-bit little-endian
// numbers. A count of 2 becomes 2, 0, 0, 0.
std::vector<uint8_t> header(uint32_t version, uint32_t count) {
  std::vector<uint8_t> out{'E', 'B', 'D', 'L'};
  for (uint32_t v : {version, count})
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}

// Appends one index entry: a 16-bit path length, the path, the kind byte, then 64-bit offset and
// size, all little-endian. That is 19 bytes plus the path, so "a.txt" takes 24. A lengthOverride
// of zero or more is written in place of the real length, to make the index lie about itself.
void entry(std::vector<uint8_t>& out, const std::string& path, uint8_t kind, uint64_t offset, uint64_t size,
           int lengthOverride = -1) {
  const uint16_t len = static_cast<uint16_t>(lengthOverride >= 0 ? lengthOverride : static_cast<int>(path.size()));
  out.push_back(static_cast<uint8_t>(len));
  out.push_back(static_cast<uint8_t>(len >> 8));
  out.insert(out.end(), path.begin(), path.end());
  out.push_back(kind);
  for (uint64_t v : {offset, size})
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

TEST(AssetBundleTest, HostileFilesFailWithAReason) {
  auto dir = testfiles::TempDir("hostile");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"short header", {'E', 'B', 'D'}});
  cases.push_back({"bad magic", {'X', 'B', 'D', 'L', 1, 0, 0, 0, 0, 0, 0, 0}});
  cases.push_back({"bad version", header(7, 0)});
  // Claims over four billion entries with none following, so the count must be checked against the
  // file's size before it is used to reserve memory.
  cases.push_back({"count beyond file", header(1, 0xFFFFFFFFu)});
  {
    // Two entries are announced and one is written, so reading the second runs off the end of the
    // file.
    auto b = header(1, 2);
    entry(b, "a.txt", 0, 50, 1);
    cases.push_back({"index cut short", b});
  }
  {
    auto b = header(1, 1);
    // Offset 31 is the end of the index, 12 header bytes plus a 19-byte entry, so the empty
    // payload is well placed and the path is what is wrong.
    entry(b, "", 0, 31, 0);
    b.resize(b.size() + 8);
    cases.push_back({"empty path", b});
  }
  {
    auto b = header(1, 1);
    // The entry claims 2000 path bytes but writes five. The 3000 bytes of padding keep the claimed
    // length inside the file, so running out of data is not what stops it.
    entry(b, "a.txt", 0, 0, 0, 2000);
    b.resize(b.size() + 3000);
    cases.push_back({"path too long", b});
  }
  // Covers a parent step, a dot step, upper case, a backslash and a leading slash. The writer
  // lowers case itself, but a reader must refuse A.TXT because lookups expect stored paths in
  // lower case.
  for (const char* bad : {"../etc/passwd", "a/./b.txt", "A.TXT", "a\\b.txt", "/abs.txt"}) {
    auto b = header(1, 1);
    entry(b, bad, 0, 0, 0);
    cases.push_back({bad, b});
  }
  {
    auto b = header(1, 1);
    entry(b, "a.txt", 9, 0, 0);
    cases.push_back({"unknown kind", b});
  }
  {
    auto b = header(1, 1);
    entry(b, "a.txt", 0, 1000, 4);
    cases.push_back({"payload beyond end", b});
  }
  {
    auto b = header(1, 1);
    // In 64 bits 20 + 0xFFFFFFFFFFFFFFF0 wraps to 4, which would pass a plain "offset + size <=
    // file size" test. The size has to be compared with what remains after the offset.
    entry(b, "a.txt", 0, 20, 0xFFFFFFFFFFFFFFF0ull);
    cases.push_back({"size wraps around", b});
  }
  {
    auto b = header(1, 1);
    // Bytes 2 to 5 belong to the header. They exist in the file, so a check against its end alone
    // would accept them.
    entry(b, "a.txt", 0, 2, 4);
    cases.push_back({"payload inside the index", b});
  }
  {
    auto b = header(1, 2);
    entry(b, "a.txt", 0, 0, 0);
    entry(b, "a.txt", 0, 0, 0);
    cases.push_back({"duplicate path", b});
  }
  for (auto& c : cases) {
    auto path = dir / "bad";
    testfiles::Write(path, c.bytes);
    // A fresh string for each case, so a message left from the previous one cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(AssetBundle::Open(path.string(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::string error;
  EXPECT_FALSE(AssetBundle::Open((dir / "missing").string(), &error));
  EXPECT_FALSE(AssetBundle::LoadFromFile((dir / "missing").string()));
}

// The index of this bundle is valid, so opening succeeds and the damage shows only when a payload
// is decoded. Each failure must come back as a null result, not as an exception or crash.
TEST(AssetBundleTest, CorruptPayloadsFailToLoadWithoutHarm) {
  auto dir = testfiles::TempDir("corrupt");
  BundleWriter writer;
  writer.Add("a/broken.png", Bytes("not a png at all"));
  writer.Add("a/broken.wav", Bytes("RIFF"));
  writer.Add("a/broken.prefab", Bytes("{\"objects\":[{\"name\":5}]}"));
  // A parser that recurses once per bracket could exhaust the stack on this input, so depth has to
  // be limited.
  writer.Add("a/deep.prefab", Bytes(std::string(100000, '[')));
  writer.Add("a/broken.mat", Bytes("[1,2"));
  ASSERT_TRUE(writer.WriteTo((dir / "b").string()));
  auto bundle = AssetBundle::Open((dir / "b").string(), nullptr);
  ASSERT_TRUE(bundle);
  for (auto& name : bundle->GetAllAssetNames()) EXPECT_FALSE(bundle->LoadAsset(name, AssetType::Object)) << name;
  // Their bytes are still there as text.
  EXPECT_TRUE(bundle->LoadAsset("broken.png", AssetType::TextResource));
}

TEST(ResourcesTest, LookupsByNameWithoutExtensionAndByFileName) {
  auto dir = testfiles::TempDir("res");
  testfiles::Write(dir / "default.png", testfiles::Png(2, 2, Color32(255, 255, 255, 255)));
  testfiles::Write(dir / "Arial.ttf", Bytes("ttf-bytes"));
  testfiles::Write(dir / "Main.prefab", Bytes(R"({"type":"Prefab","objects":[{"name":"Main"}]})"));
  testfiles::Write(dir / "ui" / "MessageBox.prefab", Bytes(R"({"type":"Prefab","objects":[{"name":"MessageBox"}]})"));
  testfiles::Write(dir / "secret.txt", Bytes("s"));
  // The folder is given with a parent step in it and still works: such steps are refused in asset
  // names, not in the root.
  Resources::SetFolder((dir / "ui").string() + "/../");

  auto texture = Resources::Load<Texture2D>("default", AssetType::Texture2D);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 2);
  EXPECT_EQ(Resources::Load("default", AssetType::Texture2D), texture);
  EXPECT_FALSE(Resources::Load("default", AssetType::AudioClip));
  auto font = Resources::GetBuiltinFont("Arial.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->bytes().size(), 9u);
  EXPECT_TRUE(Resources::Load<Prefab>("Main", AssetType::GameObject));
  EXPECT_TRUE(Resources::Load<Prefab>("main", AssetType::GameObject));  // names ignore case
  EXPECT_TRUE(Resources::Load<Prefab>("ui/MessageBox", AssetType::GameObject));
  EXPECT_FALSE(Resources::Load("nothing", AssetType::Object));
  // "ui/../secret" would lead to secret.txt, which exists, so it must fail because of its parent
  // step and not because the file is absent.
  for (const char* bad : {"../secret", "ui/../secret", "/etc/passwd", "a\\b", ""})
    EXPECT_FALSE(Resources::Load(bad, AssetType::Object)) << bad;

  const size_t before = Resources::cachedCount();
  // The test has to let go of both assets first, since an asset with an outside owner counts as
  // used.
  texture.reset();
  font.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_LT(Resources::cachedCount(), before);
  // Clears the static folder setting, because this test's directory goes away with dir.
  Resources::SetFolder({});
}
