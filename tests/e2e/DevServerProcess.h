#pragma once
// The `devserver` program on a free loopback port, for one test: started on construction,
// stopped (and its request log read) on Stop or at the end of the test.
#include <string>
#include <vector>

#include "ChildProcess.h"

struct ServedRequest {
  std::string target;  // "/sso?...", "/cdn/android/NAME", ...
  int status = 0;
  long long bytes = 0;
  std::string range;  // the Range header it carried ("" when none)
};

class DevServerProcess {
 public:
  // `content` is a content build folder (OUT/v1 or OUT/v2); `logFolder` receives its output.
  DevServerProcess(const std::string& content, const std::vector<std::string>& extraArgs,
                   const std::string& logFolder, const std::string& name = "devserver");
  ~DevServerProcess();

  bool ok() const { return !baseUrl_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& baseUrl() const { return baseUrl_; }  // http://127.0.0.1:PORT
  std::string ssoUrl() const { return baseUrl_ + "/sso"; }
  pid_t pid() const { return process_.pid(); }

  // Stops the server (idempotent) and returns every request it served, in its log's order.
  const std::vector<ServedRequest>& Stop();

  // The requests whose target path (without the query) starts with `prefix`; stops the server.
  std::vector<ServedRequest> RequestsTo(const std::string& prefix);

 private:
  ChildProcess process_;
  std::string stdoutPath_;
  std::string stderrPath_;
  std::string baseUrl_;
  std::string error_;
  bool stopped_ = false;
  std::vector<ServedRequest> requests_;
};
