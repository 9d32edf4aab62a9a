// Room for the update: before anything is fetched the client compares what the update will write
// with the storage folder's free space; when it does not fit the player is told both sizes and
// may retry (measured again) or leave, and nothing of the update is written. Also the bytes the
// progress line shows while the update runs.
#include <fstream>
#include <map>
#include <regex>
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

// Every file below `folder` with its bytes, but the run's lock.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), folder).string();
    if (name == "tmp/client.lock") continue;
    files[name] = ReadText(entry.path().string());
  }
  return files;
}

// The regular expression of a table text whose placeholders {0}, {1}, ... are captured.
std::regex Pattern(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string escaped = std::regex_replace(text, special, R"(\$&)");
  escaped = std::regex_replace(escaped, std::regex(R"(\\\{\d\\\})"), "([^\\s;]+)");
  return std::regex(escaped);
}

// The way the client writes a size: KiB rounded up below 1 MiB, then MiB with one decimal.
std::string SizeText(uint64_t bytes) {
  char text[32];
  if (bytes < (1u << 20)) std::snprintf(text, sizeof text, "%lluK", static_cast<unsigned long long>((bytes + 1023) / 1024));
  else std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(bytes) / (1 << 20));
  return text;
}

struct NoRoom {
  uint64_t need = 0;
  uint64_t free = 0;
};

// The figures of each "not enough free space" log line, in order.
std::vector<NoRoom> NoRoomLines(const ClientOutcome& out) {
  static const std::regex line(R"(Not enough free space for the update: it needs (\d+) bytes, (\d+) are free)");
  std::vector<NoRoom> found;
  for (const auto& l : out.lines) {
    std::smatch m;
    if (std::regex_search(l, m, line)) found.push_back({std::stoull(m[1]), std::stoull(m[2])});
  }
  return found;
}

class UpdateRoom : public E2eTest {
 protected:
  void InstallVersion1() {
    auto server = Serve(1, {}, "devserver-install");
    ClientRun run;
    run.ssoUrls = {server->ssoUrl()};
    run.answers = "2";
    ClientOutcome out = Run(run, "client-install");
    ASSERT_EQ(out.exitCode, 0) << out.Tail();
    ASSERT_TRUE(out.GameStarted()) << out.Tail();
  }

  // The prompts that say there is no room.
  std::vector<Prompt> NoRoomPrompts(const ClientOutcome& out) const {
    std::vector<Prompt> found;
    const std::regex pattern = Pattern(T("download_no_space"));
    for (const auto& p : out.prompts)
      if (std::regex_match(p.text, pattern)) found.push_back(p);
    return found;
  }

  // The prompt shows the sizes the log measured, as the client writes sizes.
  void ExpectSizes(const Prompt& prompt, const NoRoom& measured) const {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(prompt.text, m, Pattern(T("download_no_space")))) << prompt.text;
    EXPECT_EQ(m[1], SizeText(measured.need)) << prompt.text;
    EXPECT_EQ(m[2], SizeText(measured.free)) << prompt.text;
  }
};

}  // namespace

// The settings' limit on the free space: the prompt, retries that measure again, then leaving;
// the stored version 1, its manifest and every other file stay as they were, nothing is fetched.
TEST_F(UpdateRoom, NoRoomAsksWithBothSizesRetryMeasuresAgainAndLeavingWritesNothing) {
  InstallVersion1();
  const auto before = Snapshot(data);
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "2,2,1,1";  // "retry" twice, then "leave_game" and "yes"
  run.extraArgs = {"--set", "download.assume_free_kib=1"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 5) << "left at a prompt\n" << out.Tail();
  EXPECT_FALSE(out.GameStarted()) << out.Tail();

  const auto prompts = NoRoomPrompts(out);
  const auto measured = NoRoomLines(out);
  ASSERT_EQ(prompts.size(), 3u) << out.Tail();
  ASSERT_EQ(measured.size(), 3u) << "each retry measures again\n" << out.Tail();
  for (size_t i = 0; i < prompts.size(); ++i) {
    EXPECT_EQ(measured[i].free, 1024u);
    EXPECT_GT(measured[i].need, measured[i].free);
    ExpectSizes(prompts[i], measured[i]);
    EXPECT_EQ(prompts[i].buttons, (std::vector<std::string>{T("leave_game"), T("retry")}));
  }
  ASSERT_EQ(out.prompts.size(), 4u) << out.Tail();
  EXPECT_EQ(out.prompts[3].text, T("ask_leave_game"));

  EXPECT_TRUE(server->RequestsTo("/cdn/").empty()) << "content was fetched without room for it";
  const auto after = Snapshot(data);
  for (const auto& [name, bytes] : before) {
    const auto at = after.find(name);
    EXPECT_TRUE(at != after.end() && at->second == bytes) << name << " changed";
  }
  for (const auto& [name, bytes] : after) EXPECT_TRUE(before.count(name)) << name << " was written";
}

