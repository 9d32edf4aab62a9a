// Signed content: a build signed by `bundletool build --sign` starts a client that holds the
// public key; a list or "manifest2" that was changed after signing, or that carries no
// signature, is refused with a prompt and nothing it names is fetched. A client without a key
// reads the signed build as it reads any other.
#include <fstream>
#include <sstream>

#include "E2eConfig.h"
#include "E2eTest.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SignedContent : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    key = (root / "key").string();
    signedBuild = (root / "v2-signed").string();
    ASSERT_TRUE(Bundletool({"keygen", key}, "keygen"));
    ASSERT_TRUE(Bundletool({"build", e2e::ContentSource() + "/v2", signedBuild, "--previous", sample.Folder(1), "--sign", key},
                           "build"));
    publicKey = ReadText(key + ".pub");
    while (!publicKey.empty() && publicKey.back() == '\n') publicKey.pop_back();
  }

  // Runs bundletool; true when it exits with 0 (its output is in logs/NAME.out).
  bool Bundletool(const std::vector<std::string>& args, const std::string& name) {
    ChildProcess tool;
    SpawnOptions spawn;
    spawn.args = args;
    spawn.stdoutPath = spawn.stderrPath = logs + "/bundletool-" + name + ".out";
    std::string error;
    if (!tool.Start(BUNDLETOOL_PROGRAM, spawn, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    const auto status = tool.Wait(std::chrono::seconds(120));
    EXPECT_EQ(status, 0) << ReadText(spawn.stdoutPath);
    return status == 0;
  }

  // A copy of the signed build whose file `rel` is changed by `change` (packed files are
  // unpacked first and packed again).
  std::string ChangedCopy(const std::string& rel, const std::function<std::string(std::string)>& change) {
    const fs::path copy = root / "v2-changed";
    fs::copy(signedBuild, copy, fs::copy_options::recursive);
    const fs::path file = copy / rel;
    if (rel.starts_with("cdn/")) {
      const std::string unpacked = (root / "unpacked").string();
      EXPECT_TRUE(Bundletool({"unpack", file.string(), unpacked}, "unpack"));
      WriteText(unpacked, change(ReadText(unpacked)));
      fs::remove(file);
      EXPECT_TRUE(Bundletool({"compress", unpacked, file.string()}, "compress"));
    } else {
      WriteText(file, change(ReadText(file)));
    }
    return copy.string();
  }

  std::unique_ptr<DevServerProcess> ServeBuild(const std::string& folder, const std::vector<std::string>& args = {}) {
    auto server = std::make_unique<DevServerProcess>(folder, args, logs);
    EXPECT_TRUE(server->ok()) << server->error();
    return server;
  }

  ClientOutcome RunWithKey(DevServerProcess& server, bool withKey = true) {
    ClientRun run;
    run.ssoUrls = {server.ssoUrl()};
    run.answers = "1";
    if (withKey) run.extraArgs = {"--set", "update.public_key=" + publicKey, "--log", "info"};
    else run.extraArgs = {"--log", "info"};
    return Run(run);
  }

  // What the client asked of the content servers (stops the server).
  static std::vector<std::string> Fetched(DevServerProcess& server) {
    std::vector<std::string> targets;
    for (const auto& r : server.RequestsTo("/cdn")) targets.push_back(r.target);
    return targets;
  }

  // The prompt of a refused list or manifest, answered with its one button; the game never starts.
  void ExpectRefused(const ClientOutcome& out, const std::string& what, const std::string& reason) {
    ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();  // its one button leaves the game
    ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
    EXPECT_EQ(out.prompts[0].text, T("manifest_not_signed"));
    EXPECT_EQ(out.prompts[0].buttons, std::vector<std::string>{T("ok")});
    EXPECT_TRUE(out.Has("Refused the " + what + ": " + reason)) << out.Tail();
    EXPECT_FALSE(out.GameStarted());
    EXPECT_FALSE(fs::exists(Stored("luamain")));
  }

  std::string key, signedBuild, publicKey;
};

}  // namespace

TEST_F(SignedContent, ASignedBuildStartsAClientWithTheKeyAndOneWithout) {
  auto server = ServeBuild(signedBuild);
  for (const bool withKey : {true, false}) {
    SCOPED_TRACE(withKey ? "with the key" : "without a key");
    data = (root / (withKey ? "data-key" : "data-nokey")).string();
    fs::create_directories(data);
    ClientOutcome out = RunWithKey(*server, withKey);
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    EXPECT_TRUE(out.GameStarted()) << out.Tail();
    EXPECT_TRUE(out.prompts.empty()) << out.prompts.front().text;
    for (const auto& bundle : sample.List(2)) {
      if (bundle.priority < 100) {
        EXPECT_TRUE(SameBytes(Stored(bundle.name), signedBuild + "/bundles/" + bundle.name)) << bundle.name;
      }
    }
  }
}

TEST_F(SignedContent, ATamperedListIsRefusedAndNothingIsFetched) {
  // The list names another version of "luamain"; its signature stays as it was.
  const std::string hash = sample.Find(2, "luamain")->hash;
  const std::string changed = ChangedCopy("serverlist", [&](std::string text) {
    text.replace(text.find(hash), hash.size(), std::string(32, 'A'));
    return text;
  });
  auto server = ServeBuild(changed);
  ClientOutcome out = RunWithKey(*server);
  ExpectRefused(out, "server bundle list", "its signature does not verify with the configured key");
  EXPECT_EQ(Fetched(*server), std::vector<std::string>{});
}

TEST_F(SignedContent, ATamperedManifest2IsRefusedAndNothingItNamesIsFetched) {
  // The devserver changes one record's hash inside "manifest2" and keeps the signature line.
  auto server = ServeBuild(signedBuild, {"--bad-manifest2"});
  ClientOutcome out = RunWithKey(*server);
  ExpectRefused(out, "manifest2", "its signature does not verify with the configured key");
  EXPECT_EQ(Fetched(*server), std::vector<std::string>{"/cdn/android/manifest2"});
}

TEST_F(SignedContent, AMissingSignatureIsRefusedWhenAKeyIsSet) {
  {
    SCOPED_TRACE("an unsigned build");
    auto server = ServeBuild(sample.Folder(2));
    ClientOutcome out = RunWithKey(*server);
    ExpectRefused(out, "server bundle list", "it carries no signature");
    EXPECT_EQ(Fetched(*server), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("a signed list with a manifest2 whose signature line was cut off");
    const std::string changed = ChangedCopy("cdn/android/manifest2", [](std::string text) {
      text.erase(text.rfind("S:"));
      return text;
    });
    auto server = ServeBuild(changed);
    ClientOutcome out = RunWithKey(*server);
    ExpectRefused(out, "manifest2", "it carries no signature");
    EXPECT_EQ(Fetched(*server), std::vector<std::string>{"/cdn/android/manifest2"});
  }
}

TEST_F(SignedContent, AKeyThatDoesNotReadStopsTheClientAtStart) {
  ClientRun run;
  run.ssoUrls = {"http://127.0.0.1:9/sso"};
  run.extraArgs = {"--set", "update.public_key=not-a-key"};
  ClientOutcome out = Run(run);
  EXPECT_EQ(out.exitCode, 2) << out.Tail();
  EXPECT_TRUE(out.Has("update.public_key is not the Base64 of a 32-byte Ed25519 public key")) << out.Tail();
}
