// A devserver started by a test ends with the test program, also when a time-out kills it, and
// not before: a server started from a helper thread outlives that thread.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "E2eTest.h"

namespace {

// Whether `pid` names a process that still runs (a zombie waiting for its reaper has ended).
bool Runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool Answers(const std::string& baseUrl) {
  httplib::Client client(baseUrl);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  auto response = client.Get("/cdn/android/text");
  return response && response->status == 200;
}

}  // namespace

TEST_F(E2eTest, AServerStartedFromAHelperThreadOutlivesTheThread) {
  std::unique_ptr<DevServerProcess> server;
  std::thread([&] { server = Serve(2); }).join();
  ASSERT_TRUE(server && server->ok());
  EXPECT_TRUE(Runs(server->pid()));
  EXPECT_TRUE(Answers(server->baseUrl()));
}

TEST_F(E2eTest, AServerEndsWhenTheProgramThatStartedItIsKilled) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  // The starter stands for a test program: it starts a server, tells its pid and waits to be killed.
  const pid_t starter = fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    ::close(report[0]);
    DevServerProcess server(sample.Folder(2), {}, logs, "orphan");
    const pid_t pid = server.ok() ? server.pid() : -1;
    if (::write(report[1], &pid, sizeof pid) != sizeof pid) _exit(1);
    for (;;) pause();
  }
  ::close(report[1]);
  pid_t serverPid = -1;
  const bool told = ::read(report[0], &serverPid, sizeof serverPid) == sizeof serverPid;
  ::close(report[0]);
  ::kill(starter, SIGKILL);
  ::waitpid(starter, nullptr, 0);
  ASSERT_TRUE(told && serverPid > 0) << "the starter could not start a server";
  // It ends on its own; a real-time limit only so that a failure does not hang the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Runs(serverPid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool ended = !Runs(serverPid);
  if (!ended) ::kill(serverPid, SIGKILL);
  EXPECT_TRUE(ended) << "devserver " << serverPid << " outlived the program that started it";
}