struct RoomCase {
  const char* name;
  std::vector<std::string> settings;
  bool asks;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class RoomSettings : public UpdateRoom, public ::testing::WithParamInterface<RoomCase> {};

// The limit only lowers what the disk says, and the margin is kept free whatever the disk has.
TEST_P(RoomSettings, DecideWhetherTheFreshInstallAsks) {
  const RoomCase& c = GetParam();
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";  // at a prompt: "leave_game", then "yes"
  for (const auto& s : c.settings) run.extraArgs.insert(run.extraArgs.end(), {"--set", s});
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, c.asks ? 5 : 0) << out.Tail();
  const auto prompts = NoRoomPrompts(out);
  if (!c.asks) {
    EXPECT_TRUE(prompts.empty()) << prompts.front().text;
    EXPECT_TRUE(out.GameStarted()) << out.Tail();
    return;
  }
  ASSERT_EQ(prompts.size(), 1u) << out.Tail();
  const auto measured = NoRoomLines(out);
  ASSERT_EQ(measured.size(), 1u);
  ExpectSizes(prompts[0], measured[0]);
  EXPECT_FALSE(out.GameStarted());
  EXPECT_TRUE(server->RequestsTo("/cdn/").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RoomSettings,
    ::testing::Values(RoomCase{"DiskAsItIs", {}, false},
                      RoomCase{"LimitAboveTheNeed", {"download.assume_free_kib=1048576"}, false},
                      RoomCase{"LimitBelowTheNeed", {"download.assume_free_kib=8"}, true},
                      RoomCase{"MarginAboveTheDisk", {"download.keep_free_kib=1099511627776"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// While the update runs, the progress line shows bytes done of bytes total, the rate and the
// time left for downloads and unpacking, beside the count of required bundles; at the end the
// done bytes are the total and nothing is left.
TEST_F(UpdateRoom, TheProgressLineShowsBytesBesideTheCount) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "2";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ASSERT_TRUE(out.GameStarted()) << out.Tail();
  const std::regex download = Pattern(T("progress_download"));
  const std::regex unpack = Pattern(T("progress_unpack"));
  const std::regex count(std::regex_replace(T("downloading"), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                         R"(: \d+%)");
  std::smatch lastDownload, lastUnpack;
  std::string lastLine;
  size_t lines = 0, besideTheCount = 0;
  for (const auto& line : out.lines) {
    if (!line.starts_with("[")) continue;
    std::smatch d, u;
    const bool hasDownload = std::regex_search(line, d, download);
    const bool hasUnpack = std::regex_search(line, u, unpack);
    if (!hasDownload && !hasUnpack) continue;
    ++lines;
    if (hasDownload) lastDownload = d;
    if (hasUnpack) lastUnpack = u;
    lastLine = line;
    besideTheCount += std::regex_search(line, count);
  }
  ASSERT_GT(lines, 1u) << out.Tail();
  // The count of the status line stays as it was, the bytes beside it.
  EXPECT_GT(besideTheCount, 0u) << out.Tail();
  ASSERT_FALSE(lastDownload.empty()) << out.Tail();
  ASSERT_FALSE(lastUnpack.empty()) << out.Tail();
  EXPECT_EQ(lastDownload[1], lastDownload[2]) << lastLine;
  EXPECT_EQ(lastDownload[4], "0:00") << lastLine;
  EXPECT_EQ(lastUnpack[1], lastUnpack[2]) << lastLine;
  EXPECT_EQ(lastUnpack[4], "0:00") << lastLine;
  EXPECT_NE(lastUnpack[2], "0K") << lastLine;
}

// --- a real small disk: a tmpfs mounted on the data folder (root only) -----------------------------

class SmallDiskRoom : public UpdateRoom {
 protected:
  void SetUp() override {
    UpdateRoom::SetUp();
    if (!disk.Mount(data)) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  }
  void TearDown() override {
    disk.Unmount();
    UpdateRoom::TearDown();
  }
  // Fills the disk to its last byte, then gives back `room` bytes.
  void FillLeaving(uint64_t room) {
    {
      std::ofstream filler(data + "/filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size())) {
      }
    }
    const auto size = fs::file_size(data + "/filler");
    fs::resize_file(data + "/filler", size > room ? size - room : 0);
  }
  SmallDisk disk;
};

// The update does not fit the disk: the prompt comes before anything is written; the player
// frees space and retries, and the update goes on to the end.
TEST_F(SmallDiskRoom, RetryAfterSpaceWasFreedGoesOn) {
  InstallVersion1();
  const auto before = Snapshot(data);
  FillLeaving(8 << 10);
  auto server = Serve(2);

  SpawnOptions spawn;
  spawn.args = {"--data", data, "--package", e2e::ContentRoot() + "/v1/package", "--resources",
                e2e::ContentRoot() + "/v1/resources", "--log", "info", "--log-file", logs + "/client.log",
                "--sso", server->ssoUrl(), "--answer", "2", "--until", "idle"};  // the real clock: a second per answer
  spawn.stdoutPath = spawn.stderrPath = logs + "/client.out";
  ChildProcess client;
  std::string error;
  ASSERT_TRUE(client.Start(e2e::ClientProgram(), spawn, &error)) << error;

  // The first prompt: the disk is as full as it was when the update looked.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool asked = false;
  while (!asked && std::chrono::steady_clock::now() < deadline && !client.Poll()) {
    asked = ReadText(logs + "/client.log").find("Not enough free space for the update") != std::string::npos;
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(asked) << ReadText(logs + "/client.out");
  auto whileAsking = Snapshot(data);
  whileAsking.erase("filler");
  for (const auto& [name, bytes] : before) EXPECT_EQ(whileAsking[name], bytes) << name << " changed before there was room";
  EXPECT_EQ(whileAsking.size(), before.size()) << "the update wrote before there was room";
  fs::remove(data + "/filler");

  const auto exit = client.Wait(std::chrono::seconds(60));
  ClientOutcome out;
  out.exitCode = exit;
  std::ifstream in(logs + "/client.out");
  for (std::string line; std::getline(in, line);) out.lines.push_back(line);
  ReadTerminal(out);
  ASSERT_EQ(exit, 0) << out.Tail();
  EXPECT_GE(NoRoomPrompts(out).size(), 1u) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  // Every bundle of version 2 is stored as built.
  for (const auto& bundle : sample.List(2))
    if (bundle.priority < 100) {
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(2, bundle.name))) << bundle.name;
    }
}
