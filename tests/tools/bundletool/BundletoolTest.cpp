/*
 * Runs the bundletool program as a child process and checks its exit code, its two output streams
 * and the files it leaves. The helper run starts a program and collects a Result, and tool does
 * the same with bundletool as the program. makeContent writes the two-version content that the
 * build and signing tests share. Results are read back with the client's manifest classes and the
 * engine's AssetBundle, and in places with md5sum, lzma_alone and bspatch, so that a mistake
 * shared by bundletool's own writer and reader would still show.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/assets/FullManifest.h"
#include "client/assets/MyManifest.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextResource.h"
#include "engine/render/Texture2D.h"
#include "client/update/Md5.h"
#include "tests/support/TestFolder.h"

// Handed to posix_spawnp so that the child inherits this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace fs = std::filesystem;
using namespace HelpLuaCommon::AssetsRes;

namespace {

// The code stays -1 when the program could not be started or was ended by a signal, which keeps a
// crash apart from the exit codes 0 to 255.
struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// TestFolder cannot be copied; the returned temporary is built directly in the caller's variable,
// so the folder is removed once, at the end of the caller's scope.
TestFolder tempDir(const std::string& tag) { return TestFolder("bundletool-" + tag); }

// Binary mode keeps the bytes exactly as stored, zero bytes included. A file that cannot be opened
// comes back as an empty string, not as an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates missing parent folders and replaces a file that already exists; the tests use the latter
// to turn a good input into a bad one.
void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Starts args[0] and waits for it to end. Both streams go to files in a scratch folder instead of
// pipes, because a child that fills a pipe would block while this process sits in waitpid. The
// files are read before the scratch folder is removed on return.
Result run(std::vector<std::string> args) {
  const TestFolder scratch = tempDir("run");
  const std::string outFile = (scratch / "stdout").string(), errFile = (scratch / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens take place in the child, so the test program's own standard output and error stay
  // as they are.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // argv points into the strings of `args`, so `args` must not change until the child has been
  // spawned. The list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  Result r;
  // posix_spawnp returns 0 on success and an error number otherwise. It searches PATH for a name
  // without a slash, which is how md5sum or bspatch is found.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

// Callers give the subcommand and its arguments; the program's path goes in front as args[0].
Result tool(std::vector<std::string> args) {
  args.insert(args.begin(), BUNDLETOOL);
  return run(std::move(args));
}

// A tiny content folder: version 1 and an overlay that changes one bundle, adds one, drops one.
fs::path makeContent(const fs::path& root) {
  writeFile(root / "v1/content.json", R"({"version":"1","platform":"android","resources":"res"})");
  // login, global_p and luamain have priority 0, while bg and old have higher numbers. The build
  // test relies on this split when it checks which bundles land in the package.
  writeFile(root / "v1/bundles/login.json", R"({"priority":0,"dependencies":["global_p"],"assets":["scenes/Login.scene"]})");
  // An entry that ends in a slash takes in a folder, so global_p changes when ui/A.txt does.
  writeFile(root / "v1/bundles/global_p.json", R"({"priority":0,"assets":["ui/"]})");
  writeFile(root / "v1/bundles/luamain.json", R"({"priority":0,"assets":["lua2/Game.lua"]})");
  writeFile(root / "v1/bundles/bg.json", R"({"priority":30,"assets":["bg/a.txt"]})");
  writeFile(root / "v1/bundles/old.json", R"({"priority":40,"assets":["bg/old.txt"]})");
  writeFile(root / "v1/hotres/scenes/Login.scene", R"({"type":"Scene","objects":[{"name":"Openning"}]})");
  writeFile(root / "v1/hotres/ui/A.txt", std::string(5000, 'a'));
  writeFile(root / "v1/hotres/ui/b.txt", "b");
  writeFile(root / "v1/hotres/lua2/Game.lua", "return {}");
  writeFile(root / "v1/hotres/bg/a.txt", "background");
  writeFile(root / "v1/hotres/bg/old.txt", "old");
  writeFile(root / "v1/res/Main.prefab", R"({"objects":[{"name":"Main"}]})");
  // Version 2 holds just its differences; what it does not mention comes from the base folder,
  // which is relative to v2.
  writeFile(root / "v2/content.json", R"({"version":"2","base":"../v1"})");
  // 4990 + 10 characters make 5000 again, so the file keeps its length and differs from version 1
  // in its last ten bytes alone.
  writeFile(root / "v2/hotres/ui/A.txt", std::string(4990, 'a') + "changed!!!");
  writeFile(root / "v2/bundles/new.json", R"({"priority":50,"assets":["bg/new.txt"]})");
  writeFile(root / "v2/hotres/bg/new.txt", "new");
  // An overlay cannot delete a file of its base, so a bundle is dropped by a description that says
  // so.
  writeFile(root / "v2/bundles/old.json", R"({"removed":true})");
  return root;
}

}  // namespace

// The empty text and "abc" are the usual MD5 test inputs. The digests are compared as upper-case
// hex, the form the manifests carry.
TEST(Md5Test, KnownDigestsAsTheContentServersWriteThem) {
  EXPECT_EQ(Md5::OfText(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5::OfText("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // Against md5sum over a file of several blocks.
  auto dir = tempDir("md5");
  // 100000 bytes are 1562 full MD5 blocks of 64 bytes and 32 bytes more, so both the block loop
  // and the padding of a partial block are exercised.
  writeFile(dir / "f", std::string(100000, 'q'));
  auto r = run({"md5sum", (dir / "f").string()});
  ASSERT_EQ(r.code, 0);
  // md5sum prints 32 lower-case hex digits followed by the file name; the digits are cut out and
  // raised to upper case to compare.
  std::string expected = r.out.substr(0, 32);
  for (auto& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Md5::OfFile((dir / "f").string()), expected);
}

// Takes one small bundle through the commands in turn. The bundle `b` is the input of the later
// steps, so a failed pack or compress ends the test at once through ASSERT.
TEST(BundletoolTest, PackListCompressUnpackDiffPatch) {
  auto dir = tempDir("cmds");
  writeFile(dir / "src/Assets/HotRes/UI/Hello.txt", "hello");
  writeFile(dir / "src/Assets/HotRes/UI/Menu.prefab", R"({"objects":[{"name":"Menu"}]})");
  ASSERT_EQ(tool({"pack", (dir / "src").string(), (dir / "b").string()}).code, 0);
  auto listed = tool({"list", (dir / "b").string()});
  ASSERT_EQ(listed.code, 0) << listed.err;
  // A line is path, kind and size in bytes: "hello" is 5 bytes and the prefab's JSON 29. The paths
  // come out in lower case although the source folders and files have capitals.
  EXPECT_EQ(listed.out, "assets/hotres/ui/hello.txt text 5\nassets/hotres/ui/menu.prefab object 29\n");
  auto bundle = engine::AssetBundle::Open((dir / "b").string(), nullptr);
  ASSERT_TRUE(bundle);
  // The asset is found by its bare lower-case file name, without the folders in front.
  EXPECT_EQ(bundle->LoadAsset<engine::TextResource>("hello.txt", engine::AssetType::TextResource)->text(), "hello");
  bundle->Unload(false);

  // Packed with the real size in the header; the peer tool reads it back.
  ASSERT_EQ(tool({"compress", (dir / "b").string(), (dir / "b.lzma").string()}).code, 0);
  const std::string packed = readFile(dir / "b.lzma");
  // The header of an .lzma file is 13 bytes: one of properties, four of dictionary size and eight
  // of unpacked size.
  ASSERT_GE(packed.size(), 13u);
  uint64_t size = 0;
  // The size is stored lowest byte first, so it is gathered from the highest byte down: bytes 2C
  // 01 followed by six zeros give 1, then 1 * 256 + 44 = 300.
  for (int i = 7; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(packed[5 + i]);
  EXPECT_EQ(size, fs::file_size(dir / "b"));
  ASSERT_EQ(run({"lzma_alone", "d", (dir / "b.lzma").string(), (dir / "peer").string()}).code, 0);
  EXPECT_EQ(readFile(dir / "peer"), readFile(dir / "b"));
  ASSERT_EQ(tool({"unpack", (dir / "b.lzma").string(), (dir / "back").string()}).code, 0);
  EXPECT_EQ(readFile(dir / "back"), readFile(dir / "b"));

  // A longer text gives a second bundle that differs from the first; the patch made from the pair
  // must rebuild it byte for byte.
  writeFile(dir / "src/Assets/HotRes/UI/Hello.txt", "hello again");
  ASSERT_EQ(tool({"pack", (dir / "src").string(), (dir / "b2").string()}).code, 0);
  ASSERT_EQ(tool({"diff", (dir / "b").string(), (dir / "b2").string(), (dir / "p").string()}).code, 0);
  ASSERT_EQ(tool({"patch", (dir / "b").string(), (dir / "p").string(), (dir / "ours").string()}).code, 0);
  EXPECT_EQ(readFile(dir / "ours"), readFile(dir / "b2"));

  // Failures are reported, never silent.
  writeFile(dir / "junk", "junk");
  // A wrong input to list, unpack and patch, a missing folder for pack, and a command that does
  // not exist. Each must give a non-zero code and some text on standard error.
  for (auto args : std::vector<std::vector<std::string>>{{"list", (dir / "junk").string()},
                                                         {"unpack", (dir / "junk").string(), (dir / "x").string()},
                                                         {"patch", (dir / "b").string(), (dir / "junk").string(), (dir / "x").string()},
                                                         {"pack", (dir / "missing").string(), (dir / "x").string()},
                                                         {"frobnicate"}}) {
    auto r = tool(args);
    EXPECT_NE(r.code, 0) << args[0];
    EXPECT_FALSE(r.err.empty()) << args[0];
  }
  // Three of the failing commands name x as their output, and none may leave a file there.
  EXPECT_FALSE(fs::exists(dir / "x"));
}

// Builds version 1, then version 2 against it, and follows the output the way a client would:
// manifest, bundles, server list, patch, and the package shipped with the program.
TEST(BundletoolTest, BuildWritesTheLayoutAndPatchesThatBspatchApplies) {
  auto root = tempDir("build");
  makeContent(root);
  auto v1 = tool({"build", (root / "v1").string(), (root / "out1").string()});
  ASSERT_EQ(v1.code, 0) << v1.err;
  // --previous names the output of the first build; its bundles are the old side of the patches.
  auto v2 = tool({"build", (root / "v2").string(), (root / "out2").string(), "--previous", (root / "out1").string()});
  ASSERT_EQ(v2.code, 0) << v2.err;
  const fs::path out = root / "out2", cdn = out / "cdn/android";

  // The new full manifest: packed as manifest2, hashes the MD5 of each unpacked bundle.
  ASSERT_EQ(tool({"unpack", (cdn / "manifest2").string(), (root / "m2").string()}).code, 0);
  EXPECT_EQ(readFile(root / "m2"), readFile(out / "manifest"));
  FullManifest manifest;
  ASSERT_TRUE(manifest.ReadFrom(readFile(root / "m2")));
  // login, global_p, luamain and bg come from version 1 and new from version 2; old was dropped.
  ASSERT_EQ(manifest.GetABs().size(), 5u);
  EXPECT_FALSE(manifest.Get("old"));
  for (auto& ab : manifest.GetABs()) {
    ASSERT_TRUE(fs::exists(cdn / ab->bundle)) << ab->bundle;
    ASSERT_EQ(tool({"unpack", (cdn / ab->bundle).string(), (root / "u").string()}).code, 0);
    // The hash covers the unpacked bytes, so a bundle has to be unpacked before its digest can be
    // compared.
    EXPECT_EQ(Md5::OfFile((root / "u").string()), ab->hash) << ab->bundle;
    // The value equals the version in v2/content.json, also for bundles that version 2 left alone.
    EXPECT_EQ(ab->hash2, "2");
    EXPECT_GE(ab->size, 1u);
  }
  EXPECT_EQ(manifest.Get("login")->dependencies, std::vector<std::string>{"global_p"});
  EXPECT_EQ(manifest.Get("bg")->priority, 30u);

  // The server list names exactly the versions of manifest2 and offers one patch: global_p's.
  auto list = MyManifest::Parse(readFile(out / "serverlist"));
  ASSERT_TRUE(list);
  EXPECT_TRUE(manifest.MatchTo(*list));
  FullManifest first;
  ASSERT_TRUE(first.ReadFrom(readFile(root / "out1/manifest")));
  const std::string oldHash = *first.Get("global_p")->hash;
  // Without a real change in global_p the patch checks below would prove nothing.
  ASSERT_NE(oldHash, *manifest.Get("global_p")->hash);
  EXPECT_GE(list->GetPatch(oldHash), 1u);
  // login is the same in both versions, so there is no patch from its old hash and the lookup
  // gives 0.
  EXPECT_EQ(list->GetPatch(*first.Get("login")->hash), 0u);
  std::vector<std::string> patches;
  for (auto& e : fs::directory_iterator(cdn / "Patches")) patches.push_back(e.path().filename().string());
  // A patch file is named after the hash of the bundle it starts from, which is what a client
  // holding the old bundle knows.
  EXPECT_EQ(patches, std::vector<std::string>{oldHash});

  // Debian's bspatch turns the old bundle and the patch into the new bundle.
  ASSERT_EQ(tool({"unpack", (root / "out1/cdn/android/global_p").string(), (root / "old").string()}).code, 0);
  // bspatch takes the old file, the new file to write, then the patch. The patch applies to
  // unpacked bundles, hence the unpack before it.
  ASSERT_EQ(run({"bspatch", (root / "old").string(), (root / "new").string(), (cdn / "Patches" / oldHash).string()}).code, 0);
  EXPECT_EQ(Md5::OfFile((root / "new").string()), manifest.Get("global_p")->hash);

  // The package: the required bundles, packed as on the content servers, and their manifest.
  FullManifest inpack;
  ASSERT_TRUE(inpack.ReadFrom(readFile(out / "package/manifest_in")));
  std::vector<std::string> names;
  for (auto& ab : inpack.GetABs()) {
    names.push_back(ab->bundle);
    EXPECT_EQ(readFile(out / "package" / ab->bundle), readFile(cdn / ab->bundle));
  }
  // Sorted so that the check does not depend on the order of records in the manifest.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"global_p", "login", "luamain"}));
  EXPECT_FALSE(fs::exists(out / "package/bg"));
  // Main.prefab lies in v1/res alone, so finding it here shows that resources are taken over from
  // the base too.
  EXPECT_TRUE(fs::exists(out / "resources/Main.prefab"));
  ASSERT_EQ(tool({"unpack", (out / "serverlist.lzma").string(), (root / "list").string()}).code, 0);
  EXPECT_EQ(readFile(root / "list"), readFile(out / "serverlist"));
  auto printed = tool({"manifest", (out / "serverlist").string()});
  EXPECT_EQ(printed.code, 0);
  // The printed list names the patch by the old bundle's hash, like the file in Patches.
  EXPECT_NE(printed.out.find("patch " + oldHash), std::string::npos);
}

// Makes two key pairs and signs version 2 with the first. The second pair and the unsigned version
// 1 supply the cases that must be refused.
TEST(BundletoolTest, KeygenSignsABuildThatVerifiesOnlyWithItsOwnKey) {
  auto root = tempDir("sign");
  makeContent(root);
  const std::string key = (root / "key").string(), other = (root / "other").string();
  auto made = tool({"keygen", key});
  ASSERT_EQ(made.code, 0) << made.err;
  ASSERT_EQ(tool({"keygen", other}).code, 0);
  // The secret key is the owner's alone and never printed; the public key is.
  const std::string secret = readFile(key), publicKey = readFile(key + ".pub");
  // The length is checked first, so that the 40 characters searched for below are really a part of
  // the key and not all of a short file.
  ASSERT_GE(secret.size(), 80u);
  // The mode must be exactly 0600: read and write for the owner, nothing for group and others.
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Looking for the first 40 characters also catches output that shows the key cut short.
  EXPECT_EQ(made.out.find(secret.substr(0, 40)), std::string::npos) << made.out;
  EXPECT_NE(made.out.find(publicKey.substr(0, publicKey.size() - 1)), std::string::npos) << made.out;
  // An existing key is never replaced.
  auto again = tool({"keygen", key});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
  EXPECT_EQ(readFile(key), secret);

  // Built without --sign on purpose; its server list serves as the file that carries no signature.
  auto v1 = tool({"build", (root / "v1").string(), (root / "out1").string()});
  ASSERT_EQ(v1.code, 0) << v1.err;
  auto v2 = tool({"build", (root / "v2").string(), (root / "out2").string(), "--previous", (root / "out1").string(), "--sign", key});
  ASSERT_EQ(v2.code, 0) << v2.err;
  EXPECT_EQ(v2.out.find(secret.substr(0, 40)), std::string::npos);
  const fs::path out = root / "out2";
  ASSERT_EQ(tool({"unpack", (out / "cdn/android/manifest2").string(), (root / "m2").string()}).code, 0);
  ASSERT_EQ(tool({"unpack", (out / "serverlist.lzma").string(), (root / "list").string()}).code, 0);
  // `says` is a piece of the message expected for that file and key.
  struct Case {
    std::string file, key;
    int code;
    const char* says;
  };
  // The signature belongs to the unpacked text: manifest2 is refused as it lies on the content
  // server and verifies once unpacked to m2. The last row passes the secret key where the public
  // one is wanted.
  const Case cases[] = {
      {(out / "serverlist").string(), key + ".pub", 0, "signature verifies"},
      {(root / "list").string(), key + ".pub", 0, "signature verifies"},
      {(root / "m2").string(), key + ".pub", 0, "signature verifies"},
      {(out / "serverlist").string(), other + ".pub", 1, "does not verify"},
      {(root / "m2").string(), other + ".pub", 1, "does not verify"},
      {(root / "out1/serverlist").string(), key + ".pub", 1, "carries no signature"},
      {(out / "cdn/android/manifest2").string(), key + ".pub", 1, "is packed"},
      {(out / "serverlist").string(), key, 1, "neither a KEY.pub file nor a Base64 public key"},
  };
  for (const auto& c : cases) {
    auto r = tool({"verify", c.file, c.key});
    EXPECT_EQ(r.code, c.code) << c.file << " " << c.key << "\n" << r.err;
    // Both streams are searched together, since the table holds successes as well as refusals.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << c.file << " " << c.key << "\n" << r.out << r.err;
  }
  // The signed files still read as before: same records, same versions.
  auto list = MyManifest::Parse(readFile(out / "serverlist"));
  ASSERT_TRUE(list);
  FullManifest manifest;
  ASSERT_TRUE(manifest.ReadFrom(readFile(root / "m2")));
  EXPECT_EQ(manifest.GetABs().size(), 5u);
  EXPECT_TRUE(manifest.MatchTo(*list));
  // A changed byte anywhere before the signature is caught.
  std::string changed = readFile(out / "serverlist");
  // Flips the lowest bit of the character after the first ",,", as '0' would become '1'. The
  // length stays the same, so the signature check has to notice the content itself.
  changed[changed.find(",,") + 2] ^= 1;
  writeFile(root / "changed", changed);
  EXPECT_EQ(tool({"verify", (root / "changed").string(), key + ".pub"}).code, 1);
  // A key that is not one is refused before anything is built.
  writeFile(root / "bad-key", "not a key\n");
  auto bad = tool({"build", (root / "v2").string(), (root / "out3").string(), "--sign", (root / "bad-key").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("not a secret key"), std::string::npos) << bad.err;
  // The absent server list shows that the key is checked before the build writes its results.
  EXPECT_FALSE(fs::exists(root / "out3/serverlist"));
}

// One fault per case, in the description or the name of a single bundle; the build must end with
// code 1 and an explanation.
TEST(BundletoolTest, BuildRefusesBadContent) {
  struct Case {
    const char* what;
    const char* bundleName;
    const char* description;
  };
  // x.txt does exist, so the rows that use it fail for their own reason. "../content.json" also
  // points at an existing file and must be refused for leaving hotres. The cycle is the shortest
  // one: a depends on itself.
  for (Case c : {Case{"missing asset", "a", R"({"assets":["nope.txt"]})"},
                 Case{"escaping asset", "a", R"({"assets":["../content.json"]})"},
                 Case{"unknown dependency", "a", R"({"assets":["x.txt"],"dependencies":["zz"]})"},
                 Case{"bad name", "Bad-Name", R"({"assets":["x.txt"]})"},
                 Case{"dependency cycle", "a", R"({"assets":["x.txt"],"dependencies":["a"]})"},
                 Case{"no assets", "a", R"({"assets":[]})"}}) {
    auto root = tempDir("bad");
    writeFile(root / "content.json", "{}");
    writeFile(root / "hotres/x.txt", "x");
    writeFile(root / "bundles" / (std::string(c.bundleName) + ".json"), c.description);
    auto r = tool({"build", root.string(), (root / "out").string()});
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_FALSE(r.err.empty()) << c.what;
  }
}

// Builds the project's sample content through its script and checks that the two versions contain
// the situations an updating client can meet, then opens some built bundles.
TEST(BundletoolTest, SampleContentBuildsInTwoVersions) {
  auto out = tempDir("sample");
  auto r = run({std::string(PROJECT_SOURCE_DIR) + "/scripts/content.sh", out.string(), BUNDLETOOL});
  ASSERT_EQ(r.code, 0) << r.err;
  FullManifest v1, v2;
  ASSERT_TRUE(v1.ReadFrom(readFile(out / "v1/manifest")));
  ASSERT_TRUE(v2.ReadFrom(readFile(out / "v2/manifest")));
  for (const char* name : {"login", "global_p", "text", "shaders", "lualocale_40", "lualocale_10", "emoji"})
    EXPECT_TRUE(v2.Get(name)) << name;
  auto list = MyManifest::Parse(readFile(out / "v2/serverlist"));
  ASSERT_TRUE(list);
  // Each flag stands for one situation and must be met by at least one bundle of version 2, so the
  // sample cannot lose a situation unnoticed.
  bool unchangedInPackage = false, patchedInPackage = false, patchedOutside = false, newBundle = false, optional = false;
  FullManifest inpack;
  // The package is version 1's: it stands for a client installed with version 1 that now updates
  // to version 2.
  ASSERT_TRUE(inpack.ReadFrom(readFile(out / "v1/package/manifest_in")));
  for (auto& ab : v2.GetABs()) {
    auto old = v1.Get(ab->bundle);
    auto packed = inpack.Get(ab->bundle);
    // Asked apart from the chain below, as an optional bundle may also be new, changed or
    // unchanged.
    if (ab->priority >= 100) optional = true;
    // New bundles have to be sorted out first, because the branches that follow read the old
    // record.
    if (!old) newBundle = true;
    else if (packed && old->hash == ab->hash) unchangedInPackage = true;
    else if (packed && list->GetPatch(*old->hash)) patchedInPackage = true;
    else if (!packed && old->hash != ab->hash && list->GetPatch(*old->hash)) patchedOutside = true;
  }
  EXPECT_TRUE(unchangedInPackage);
  EXPECT_TRUE(patchedInPackage);
  EXPECT_TRUE(patchedOutside);
  EXPECT_TRUE(newBundle);
  EXPECT_TRUE(optional);
  auto images = v2.GetTexInfos();
  ASSERT_TRUE(images);
  // The image is looked up by file name; its record must mark it as an atlas with transparency.
  auto emoji = std::find_if(images->begin(), images->end(), [](auto& t) { return t.resName == "EmojiAtlas.png"; });
  ASSERT_NE(emoji, images->end());
  EXPECT_TRUE(emoji->isAtlas);
  EXPECT_TRUE(emoji->isTransparent);

  // The built bundles hold what the client asks for by name.
  auto bundle = engine::AssetBundle::Open((out / "v2/bundles/emoji").string(), nullptr);
  ASSERT_TRUE(bundle);
  auto atlas = bundle->LoadAsset<engine::Prefab>("EmojiAtlas.prefab", engine::AssetType::GameObject);
  ASSERT_TRUE(atlas);
  const auto* component = atlas->FindRootComponent("ImageAtlas");
  ASSERT_TRUE(component);
  EXPECT_EQ((*component)["fields"]["sprites"].size(), 16u);
  auto texture = bundle->LoadAsset<engine::Texture2D>("EmojiAtlas.png", engine::AssetType::Texture2D);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 128);
  bundle->Unload(false);
  auto text = engine::AssetBundle::Open((out / "v2/bundles/text").string(), nullptr);
  ASSERT_TRUE(text);
  auto table = text->LoadAsset<engine::TextResource>("string_zh_CN.txt", engine::AssetType::TextResource);
  ASSERT_TRUE(table);
  // A key is searched with its bracket and both quotes, as in ["ok", so a longer key that merely
  // starts with "ok" does not count.
  for (const char* key : {"download_fail", "leave_game", "retry", "download_res", "confirm", "manifest_not_match", "ok",
                          "first_download_tip", "FetchManifest", "ManifestSuccess", "ManifestFail", "login_game",
                          "downloading", "ask_leave_game", "yes", "no", "connect_not_reachable", "gameTips_4"})
    EXPECT_NE(table->text().find(std::string("[\"") + key + "\""), std::string::npos) << key;
  text->Unload(false);
}

// Puts one mistake at a time into a small valid content folder and checks that the build answers
// with a single line that names the file and the trouble.
TEST(BundletoolTest, ContentMistakesAreOneLineNamingFileKeyAndFix) {
  struct Case {
    const char* what;
    const char* file;         // relative to the content folder
    // A std::string because the precompiled script contains a zero byte; its length is given as 5,
    // where a plain C string would end early.
    std::string text;
    std::vector<const char*> said;  // all of these appear in the one line
  };
  const std::vector<Case> cases = {
      {"priority as a word", "bundles/a.json", R"({"priority":"high","assets":["x.txt"]})",
       {"bundles/a.json", "\"priority\"", "whole number", "\"high\""}},
      {"negative priority", "bundles/a.json", R"({"priority":-1,"assets":["x.txt"]})", {"bundles/a.json", "\"priority\""}},
      {"misspelt key", "bundles/a.json", R"({"asset":["x.txt"]})", {"bundles/a.json", "unknown key \"asset\"", "assets"}},
      {"assets not a list", "bundles/a.json", R"({"assets":"x.txt"})", {"bundles/a.json", "\"assets\"", "list"}},
      {"package not a switch", "bundles/a.json", R"({"assets":["x.txt"],"package":"yes"})",
       {"bundles/a.json", "\"package\"", "true or false"}},
      {"script syntax error", "hotres/x.lua", "local a = \n\nfunction (", {"hotres/x.lua:3:", "refused"}},
      {"precompiled script", "hotres/x.lua", std::string("\x1bLJ\x02\x00", 5), {"hotres/x.lua"}},
      {"misspelt content key", "content.json", R"({"bse":"../v1"})", {"content.json", "unknown key \"bse\"", "base"}},
      {"version as a number", "content.json", R"({"version":3})", {"content.json", "\"version\"", "text in quotes"}},
      {"base without content", "content.json", R"({"base":"nowhere"})", {"content.json", "\"base\" names", "nowhere"}},
      {"broken JSON", "bundles/a.json", "{\"assets\":\n[\"x.txt\"\n\"y\"]}", {"bundles/a.json:3:", "not valid JSON"}},
      {"unended JSON", "bundles/a.json", "{\"assets\":[\"x.txt\"]", {"bundles/a.json:1:", "ends too early"}},
      {"asset entry naming nothing", "bundles/a.json", R"({"assets":["nothere/"]})", {"bundle a", "\"nothere/\"", "hotres/"}},
      {"upper-case bundle name", "bundles/Mine.json", R"({"assets":["x.txt"]})", {"bundles/Mine.json", "lower-case"}},
  };
  for (const Case& c : cases) {
    // A fresh folder per case, so neither the previous mistake nor its output carries over.
    auto root = tempDir("mistake");
    writeFile(root / "content.json", "{}");
    writeFile(root / "hotres/x.txt", "x");
    writeFile(root / "hotres/x.lua", "return 1");
    writeFile(root / "bundles/a.json", R"({"assets":["x.txt"]})");
    // Puts x.lua into a bundle, so that the build has a reason to read the script.
    writeFile(root / "bundles/luamain.json", R"({"assets":["x.lua"]})");
    // Written last, over the good file of the same name or beside the good ones, which leaves this
    // as the one thing wrong.
    writeFile(root / c.file, c.text);
    auto r = tool({"build", root.string(), (root / "out").string()});
    EXPECT_EQ(r.code, 1) << c.what;
    // Exactly one line end means one message, with no follow-up errors after the first.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
    for (const char* part : c.said) EXPECT_NE(r.err.find(part), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST(BundletoolTest, ABadPreviousBuildOrOptionIsRefusedBeforeOutIsTouched) {
  auto root = tempDir("previous");
  writeFile(root / "content.json", "{}");
  writeFile(root / "hotres/x.txt", "x");
  writeFile(root / "bundles/a.json", R"({"assets":["x.txt"]})");
  const std::string out = (root / "out").string();
  // A good build comes first, so there is an output that a refused build could damage.
  ASSERT_EQ(tool({"build", root.string(), out}).code, 0);
  const std::string manifest = readFile(root / "out/manifest");
  auto r = tool({"build", root.string(), out, "--previous", (root / "nowhere").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--previous " + (root / "nowhere").string() + " holds no manifest"), std::string::npos) << r.err;
  // Nothing on standard output means the refusal came before any progress was reported.
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_EQ(readFile(root / "out/manifest"), manifest);
  EXPECT_TRUE(std::filesystem::exists(root / "out/bundles/a"));
  auto unknown = tool({"build", root.string(), out, "--prevous"});
  // A misspelt option is a mistake in the command line and gives code 2; a folder without a
  // manifest is bad input and gives 1.
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("unknown build option --prevous"), std::string::npos) << unknown.err;
}

// Gives the inspecting commands files of another kind. The message has to tell the user what is
// wrong with the file or what to do next.
TEST(BundletoolTest, InspectingTheWrongKindOfFileSaysWhatItIs) {
  auto dir = tempDir("inspect");
  writeFile(dir / "notes.txt", "just some words\nand more words\n");
  writeFile(dir / "bundle/a.txt", "hello");
  ASSERT_EQ(tool({"pack", (dir / "bundle").string(), (dir / "a.bundle").string()}).code, 0);
  ASSERT_EQ(tool({"compress", (dir / "a.bundle").string(), (dir / "a.packed").string()}).code, 0);
  ASSERT_EQ(tool({"compress", (dir / "notes.txt").string(), (dir / "notes.packed").string()}).code, 0);

  auto text = tool({"manifest", (dir / "notes.txt").string()});
  EXPECT_EQ(text.code, 1);
  EXPECT_NE(text.err.find("no bundle records"), std::string::npos) << text.err;
  for (const char* packed : {"a.packed", "notes.packed"}) {
    // Each packed file goes to the command meant for its unpacked kind: the bundle to list, the
    // text to manifest. Both must suggest unpacking instead of complaining about the contents.
    auto r = tool({std::string(packed) == "a.packed" ? "list" : "manifest", (dir / packed).string()});
    EXPECT_EQ(r.code, 1) << packed;
    EXPECT_NE(r.err.find("unpack it first: bundletool unpack"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  writeFile(dir / "bad.patch", "not a patch at all, not at all");
  auto patch = tool({"patch", (dir / "notes.txt").string(), (dir / "bad.patch").string(), (dir / "out").string()});
  EXPECT_EQ(patch.code, 1);
  // patch reads two files, so the message must name the one at fault.
  EXPECT_NE(patch.err.find((dir / "bad.patch").string()), std::string::npos) << patch.err;
}

TEST(BundletoolTest, HelpGoesToStandardOutputAndMistakesAreOneLine) {
  auto help = tool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("build CONTENT OUT"), std::string::npos);
  EXPECT_TRUE(help.err.empty());
  // No command, an unknown command, and a command without its file. The first element spells out
  // its type because the bare braces after it give the compiler nothing to deduce one from.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"frobnicate"}, {"list"}}) {
    auto r = tool(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The single line also points to the help, as the full usage text is not printed for a
    // mistake.
    EXPECT_NE(r.err.find("bundletool --help"), std::string::npos) << r.err;
  }
}
