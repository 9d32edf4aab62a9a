/*
 * Tests the devserver from outside, through a plain HTTP client, and in the last two tests as a
 * separate program. The fixture starts servers on a fresh build folder; a test sets options, sends
 * requests and compares the answers with the strings kept by the folder. What the server did is
 * checked through its log lines and request records, which most tests read after Stop, when no
 * handler is still running. Requests are recorded in order, so the indexes used in the checks
 * follow the order of the calls.
 */
#include "tools/devserver/DevServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "BuildFolder.h"
#include "tools/devserver/LzmaAlone.h"

using namespace devserver;
using nlohmann::json;

namespace {

std::string FromBase64(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    // Bits already written out are never cleared. They move up and off the unsigned value, and the
    // 0xFF mask below hides those still there.
    bits = (bits << 6) | v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

class DevServerTest : public ::testing::Test {
 protected:
  std::unique_ptr<DevServer> Serve(Options options) {
    options.contentDir = build.path();
    auto server = std::make_unique<DevServer>(options);
    // The sink captures the fixture, which outlives the server because tests hold the server in a
    // local variable. It runs on the server's threads, hence the lock.
    server->SetLogSink([this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
    });
    auto error = server->Start();
    // The message is evaluated only when the check fails, so the error is dereferenced only when
    // there is one.
    EXPECT_FALSE(error) << *error;
    return server;
  }
  // The timeout is split into seconds and microseconds: 300 ms becomes 0 and 300000, 5000 ms
  // becomes 5 and 0.
  httplib::Client ClientFor(const DevServer& server, int readTimeoutMs = 5000) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000);
    return client;
  }

  BuildFolder build;
  // Guards log, which server threads append to while a test may be reading it.
  std::mutex logMutex;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(DevServerTest, TheSignOnAnswerCarriesTheBuildsListAndContentBases) {
  auto server = Serve({});
  auto client = ClientFor(*server);
  // au_k has a recognisable value so that the log check below can show it was masked.
  auto res = client.Get("/sso?au_k=secret&v=1.0.2&ch=ferrow_google&dev_id=d&dev_id2=e&bd_t=1");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  {
    std::lock_guard lock(logMutex);
    EXPECT_EQ(log.size(), 1u) << "a request is in the log before its answer goes out";
  }
  const json answer = json::parse(res->body);
  EXPECT_EQ(answer["succ"], true);
  EXPECT_EQ(answer["c_bundle"], 1);
  EXPECT_EQ(answer["bd_url"], "http://127.0.0.1:" + std::to_string(server->port()) + "/cdn/");
  const std::string packed = FromBase64(answer["mf_d"]);
  EXPECT_EQ(*LzmaAlone::Unpack(packed), build.serverList);
  uint64_t size = 0;
  // The header of an .lzma file is five bytes of properties and dictionary size, then the unpacked
  // size as eight little-endian bytes. The cast to uint8_t keeps a byte of 0x80 or more from being
  // sign-extended over the higher ones.
  for (int i = 0; i < 8; ++i) size |= static_cast<uint64_t>(static_cast<uint8_t>(packed[5 + i])) << (8 * i);
  EXPECT_EQ(size, build.serverList.size());
  // The root path gives the same sign-on answer, byte for byte.
  EXPECT_TRUE(client.Get("/")->body == res->body);

  server->Stop();
  std::lock_guard lock(logMutex);
  ASSERT_FALSE(log.empty());
  // The front line belongs to the /sso request, as the one for the root path came second.
  EXPECT_EQ(log.front().find("secret"), std::string::npos);
  EXPECT_NE(log.front().find("/sso?au_k=***&v=1.0.2"), std::string::npos) << log.front();
  EXPECT_NE(log.front().find("-> 200, " + std::to_string(res->body.size()) + " bytes"), std::string::npos);
}

TEST_F(DevServerTest, OptionsChooseTheSignOnAnswer) {
  struct Case {
    SsoOptions sso;
    json expected;  // keys that must hold these values
    std::vector<std::string> absent;
  };
  // Starts from default options and applies the given change, so a row names only what differs
  // from a normal sign-on.
  auto sso = [](auto&& set) {
    SsoOptions o;
    set(o);
    return o;
  };
  std::vector<Case> cases;
  // A refusal carries neither content bases nor a server list, so a client has nothing to go on
  // with.
  cases.push_back({sso([](SsoOptions& o) { o.errorCode = 214; o.errT = 45; }),
                   {{"succ", false}, {"err", 214}, {"err_t", 45}}, {"bd_url", "mf_d"}});
  // Without errT the err_t key is left out altogether rather than sent with a default.
  cases.push_back({sso([](SsoOptions& o) { o.errorCode = 215; }), {{"succ", false}, {"err", 215}}, {"err_t"}});
  cases.push_back({sso([](SsoOptions& o) { o.errorCode = 203; o.clientDownloadUrl = "http://x/app.apk"; }),
                   {{"succ", false}, {"err", 203}, {"c_d_url", "http://x/app.apk"}}, {}});
  // The same download address as in the row above, but without an error code: sign-on still
  // succeeds and the link is merely added.
  cases.push_back({sso([](SsoOptions& o) {
                     o.clientDownloadUrl = "http://x/new.apk";
                     o.ext0 = "extra";
                     o.downIcon = "http://img";
                   }),
                   {{"succ", true}, {"c_d_url", "http://x/new.apk"}, {"ext0", "extra"}, {"down_icon", "http://img"}},
                   {"err"}});
  // Nothing is expected here, so the loop over expected keys does not run and the missing succ is
  // the whole check.
  cases.push_back({sso([](SsoOptions& o) { o.emptyObject = true; }), json::object(), {"succ"}});
  for (const auto& c : cases) {
    Options options;
    options.sso = c.sso;
    auto server = Serve(options);
    auto res = ClientFor(*server).Get("/sso");
    ASSERT_TRUE(res);
    const json answer = json::parse(res->body);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) EXPECT_EQ(answer[it.key()], it.value()) << res->body;
    for (const auto& key : c.absent) EXPECT_FALSE(answer.contains(key)) << key;
  }
}

