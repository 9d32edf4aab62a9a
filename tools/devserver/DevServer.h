#pragma once
// The development server: the sign-on endpoint and the content servers for one content build
// made by bundletool, on the loopback interface.
//
//   BUILD/serverlist        the server bundle list text, sent LZMA-alone packed in "mf_d"
//   BUILD/cdn/PLATFORM/...  bundles, patches and "manifest2", served under /cdn/ (and /cdnK/ for
//                           the extra content bases of `mirrors`)
//
// The sign-on endpoint answers on "/sso" and "/" with {"succ":true,"bd_url":...,"c_bundle":1,
// "mf_d":...} unless the options choose another answer or a transport fault. Content requests
// go through a FaultPlan. Every request is logged (URL with the account key masked, status,
// bytes) and recorded.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/devserver/FaultPlan.h"

namespace httplib {
class Server;
}

namespace devserver {

struct SsoOptions {
  std::optional<int> errorCode;  // answer succ false with this "err" (214, 215, 203, ...)
  std::optional<int> errT;       // "err_t"
  std::optional<std::string> clientDownloadUrl;  // "c_d_url"
  std::optional<std::string> ext0;
  std::optional<std::string> downIcon;
  std::optional<std::string> upIcon;
  std::optional<std::string> bdUrl;  // replaces the content bases this server serves
  std::optional<std::string> sUrl;   // "s_url": the game server's address, host:port
  int checkBundle = 1;               // "c_bundle"
  double delaySeconds = 0;           // answer after this long
  bool hang = false;                 // never answer (until the server stops)
  bool closeConnection = false;      // close the connection without a body
  bool notJson = false;              // a body that is not JSON
  bool emptyObject = false;          // "{}"
};

struct Options {
  std::string contentDir;  // the build folder
  std::string host = "127.0.0.1";
  int port = 0;            // 0: a free port
  int mirrors = 1;         // content bases announced in bd_url
  SsoOptions sso;
  ContentFaults faults;
  // Validators sent with content files, which a Range request's If-Range must name for the range
  // to be served: "both" (ETag and Last-Modified), "etag", "date" (Last-Modified) or "none".
  std::string validators = "both";
};

struct RequestRecord {
  std::string method;
  std::string target;  // as received
  int status = 0;
  uint64_t bytes = 0;  // body bytes actually sent
  std::string range;    // the Range header, as received ("" when none)
  std::string ifRange;  // the If-Range header
};

class DevServer {
 public:
  explicit DevServer(Options options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Reads the build, binds and starts serving on a thread of its own; the error otherwise.
  std::optional<std::string> Start();
  // Releases hanging and stalled responses and stops; safe to call twice.
  void Stop();

  int port() const { return port_; }
  std::string BaseUrl() const;      // http://127.0.0.1:PORT
  std::string SsoUrl() const;       // BaseUrl() + "/sso"
  std::string ContentBases() const;  // the bd_url text: bases joined by ";"
  std::string SsoAnswer() const;     // the JSON body of a normal answer

  // Requests are recorded once their answer has gone out (after Stop(), every one is there).
  std::vector<RequestRecord> Requests() const;
  size_t CountRequests(const std::string& targetPrefix) const;
  // Log lines go here (default: standard error).
  void SetLogSink(std::function<void(const std::string&)> sink);

  // The account key's value shown as "***".
  static std::string MaskForLog(const std::string& target);

 private:
  void Install();
  void Record(const RequestRecord& record);
  bool WaitForStop(double seconds);  // true when the server is stopping

  Options options_;
  FaultPlan plan_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string packedList_;  // LZMA-alone of BUILD/serverlist
  std::map<std::string, std::string> padded_;  // padded bodies (--pad), made once

  mutable std::mutex mutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
  std::vector<RequestRecord> records_;
  std::function<void(const std::string&)> sink_;
};

}  // namespace devserver
