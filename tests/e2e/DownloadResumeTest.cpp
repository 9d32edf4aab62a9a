// A bundle download that is cut off, or killed with the client, goes on from where it stopped,
// and never joins bytes of two versions of the server's file; the end of a successful update
// removes stray bundles and what interrupted runs left, and nothing the manifests name.
#include <signal.h>

#include <fstream>
#include <thread>

#include "E2eConfig.h"
#include "E2eTest.h"

namespace {

namespace fs = std::filesystem;

// Downloaded whole at a fresh install with the login bundles' package (a script bundle: its
// digest is always checked).
constexpr const char* kBundle = "luamain";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint64_t SizeOf(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

class DownloadResume : public E2eTest {
 protected:
  ClientRun Fresh(const DevServerProcess& server, std::vector<std::string> extra = {}) {
    ClientRun run;
    run.ssoUrls = {server.ssoUrl()};
    run.answers = "1";
    if (package_.empty()) package_ = PartialPackage(LoginBundles());
    run.package = package_;
    run.extraArgs = std::move(extra);
    return run;
  }

  std::string package_;

  std::string Packed(int version) const { return sample.Folder(version) + "/cdn/android/" + kBundle; }
  std::string PartPath() const { return data + "/tmp/resume/" + kBundle + ".part"; }
  std::string RecordPath() const { return data + "/tmp/resume/" + kBundle + ".rec"; }

  // Starts a fresh install against `server`, whose answer for the bundle stalls halfway, and kills
  // the client with SIGKILL once that half is on disk with its record; true when it was.
  bool KillHalfway(const DevServerProcess& server) {
    ChildProcess client;
    ClientRun run = Fresh(server);
    run.virtualDt = 1;  // the stalled answer's time-outs pass in few frames of real time
    std::string error;
    if (!StartClient(run, data, logs, "client-killed", client, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    const uint64_t half = SizeOf(Packed(1)) / 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline && !client.Poll()) {
      reached = SizeOf(PartPath()) == half && ReadText(RecordPath()).find("total ") != std::string::npos;
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (reached) ::kill(client.pid(), SIGKILL);
    client.Wait(std::chrono::seconds(10));
    EXPECT_TRUE(reached) << "the client never held half of " << kBundle << " on disk";
    return reached;
  }

  // Every bundle a fresh install fetches is stored as built and recorded at its listed version,
  // and nothing unfinished is left below tmp/.
  void ExpectInstalled(int version) {
    const std::string manifest = ReadText(Stored("manifest_"));
    for (const auto& bundle : sample.List(version)) {
      if (bundle.priority >= 100) continue;
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(version, bundle.name))) << bundle.name;
      EXPECT_NE(manifest.find(bundle.name + "="), std::string::npos) << bundle.name;
      EXPECT_NE(manifest.find(bundle.hash), std::string::npos) << bundle.name << " is not recorded at its version";
    }
    for (const auto& entry : fs::recursive_directory_iterator(data + "/tmp")) {
      if (!entry.is_directory()) {
        EXPECT_EQ(entry.path().filename(), "client.lock") << "left over: " << entry.path();
      }
    }
  }

  // The requests the server served for the bundle (it is stopped).
  std::vector<ServedRequest> BundleRequests(DevServerProcess& server) {
    return server.RequestsTo(std::string("/cdn/android/") + kBundle);
  }

  // A copy of version 1 in which the bundle's packed file holds other bytes of the same bundle
  // (packed again with other settings): the list, and the digest, stay the same.
  std::string RepackedBuild(bool keepTheDate) {
    const fs::path build = root / "v1-repacked";
    fs::copy(sample.Folder(1), build, fs::copy_options::recursive);
    const std::string packed = (build / "cdn/android" / kBundle).string();
    const auto date = fs::last_write_time(Packed(1));
    const std::string command = "xz --format=lzma -1 -c '" + sample.BuiltBundle(1, kBundle) + "' > '" + packed + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_NE(ReadText(packed), ReadText(Packed(1)));
    if (keepTheDate) fs::last_write_time(packed, date);
    return build.string();
  }
};

}  // namespace

TEST_F(DownloadResume, ACutDownloadGoesOnFromWhereItStoppedAtTheNextAttempt) {
  const uint64_t size = SizeOf(Packed(1));
  for (const bool resume : {true, false}) {
    SCOPED_TRACE(resume ? "resume on" : "update.resume=false");
    fs::remove_all(data);
    fs::create_directories(data);
    auto server = Serve(1, {"--cut-after", std::string(kBundle) + ":1500"}, resume ? "devserver-cut" : "devserver-off");
    ClientOutcome out = Run(Fresh(*server, resume ? std::vector<std::string>{} : std::vector<std::string>{"--set", "update.resume=false"}),
                            resume ? "client-cut" : "client-off");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    const auto requests = BundleRequests(*server);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bytes, 1500);
    EXPECT_EQ(requests[0].range, "");
    if (resume) {
      EXPECT_EQ(requests[1].range, "bytes=1500-");
      EXPECT_EQ(requests[1].status, 206);
      EXPECT_EQ(requests[1].bytes, static_cast<long long>(size - 1500));
      EXPECT_TRUE(out.Has(std::string("Resuming ") + kBundle + " from byte 1500")) << out.Tail();
    } else {
      EXPECT_EQ(requests[1].range, "");
      EXPECT_EQ(requests[1].status, 200);
      EXPECT_EQ(requests[1].bytes, static_cast<long long>(size));
    }
    ExpectInstalled(1);
  }
}