TEST_F(DevServerTest, TransportFaultsOfTheSignOnAnswer) {
  {
    Options options;
    options.sso.notJson = true;
    auto server = Serve(options);
    auto res = ClientFor(*server).Get("/sso");
    ASSERT_TRUE(res);
    // With exceptions turned off, the parser returns a discarded value for invalid text instead of
    // throwing.
    EXPECT_TRUE(json::parse(res->body, nullptr, false).is_discarded());
  }
  {
    Options options;
    options.sso.closeConnection = true;
    auto server = Serve(options);
    auto res = ClientFor(*server).Get("/sso");
    // Depending on when the connection drops, the client sees no result or a short body; both
    // count.
    EXPECT_TRUE(!res || res->body.size() < 64);
  }
  {
    Options options;
    options.sso.hang = true;
    auto server = Serve(options);
    // The client gives up after 300 ms while the handler is still waiting, which is the state Stop
    // has to cope with.
    auto res = ClientFor(*server, 300).Get("/sso");
    EXPECT_FALSE(res);
    const auto before = std::chrono::steady_clock::now();
    server->Stop();  // releases the hanging answer
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  }
  {
    Options options;
    options.sso.delaySeconds = 0.2;
    auto server = Serve(options);
    const auto before = std::chrono::steady_clock::now();
    auto res = ClientFor(*server).Get("/sso");
    ASSERT_TRUE(res);
    // Ten milliseconds under the configured 0.2 s, as slack for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(190));
    EXPECT_EQ(json::parse(res->body)["succ"], true);
  }
}

