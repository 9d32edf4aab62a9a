#pragma once
// A program run as a child process with posix_spawn: its output goes to files, it is waited for
// with a real-time limit, and it is killed when the object goes away while it still runs.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct SpawnOptions {
  std::vector<std::string> args;             // argv[1..]
  std::map<std::string, std::string> env;    // added to (or replacing) this process's environment
  std::string stdoutPath;                    // "" : /dev/null
  std::string stderrPath;                    // "" : /dev/null; equal to stdoutPath: one merged file
  // Standard input: /dev/null (at its end at once), or with this set a pipe kept open and never
  // written to until the child has ended (a terminal nobody types into).
  bool stdinOpen = false;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts `program`; false (with `error` set) when it cannot be spawned.
  bool Start(const std::string& program, const SpawnOptions& options, std::string* error);

  // Waits for the exit up to `limit` of real time; the exit status (the signal number + 128 for a
  // killed child), or none when the limit passed (the child is then killed).
  std::optional<int> Wait(std::chrono::milliseconds limit);

  // The exit status when the child has ended by now; none while it runs. Never kills it.
  std::optional<int> Poll() { return Reap(false); }

  // Asks the child to stop (SIGTERM), then kills it when it has not ended within `grace`.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(5000));

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  std::optional<int> Reap(bool block);

  void CloseInput();

  pid_t pid_ = -1;
  int inputWriter_ = -1;  // the held end of the stdinOpen pipe
};
