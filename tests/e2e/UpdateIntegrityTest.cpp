// A hot update killed at any instant loses nothing: the client is killed with SIGKILL at many
// points of an update from version 1 to version 2 (a stalled response holds it at each point),
// started again to the end, and must then hold every bundle byte for byte as built, recorded at
// its listed version, with nothing unfinished left behind. Also: bundles that arrive damaged,
// a rollback, names that are the client's own files, and a damaged start-up bundle on disk.
#include <signal.h>

#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "E2eConfig.h"
#include "E2eTest.h"
#include "SmallDisk.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bundles the current manifest records, with their hashes.
std::map<std::string, std::string> Recorded(const std::string& data) {
  std::map<std::string, std::string> recorded;
  std::ifstream manifest(data + "/manifest_");
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.starts_with("I:") || line.empty()) continue;
    recorded[line.substr(0, line.find('='))] = line.substr(line.rfind('=') + 1);
  }
  return recorded;
}

class UpdateIntegrity : public E2eTest {
 protected:
  // A client run that is killed as soon as its log shows `trigger`; true when it was.
  // Starts a client whose log goes to logs/NAME.log; false when it cannot be started.
  // One-second frames: while a stalled response is the only work out, each frame waits a quiet
  // period of real time, and the stalled file's time-outs take minutes of game time.
  bool Launch(ChildProcess& client, const DevServerProcess& server, const std::string& name) {
    SpawnOptions spawn;
    spawn.args = {"--data", data, "--package", e2e::ContentRoot() + "/v1/package", "--resources",
                  e2e::ContentRoot() + "/v1/resources", "--log", "info", "--log-file", logs + "/" + name + ".log",
                  "--sso", server.ssoUrl(), "--answer", "1", "--until", "idle", "--virtual-dt", "1"};
    spawn.stdoutPath = spawn.stderrPath = logs + "/" + name + ".out";
    std::string error;
    if (client.Start(e2e::ClientProgram(), spawn, &error)) return true;
    ADD_FAILURE() << error;
    return false;
  }

  // Waits until the client's log shows `text`; false when it ended or a minute passed first.
  bool WaitForLog(ChildProcess& client, const std::string& name, const std::string& text) {
    const std::string logPath = logs + "/" + name + ".log";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ReadText(logPath).find(text) != std::string::npos) return true;
      if (client.Poll()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // A client run that is killed as soon as its log shows `trigger`; true when it was.
  bool RunUntilKilled(const DevServerProcess& server, const std::string& trigger, const std::string& name) {
    ChildProcess client;
    if (!Launch(client, server, name)) return false;
    const bool reached = WaitForLog(client, name, trigger);
    if (reached) ::kill(client.pid(), SIGKILL);
    client.Wait(std::chrono::seconds(10));
    return reached;
  }

  void InstallVersion(int version, const std::vector<std::string>& args = {}) {
    auto server = Serve(version, args, "devserver-install");
    ClientOutcome out = StartToTheEnd(*server, "client-install");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    ExpectIntact(version);
  }

  ClientOutcome StartToTheEnd(const DevServerProcess& server, const std::string& name) {
    ClientRun run;
    run.ssoUrls = {server.ssoUrl()};
    run.answers = "1";
    return Run(run, name);
  }

  // Whatever a stopped update left: every recorded bundle is stored exactly at the version its
  // record names (bundles stored without a record count as missing).
  void ExpectConsistent() {
    for (const auto& [name, hash] : Recorded(data)) {
      bool found = false;
      for (int version : {1, 2}) {
        const ListedBundle* listed = sample.Find(version, name);
        if (!listed || listed->hash != hash) continue;
        found = true;
        EXPECT_TRUE(SameBytes(Stored(name), sample.BuiltBundle(version, name))) << name << " is not its recorded version";
      }
      EXPECT_TRUE(found) << name << " is recorded at an unknown version " << hash;
    }
  }

  // Every bundle fetched at start-up is stored as built and recorded at its listed hash; nothing
  // else is recorded, and nothing unfinished lies anywhere in the data folder.
  void ExpectIntact(int version) {
    const auto recorded = Recorded(data);
    std::set<std::string> allowed = {"manifest_", "prefs.json", "dvid.bin", "uvid.bin", "tmp", "playericons"};
    for (const auto& bundle : sample.List(version)) {
      if (bundle.priority >= 100) {
        EXPECT_FALSE(recorded.count(bundle.name)) << bundle.name;
        continue;
      }
      allowed.insert(bundle.name);
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(version, bundle.name))) << bundle.name;
      const auto at = recorded.find(bundle.name);
      EXPECT_TRUE(at != recorded.end() && at->second == bundle.hash) << bundle.name << " is not recorded at its version";
    }
    for (const auto& [name, hash] : recorded) {
      const ListedBundle* listed = sample.Find(version, name);
      EXPECT_TRUE(listed && listed->priority < 100) << name << " is recorded but not listed";
    }
    // A bundle of another version may stay unrecorded (a rollback keeps its file); no unfinished
    // file may stay.
    for (int other : {1, 2})
      for (const auto& bundle : sample.List(other)) allowed.insert(bundle.name);
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      const std::string relative = fs::relative(entry.path(), data).string();
      if (entry.is_directory() || relative == "tmp/client.lock") continue;
      const std::string top = relative.substr(0, relative.find('/'));
      EXPECT_TRUE(allowed.count(top) && !relative.starts_with("tmp/")) << "left over: " << relative;
    }
  }
};