TEST_F(DevServerTest, ServesContentFilesAndNothingOutsideThem) {
  Options options;
  // Two mirrors mean /cdn and /cdn1, so /cdn2 must be unknown. The sign-on answer lists both
  // bases, joined by a semicolon.
  options.mirrors = 2;
  auto server = Serve(options);
  auto client = ClientFor(*server);
  auto res = client.Get("/cdn/android/ui");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(*LzmaAlone::Unpack(res->body), build.bundle);
  EXPECT_EQ(client.Get("/cdn1/android/ui")->status, 200);
  EXPECT_EQ(client.Get("/cdn2/android/ui")->status, 404);
  // The serverlist file really exists one level above cdn, so a server that followed the dots,
  // plain or percent-encoded, would answer 200. The other paths are a missing file, directories
  // and an empty path segment.
  for (const std::string bad : {"/cdn/android/none", "/cdn/../serverlist", "/cdn/android/../../serverlist",
                                "/cdn/android", "/cdn/", "/cdn//android/ui", "/cdn/android/%2e%2e/%2e%2e/serverlist"}) {
    auto r = client.Get(bad);
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(r->status, 404) << bad;
  }
  const json answer = json::parse(client.Get("/sso")->body);
  const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
  EXPECT_EQ(answer["bd_url"], base + "/cdn/;" + base + "/cdn1/");
}

TEST_F(DevServerTest, ContentFaults) {
  Options options;
  // Only paths matching ui use up the two failures: 503, 503, then 200. Mirror 1 keeps failing by
  // its own setting, whatever that count is.
  options.faults.failFirst = 2;
  options.faults.failFirstMatch = "ui";
  options.faults.corrupt = {"corrupt-me"};
  options.faults.badManifest2 = true;
  options.faults.failMirrors = {1};
  options.mirrors = 2;
  // Packs the known bundle under its own name, so the altered copy can be compared with it while
  // ui stays intact for the other checks.
  build.Write("cdn/android/corrupt-me", *LzmaAlone::Pack(build.bundle));
  auto server = Serve(options);
  auto client = ClientFor(*server);
  EXPECT_EQ(client.Get("/cdn/android/ui")->status, 503);
  EXPECT_EQ(client.Get("/cdn/android/ui")->status, 503);
  EXPECT_EQ(client.Get("/cdn/android/ui")->status, 200);
  EXPECT_EQ(client.Get("/cdn1/android/ui")->status, 503);

  auto corrupt = client.Get("/cdn/android/corrupt-me");
  auto unpacked = LzmaAlone::Unpack(corrupt->body);
  ASSERT_TRUE(unpacked);  // still a valid packed file ...
  EXPECT_EQ(unpacked->size(), build.bundle.size());
  EXPECT_NE(*unpacked, build.bundle);  // ... with other content

  auto manifest = LzmaAlone::Unpack(client.Get("/cdn/android/manifest2")->body);
  ASSERT_TRUE(manifest);
  EXPECT_NE(*manifest, build.manifest);
  // Only the last field of the ui line is replaced. The rest of that line and the font entry
  // survive, so the manifest still parses but names a bundle that does not match.
  EXPECT_EQ(manifest->find("9F2B00000000000000000000000000AA"), std::string::npos);
  EXPECT_NE(manifest->find("ui=Assets/HotRes/ui/=0=a,b==2=h2=.png=00000000000000000000000000000000\n"), std::string::npos);
  EXPECT_NE(manifest->find("font=Assets/HotRes/font/"), std::string::npos);

  server->Stop();
  // The failed answers count as requests too. The one to /cdn1 has another path and is not
  // included.
  EXPECT_EQ(server->CountRequests("/cdn/android/ui"), 3u);
}