TEST_F(DownloadResume, AKilledDownloadGoesOnAtTheNextStart) {
  {
    auto stalled = Serve(1, {"--stall", kBundle}, "devserver-stalled");
    ASSERT_TRUE(KillHalfway(*stalled));
  }
  const uint64_t size = SizeOf(Packed(1));
  const uint64_t half = size / 2;
  auto server = Serve(1);
  ClientOutcome out = Run(Fresh(*server), "client-again");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  const auto requests = BundleRequests(*server);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].range, "bytes=" + std::to_string(half) + "-");
  EXPECT_EQ(requests[0].status, 206);
  EXPECT_EQ(requests[0].bytes, static_cast<long long>(size - half)) << "fewer bytes than the whole file";
  ExpectInstalled(1);
}

// The server's file changes between the kill and the next start. Its new bytes are never joined
// to the old ones: a changed validator brings the whole file; a validator that did not change
// (a date of one-second grain) joins them, the digest refuses the result, and the bundle comes
// whole once more; a new version of the bundle makes the kept bytes stale before anything is asked.
struct Change {
  const char* name;
  int version;                     // served after the kill
  bool repack;                     // version 1 with the bundle packed again
  const char* validators;          // the servers' --validators
  std::vector<int> statuses;       // of the bundle's requests after the kill
  std::vector<bool> ranged;        // which of them carried a Range
  const char* logged;              // what the client says
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class ChangedFile : public DownloadResume, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedFile, NoBytesOfTwoVersionsAreJoined) {
  const Change& c = GetParam();
  {
    auto stalled = Serve(1, {"--stall", kBundle, "--validators", c.validators}, "devserver-stalled");
    ASSERT_TRUE(KillHalfway(*stalled));
  }
  std::unique_ptr<DevServerProcess> server;
  if (c.repack) {
    server = std::make_unique<DevServerProcess>(RepackedBuild(std::string(c.validators) == "date"),
                                                std::vector<std::string>{"--validators", c.validators}, logs);
    ASSERT_TRUE(server->ok()) << server->error();
  } else {
    server = Serve(c.version, {"--validators", c.validators});
  }
  ClientOutcome out = Run(Fresh(*server), "client-after-change");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has(c.logged)) << out.Tail();
  const auto requests = BundleRequests(*server);
  ASSERT_EQ(requests.size(), c.statuses.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].status, c.statuses[i]) << i;
    EXPECT_EQ(!requests[i].range.empty(), c.ranged[i]) << i;
  }
  ExpectInstalled(c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Resume, ChangedFile,
    ::testing::Values(
        Change{"RepackedWithANewTag", 1, true, "both", {200}, {true}, "Resuming luamain from byte"},
        Change{"RepackedInTheSameSecond", 1, true, "date", {206, 200}, {true, false},
               "The resumed download of luamain is not the listed version"},
        Change{"ANewVersion", 2, false, "both", {200}, {false}, "Dropped the partial download of luamain"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadResume, CleanupKeepsEveryNamedFileAndRemovesStraysAndOldTemporaries) {
  {
    auto server = Serve(1, {}, "devserver-install");
    ClientOutcome out = Run(Fresh(*server), "client-install");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
  }
  // What the device holds besides the bundles, and what earlier versions and runs left.
  std::vector<std::string> kept = {"manifest_", "prefs.json", "notes.txt", "extra_skins"};
  for (const char* id : {"dvid.bin", "uvid.bin", "device_uid"})
    if (fs::exists(Stored(id))) kept.push_back(id);
  std::ofstream(Stored("notes.txt")) << "a file of someone else's";
  fs::copy_file(sample.BuiltBundle(1, "extra_skins"), Stored("extra_skins"));  // listed, optional, not recorded
  fs::copy_file(sample.BuiltBundle(1, "bg_music"), Stored("retired_bundle"));  // a bundle no list names any more
  fs::create_directories(data + "/tmp/update/9");
  std::ofstream(data + "/tmp/update/9/bg_music_raw") << std::string(1000, 'r');
  fs::create_directories(data + "/tmp/resume");
  std::ofstream(data + "/tmp/resume/text.part") << std::string(500, 'p');
  std::ofstream(data + "/tmp/resume/text.rec") << "source text\nhash 00000000000000000000000000000000\netag \"x\"\ntotal 900\n";
  std::ofstream(data + "/tmp/resume/orphan.part") << std::string(300, 'p');
  // (The start removes the old run's staging folder; the cleanup the rest.)
  const uint64_t strayBytes = SizeOf(Stored("retired_bundle")) + 500 + SizeOf(data + "/tmp/resume/text.rec") + 300;
  for (const auto& name : kept) ASSERT_TRUE(fs::exists(Stored(name))) << name;

  auto server = Serve(2);
  ClientOutcome out = Run(Fresh(*server), "client-update");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(Stored(name))) << name << " was removed";
  EXPECT_EQ(ReadText(Stored("extra_skins")), ReadText(sample.BuiltBundle(1, "extra_skins")));
  EXPECT_FALSE(fs::exists(Stored("retired_bundle")));
  EXPECT_FALSE(fs::exists(data + "/tmp/update/9"));
  EXPECT_TRUE(fs::is_empty(data + "/tmp/resume"));
  EXPECT_TRUE(out.Has("Removed retired_bundle (" + std::to_string(SizeOf(sample.BuiltBundle(1, "bg_music"))) +
                      " bytes): a bundle no manifest names"))
      << out.Tail();
  EXPECT_TRUE(out.Has("Cleanup after the update removed 4 files and freed " + std::to_string(strayBytes) + " bytes"))
      << out.Tail();
  ExpectInstalled(2);
}