struct KillPoint {
  const char* name;
  std::vector<std::string> stall;  // devserver options that hold the update at the point
  std::string trigger;             // the log line after which the client is killed
};

struct CrashCase {
  KillPoint point;
  int checkBundle;
};

class CrashConsistency : public UpdateIntegrity, public ::testing::WithParamInterface<CrashCase> {};

}  // namespace

TEST_P(CrashConsistency, KilledDuringAnUpdateTheNextStartEndsWithEveryBundleIntact) {
  const CrashCase& c = GetParam();
  const std::string check = std::to_string(c.checkBundle);
  {
    auto first = Serve(1, {"--c-bundle", check}, "devserver-v1");
    ClientOutcome out = StartToTheEnd(*first, "client-v1");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    ExpectIntact(1);
  }
  {
    std::vector<std::string> args = c.point.stall;
    args.insert(args.end(), {"--c-bundle", check});
    auto stalled = Serve(2, args, "devserver-stalled");
    ASSERT_TRUE(RunUntilKilled(*stalled, c.point.trigger, "client-killed"))
        << "the update never reached \"" << c.point.trigger << "\"";
  }
  ExpectConsistent();
  auto server = Serve(2, {"--c-bundle", check});
  ClientOutcome out = StartToTheEnd(*server, "client-again");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has("Game awake (content version 2)")) << out.Tail();
  ExpectIntact(2);
}