TEST_F(DevServerTest, ResponsesThatBreakOffOrStall) {
  Options options;
  options.faults.cut = {"ui"};
  options.faults.stall = {"manifest2"};
  options.faults.stallSeconds = 0.3;
  auto server = Serve(options);
  auto client = ClientFor(*server);
  auto cut = client.Get("/cdn/android/ui");
  // How the break shows is left to the client library; the one forbidden outcome is a complete 200
  // that unpacks.
  EXPECT_FALSE(cut && cut->status == 200 && LzmaAlone::Unpack(cut->body));
  const auto before = std::chrono::steady_clock::now();
  auto stalled = client.Get("/cdn/android/manifest2");
  ASSERT_TRUE(stalled);
  // A stall with a limit only delays: the answer resumes after 0.3 s and arrives whole.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(290));
  EXPECT_EQ(*LzmaAlone::Unpack(stalled->body), build.manifest);

  // No stallSeconds is set here, so the answer outlasts the client's 300 ms. The star matches any
  // path.
  Options forever;
  forever.faults.stall = {"*"};
  auto hanging = Serve(forever);
  auto r = ClientFor(*hanging, 300).Get("/cdn/android/ui");
  EXPECT_FALSE(r);
  hanging->Stop();
  auto records = hanging->Requests();
  ASSERT_EQ(records.size(), 1u);
  // Fewer bytes than the file holds shows that the answer stopped partway instead of being sent in
  // full unnoticed.
  EXPECT_LT(records[0].bytes, static_cast<uint64_t>(std::filesystem::file_size(build.path() + "/cdn/android/ui")));
}

TEST_F(DevServerTest, RangesAreServedOnlyForTheVersionTheirIfRangeNames) {
  std::string big(200000, '\0');
  // Scatters the byte values, so a slice taken from a wrong offset would not equal the expected
  // one.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  build.Write("cdn/android/big", big);
  auto server = Serve(Options{});
  auto client = ClientFor(*server);
  auto whole = client.Get("/cdn/android/big");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->body, big);
  const std::string etag = whole->get_header_value("ETag");
  const std::string date = whole->get_header_value("Last-Modified");
  EXPECT_TRUE(etag.starts_with("\"") && etag.ends_with("\"")) << etag;
  EXPECT_TRUE(date.ends_with(" GMT")) << date;

  // from is the first byte of the file expected in the body; 0 stands for the whole file.
  struct Case {
    const char* why;
    httplib::Headers headers;
    int status;
    size_t from;
  };
  // A range from 150000 of 200000 bytes leaves 50000. When If-Range names another version, the
  // range is ignored and the whole file comes with 200, so a client cannot join pieces of two
  // versions.
  const std::vector<Case> cases = {
      {"no If-Range", {{"Range", "bytes=150000-"}}, 206, 150000},
      {"If-Range with the tag", {{"Range", "bytes=150000-"}, {"If-Range", etag}}, 206, 150000},
      {"If-Range with the date", {{"Range", "bytes=150000-"}, {"If-Range", date}}, 206, 150000},
      {"If-Range of another version", {{"Range", "bytes=150000-"}, {"If-Range", "\"another\""}}, 200, 0},
  };
  for (const auto& c : cases) {
    auto r = client.Get("/cdn/android/big", c.headers);
    ASSERT_TRUE(r) << c.why;
    EXPECT_EQ(r->status, c.status) << c.why;
    EXPECT_EQ(r->body, big.substr(c.from)) << c.why;
  }
  server->Stop();
  const auto records = server->Requests();
  // One whole request and four cases. Record 0 is the whole one, so record 2 is the case with the
  // tag and record 4 the one with the foreign tag, which got all 200000 bytes.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2].range, "bytes=150000-");
  EXPECT_EQ(records[2].ifRange, etag);
  EXPECT_EQ(records[2].status, 206);
  EXPECT_EQ(records[2].bytes, 50000u);
  EXPECT_EQ(records[4].bytes, big.size());
  {
    std::lock_guard lock(logMutex);
    EXPECT_NE(log[2].find("-> 206, 50000 bytes, range bytes=150000- if-range " + etag), std::string::npos) << log[2];
  }

  Options bare;
  bare.validators = "none";
  auto plain = Serve(bare);
  auto r = ClientFor(*plain).Get("/cdn/android/big");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->has_header("ETag"));
  EXPECT_FALSE(r->has_header("Last-Modified"));
}

