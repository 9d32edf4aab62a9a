/*
 * Starts a program with redirected streams and extra environment variables, then waits for it or
 * stops it. Start stores the process id and, if asked, the write end of a pipe to the child's
 * input. Wait and Stop both poll through Reap, which collects the exit status and clears the id,
 * so a positive id means the child has not been reaped yet.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // Inherited entries that extra overrides are left out, so the child does not see two values
    // for one name.
    if (!extra.count(key)) out.push_back(std::move(entry));
  }
  for (const auto& [key, value] : extra) out.push_back(key + "=" + value);
  return out;
}

// The pointers refer to the strings' own buffers, so texts must outlive the result and stay
// unchanged. The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::~ChildProcess() {
  Stop();
  CloseInput();
}

void ChildProcess::CloseInput() {
  if (inputWriter_ >= 0) ::close(inputWriter_);
  // Resetting the descriptor makes a second call harmless; the number may by then belong to
  // another open file.
  inputWriter_ = -1;
}

bool ChildProcess::Start(const std::string& program, const SpawnOptions& options, std::string* error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output files start empty, and O_APPEND sends each write to the current end.
  const int outFlags = O_WRONLY | O_CREAT | O_TRUNC | O_APPEND;
  int input[2] = {-1, -1};
  if (options.stdinOpen) {
    // Close-on-exec keeps the child from inheriting the write end, which would stop it from seeing
    // end of input. The dup2 onto descriptor 0 gives it a read end that stays open.
    if (pipe2(input, O_CLOEXEC) != 0) {
      if (error) *error = std::string("cannot make a pipe: ") + std::strerror(errno);
      posix_spawn_file_actions_destroy(&actions);
      return false;
    }
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  const std::string out = options.stdoutPath.empty() ? "/dev/null" : options.stdoutPath;
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), outFlags, 0644);
  if (!options.stderrPath.empty() && options.stderrPath == options.stdoutPath) {
    // One open file shared by both streams keeps their lines in the order they were written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    const std::string err = options.stderrPath.empty() ? "/dev/null" : options.stderrPath;
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), outFlags, 0644);
  }
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = MergedEnvironment(options.env);
  auto argvp = Pointers(argv);
  auto envp = Pointers(env);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has no use for the read end. While it stayed open, writes after the child's exit
  // would not fail.
  if (input[0] >= 0) ::close(input[0]);
  inputWriter_ = input[1];
  if (rc != 0) {
    CloseInput();
    // posix_spawn returns the error number directly, so rc is used here, not errno.
    if (error) *error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  return true;
}

// Returns nothing if there is no child or it is still running. Otherwise gives the exit code, 128
// plus the signal number (SIGKILL, 9, gives 137), or -1 if the status is unknown.
std::optional<int> ChildProcess::Reap(bool block) {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return std::nullopt;
  // Once reaped, the id may be reused by the system, so it must be forgotten before anyone signals
  // it again.
  pid_ = -1;
  CloseInput();
  if (got < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Polls until the child ends or the limit passes. On a timeout the child is killed and reaped, so
// an empty result means there is no exit code and no child left to wait for.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pid_ > 0) {
    if (auto code = Reap(false)) return code;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      Reap(true);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // The child has been asked to end with SIGTERM and gets the grace period to do so; after that
  // SIGKILL, which it cannot catch, ends it.
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    if (Reap(false)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // Blocks until the killed child is collected, so no zombie remains.
    Reap(true);
  }
}