namespace {

// Points after each kind of step, for required and background bundles, before and after
// "manifest2" has arrived. A stalled file holds the update there (its response stops halfway).
const KillPoint kPoints[] = {
    {"PatchStartedBeforeManifest2", {"--stall", "manifest2"}, "Start patch:"},
    {"RequiredPatchedBeforeManifest2", {"--stall", "manifest2"}, "Patched:"},
    {"RequiredFinishedBeforeManifest2", {"--stall", "manifest2"}, "Finished: luamain"},
    {"Manifest2Arrived", {"--stall", "bg_music"}, "Download required bundle: manifest2"},
    {"RequiredDownloadedAfterManifest2", {"--stall", "bg_music"}, "Download required bundle: luamain"},
    {"GameStartedBackgroundPatched", {"--stall", "bg_music"}, "Patched:bg_scenes"},
    {"BackgroundDownloading", {"--stall", "bg_music"}, "Game awake"},
    {"BackgroundFinished", {"--stall", "bg_extra"}, "Download bundle: bg_scenes"},
    {"WhileALargeDownloadStalls", {"--stall", "luamain"}, "Finished: manifest2"},
    {"BackgroundRecorded", {"--stall", "bg_music"}, "Download bundle: bg_extra"},
};

std::vector<CrashCase> Cases() {
  std::vector<CrashCase> cases;
  for (int check : {1, 0})
    for (const auto& point : kPoints) cases.push_back({point, check});
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Points, CrashConsistency, ::testing::ValuesIn(Cases()), [](const auto& info) {
  return std::string(info.param.point.name) + "_CBundle" + std::to_string(info.param.checkBundle);
});

// --- damage that arrives, and damage found on disk ------------------------------------------------

TEST_F(UpdateIntegrity, AFailedPatchAndADamagedDownloadLeaveTheOldVersionForARollback) {
  InstallVersion(1);
  const std::string oldHash = sample.Find(1, "bg_scenes")->hash;
  {
    // The patch of bg_scenes fails and every whole download of it arrives damaged.
    auto server = Serve(2, {"--fail-first", "1000:" + oldHash, "--corrupt", "bg_scenes"}, "devserver-damaged");
    ClientRun run;
    run.ssoUrls = {server->ssoUrl()};
    run.answers = "1";
    run.until = "game";
    run.extraArgs = {"--linger", "60"};
    ClientOutcome out = Run(run, "client-damaged");
    EXPECT_TRUE(out.Has("DownLoad Error: bg_scenes")) << out.Tail();
  }
  EXPECT_TRUE(SameBytes(Stored("bg_scenes"), sample.BuiltBundle(1, "bg_scenes")));
  EXPECT_EQ(Recorded(data)["bg_scenes"], oldHash);
  // The servers roll back to version 1: what is stored is that version, and nothing is fetched.
  auto server = Serve(1, {}, "devserver-rollback");
  ClientOutcome out = StartToTheEnd(*server, "client-rollback");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(server->RequestsTo("/cdn/android/bg_scenes").empty());
  ExpectIntact(1);
}

TEST_F(UpdateIntegrity, AfterAManifestMismatchTheNextStartStoresEverythingAtItsVersion) {
  InstallVersion(1);
  {
    auto server = Serve(2, {"--bad-manifest2"}, "devserver-mismatch");
    ClientOutcome out = StartToTheEnd(*server, "client-mismatch");
    ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
    EXPECT_EQ(out.prompts[0].text, T("manifest_not_match"));
    EXPECT_FALSE(out.GameStarted()) << "the game started on bundles no manifest describes";
  }
  auto server = Serve(2);
  ClientOutcome out = StartToTheEnd(*server, "client-again");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ExpectIntact(2);
}

struct Damage {
  const char* name;
  const char* bundle;
  enum { Truncate, OtherBundle, FlipByte } kind;
};

class DamagedOnDisk : public UpdateIntegrity, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedOnDisk, IsRepairedInTheSameStart) {
  const Damage& d = GetParam();
  InstallVersion(2);
  const std::string path = Stored(d.bundle);
  std::string bytes = ReadText(path);
  switch (d.kind) {
    case Damage::Truncate: bytes.resize(bytes.size() / 2); break;
    case Damage::OtherBundle: bytes = ReadText(Stored("emoji")); break;
    case Damage::FlipByte: bytes[bytes.size() / 2] ^= 0x5A; break;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  auto server = Serve(2);
  ClientOutcome out = StartToTheEnd(*server, "client-damaged");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has(std::string("Stored bundle ") + d.bundle + " is unusable")) << out.Tail();
  EXPECT_TRUE(out.Has("Game awake (content version 2)")) << out.Tail();
  ExpectIntact(2);
}