TEST_F(DevServerTest, AnAnswerCanBeCutAfterSoManyBytes) {
  std::string big(200000, 'b');
  build.Write("cdn/android/big", big);
  Options options;
  // The pair is a byte limit and how many answers it applies to, with 0 for no end. big breaks off
  // once at 70000 and can then be resumed for the remaining 130000; ui breaks off after 10 bytes
  // each time.
  options.faults.cutAfter["big"] = {70000, 1};
  options.faults.cutAfter["ui"] = {10, 0};
  auto server = Serve(options);
  auto client = ClientFor(*server);
  EXPECT_FALSE(client.Get("/cdn/android/big"));  // the first answer breaks off
  auto rest = client.Get("/cdn/android/big", {{"Range", "bytes=70000-"}});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->body.size(), 130000u);
  EXPECT_FALSE(client.Get("/cdn/android/ui"));
  // The limit counts bytes of the answer, not positions in the file, so a range starting at 10
  // still gets 10 bytes before the break.
  EXPECT_FALSE(client.Get("/cdn/android/ui", {{"Range", "bytes=10-"}}));  // every answer of ui
  server->Stop();
  const auto records = server->Requests();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].bytes, 70000u);
  EXPECT_EQ(records[1].bytes, 130000u);
  EXPECT_EQ(records[2].bytes, 10u);
  EXPECT_EQ(records[3].bytes, 10u);
}

TEST_F(DevServerTest, AMissingBuildIsAnError) {
  Options missing;
  // First a folder that does not exist, then an existing one without its server list. Both must
  // fail at Start, and the second error has to name the file.
  missing.contentDir = build.path() + "/nothing";
  DevServer server(missing);
  EXPECT_TRUE(server.Start().has_value());
  std::filesystem::remove(build.path() + "/serverlist");
  Options withoutList;
  withoutList.contentDir = build.path();
  DevServer noList(withoutList);
  auto error = noList.Start();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("serverlist"), std::string::npos);
}

TEST_F(DevServerTest, TheProgramPrintsItsAddressFirstAndStopsOnSigterm) {
  const std::string program = std::string(PROJECT_BINARY_DIR) + "/bin/devserver";
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    // The child's error output is discarded, while its standard output goes into the pipe for the
    // parent to read.
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 2);
    const std::string content = build.path();
    ::execl(program.c_str(), program.c_str(), "--content", content.c_str(), "--port", "0", "--sso-error", "214",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The parent has closed its own write end, so if the child dies early, fgets sees the end of the
  // pipe and returns null instead of blocking.
  FILE* in = ::fdopen(out[0], "r");
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
  std::string first(line);
  ASSERT_TRUE(first.starts_with("listening http://127.0.0.1:")) << first;
  // Port 0 lets the system pick a free port, so the printed line is the one place to learn it.
  // stoi stops at the first character that is not a digit.
  const int port = std::stoi(first.substr(std::string("listening http://127.0.0.1:").size()));
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/sso");
  ASSERT_TRUE(res);
  // The code given on the command line comes back in the answer, which shows that the arguments
  // reached the server's options.
  EXPECT_EQ(json::parse(res->body)["err"], 214);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // True only if the process ended by itself. Being killed outright by SIGTERM would fail here, so
  // the signal has to be handled.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::fclose(in);
}

TEST_F(DevServerTest, BadCommandLinesAreRefused) {
  const std::string program = std::string(PROJECT_BINARY_DIR) + "/bin/devserver";
  // Covers no arguments, an option without its value, numbers out of range, an unknown option, a
  // missing folder, malformed cut-after forms and an unknown validator mode.
  for (const std::string args : {"", "--content", "--content x --port -1", "--content x --fail-rate 2",
                                 "--content x --bogus", "--content /nonexistent/build", "--content x --cut-after ui",
                                 "--content x --cut-after ui:0", "--content x --cut-after ui:5:x",
                                 "--content x --validators weak"}) {
    // system returns a wait status, not the exit code, so it has to be taken apart with the
    // macros. The output is thrown away because only the refusal counts.
    const int status = std::system((program + " " + args + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << args;
  }
}