INSTANTIATE_TEST_SUITE_P(Bundles, DamagedOnDisk,
                         ::testing::Values(Damage{"TruncatedLogin", "login", Damage::Truncate},
                                           Damage{"LoginHoldingAnotherBundle", "login", Damage::OtherBundle},
                                           Damage{"TextDamagedInPlace", "text", Damage::FlipByte},
                                           Damage{"ScriptsDamagedInPlace", "luamain", Damage::FlipByte},
                                           Damage{"TruncatedBackgroundBundle", "bg_music", Damage::Truncate}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- one client per data folder --------------------------------------------------------------------

TEST_F(UpdateIntegrity, ASecondClientOnTheSameDataFolderSaysSoAndExits) {
  auto server = Serve(2, {"--stall", "manifest2"});
  ChildProcess first;
  ASSERT_TRUE(Launch(first, *server, "client-first"));
  ASSERT_TRUE(WaitForLog(first, "client-first", "Start download new bundles"));
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  ClientOutcome second = Run(run, "client-second");
  EXPECT_EQ(second.exitCode, 4) << second.Tail();
  EXPECT_TRUE(second.Has("is in use by another client")) << second.Tail();
  ::kill(first.pid(), SIGKILL);
  first.Wait(std::chrono::seconds(10));
}

// --- what comes from outside is bounded ----------------------------------------------------------

TEST_F(UpdateIntegrity, AHugeServerListIsRefusedWithItsReason) {
  InstallVersion(1);
  auto server = Serve(2, {"--pad", "serverlist:24"});
  ClientOutcome out = StartToTheEnd(*server, "client-huge-list");
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_FALSE(out.prompts.empty()) << out.Tail();
  for (const auto& prompt : out.prompts) EXPECT_EQ(prompt.text, T("ManifestFail"));
  EXPECT_TRUE(out.Has("Cannot unpack the server bundle list: too large")) << out.Tail();
  ExpectIntact(1);
}

TEST_F(UpdateIntegrity, AHugeNewManifestIsRefusedAndTheRequiredSetPrompts) {
  InstallVersion(1);
  auto server = Serve(2, {"--pad", "manifest2:24"});
  ClientOutcome out = StartToTheEnd(*server, "client-huge-manifest2");
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_FALSE(out.prompts.empty()) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T("download_fail") + "\nmanifest2");
  EXPECT_TRUE(out.Has("too large")) << out.Tail();
  EXPECT_FALSE(out.GameStarted());
  ExpectConsistent();
  auto normal = Serve(2, {}, "devserver-normal");
  ClientOutcome again = StartToTheEnd(*normal, "client-again");
  ASSERT_EQ(again.exitCode, 0) << again.Tail();
  ExpectIntact(2);
}

// --- a full and a read-only disk (a small tmpfs as the data folder) --------------------------------

class SmallDiskUpdate : public UpdateIntegrity {
 protected:
  void SetUp() override {
    UpdateIntegrity::SetUp();
    if (!disk.Mount(data)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  }
  void TearDown() override {
    disk.Unmount();
    UpdateIntegrity::TearDown();
  }
  // Fills the disk to its last byte.
  void Fill() {
    std::ofstream filler(data + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
    filler.close();
    std::ofstream tail(data + "/filler2", std::ios::binary);
    while (tail.put('f')) {
    }
  }
  void Remount(const char* mode) { disk.Remount(mode); }
  SmallDisk disk;
};

struct DiskFault {
  const char* name;
  bool full;           // filled to its last byte, else remounted read-only
  const char* reason;  // what the log must say
};

class BrokenDisk : public SmallDiskUpdate, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(BrokenDisk, StopsTheUpdateWithItsReasonAndLosesNothing) {
  const DiskFault& f = GetParam();
  InstallVersion(1);
  if (f.full) Fill();
  else Remount("ro");
  {
    auto server = Serve(2, {}, "devserver-broken");
    ClientOutcome out = StartToTheEnd(*server, "client-broken");
    ASSERT_TRUE(out.exitCode.has_value()) << out.Tail();
    EXPECT_FALSE(out.prompts.empty()) << "the client stopped without a word\n" << out.Tail();
    EXPECT_TRUE(out.Has(f.reason)) << out.Tail();
    EXPECT_FALSE(out.Has("Cannot read the server bundle list")) << out.Tail();
  }
  if (f.full) {
    fs::remove(data + "/filler");
    fs::remove(data + "/filler2");
  } else {
    Remount("rw");
  }
  ExpectIntact(1);
  auto server = Serve(2);
  ClientOutcome out = StartToTheEnd(*server, "client-mended");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ExpectIntact(2);
}

INSTANTIATE_TEST_SUITE_P(Disks, BrokenDisk,
                         ::testing::Values(DiskFault{"Full", true, "disk full"},
                                           DiskFault{"ReadOnly", false, "read-only disk"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- names that are the client's own files, or that its temporaries once used ---------------------

TEST_F(UpdateIntegrity, ReservedNamesAreRefusedAndLookalikeNamesAreOrdinaryBundles) {
  // Version 2 with more bundles: four named like the client's own files, two named like the
  // temporaries of "bg_music" and "text", each holding another bundle's bytes and record.
  const fs::path build = fs::path(root) / "v2-names";
  fs::copy(sample.Folder(2), build, fs::copy_options::recursive);
  std::string list = ReadText((build / "serverlist").string());
  std::string manifest = ReadText((build / "manifest").string());
  const auto lineOf = [&](const std::string& text, const std::string& name, char end) {
    const size_t at = text.starts_with(name + (end == '=' ? "," : "=")) ? 0 : text.find(end + name + (end == '=' ? "," : "="));
    const size_t from = at == 0 ? 0 : at + 1;
    return text.substr(from, text.find(end, from + name.size() + 1) - from);
  };
  const std::map<std::string, std::string> added = {{"manifest_", "bg_extra"}, {"temp", "bg_extra"},
                                                    {"tmp", "bg_extra"},       {"playericons", "bg_extra"},
                                                    {"bg_music_raw", "bg_extra"}, {"text_v2", "bg_scenes"}};
  std::string listAdded, manifestAdded;
  for (const auto& [name, from] : added) {
    fs::copy_file(build / "cdn/android" / from, build / "cdn/android" / name);
    listAdded += name + lineOf(list, from, '=').substr(from.size()) + "=";
    manifestAdded += name + lineOf(manifest, from, '\n').substr(from.size()) + "\n";
  }
  const size_t patches = list.find("P:");
  list.insert(patches == std::string::npos ? list.size() : patches, listAdded);
  manifest.insert(0, manifestAdded);
  std::ofstream(build / "serverlist", std::ios::binary | std::ios::trunc) << list;
  std::ofstream(build / "manifest", std::ios::binary | std::ios::trunc) << manifest;
  const std::string bundletool = (fs::path(e2e::ClientProgram()).parent_path() / "bundletool").string();
  const std::string pack = "'" + bundletool + "' compress '" + (build / "manifest").string() + "' '" +
                           (build / "cdn/android/manifest2").string() + "'";
  ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

  InstallVersion(1);
  auto server = std::make_unique<DevServerProcess>(build.string(), std::vector<std::string>{}, logs, "devserver-names");
  ASSERT_TRUE(server->ok()) << server->error();
  ClientOutcome out = StartToTheEnd(*server, "client-names");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has("Game awake (content version 2)")) << out.Tail();
  for (const char* reserved : {"manifest_", "temp", "tmp", "playericons"}) {
    EXPECT_TRUE(out.Has(std::string("reserved for the client's own files: ") + reserved)) << reserved;
    EXPECT_TRUE(server->RequestsTo(std::string("/cdn/android/") + reserved).empty()) << reserved;
  }
  EXPECT_FALSE(fs::exists(Stored("temp")));
  EXPECT_FALSE(fs::is_regular_file(Stored("tmp")));
  // The lookalikes are stored beside the bundles they look like, and both are intact.
  EXPECT_TRUE(SameBytes(Stored("bg_music_raw"), sample.BuiltBundle(2, "bg_extra")));
  EXPECT_TRUE(SameBytes(Stored("text_v2"), sample.BuiltBundle(2, "bg_scenes")));
  const auto recorded = Recorded(data);
  EXPECT_TRUE(recorded.count("bg_music_raw") && recorded.count("text_v2"));
  EXPECT_FALSE(recorded.count("temp") || recorded.count("manifest_") || recorded.count("tmp"));
  for (const char* name : {"bg_music", "text"})
    EXPECT_TRUE(SameBytes(Stored(name), sample.BuiltBundle(2, name))) << name;
}

TEST_F(UpdateIntegrity, ALoginBundleUnusableEverywhereStopsTheBootWithAMessage) {
  const std::string package = PartialPackage(LoginBundles());
  const std::string login = package + "/login";
  const std::string bytes = ReadText(login);
  std::ofstream(login, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  run.package = package;
  ClientOutcome out = Run(run);
  ASSERT_TRUE(out.exitCode.has_value()) << out.Tail();
  EXPECT_NE(out.exitCode, 0) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, "游戏资源无法加载，请检查存储空间后重新启动");
  EXPECT_TRUE(out.Has("The login bundle cannot be opened")) << out.Tail();
}
