#pragma once
// A blocking HTTP exchange over libcurl, for pool threads.
//
//   auto request = engine::HttpRequest::Create(url);   // nullptr unless an http/https URL
//   request->method = "POST"; request->body = "...";
//   engine::HttpResult r = request->GetResponse();      // blocks
//
// Any status counts as a response; callers decide what a 4xx or 5xx means.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpResponse {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
  std::string body;
};

struct HttpResult {
  bool ok = false;       // a response arrived (any status)
  std::string error;     // when !ok: the full description of the failure
  HttpResponse response;
};

class HttpRequest {
 public:
  static constexpr uint64_t kDefaultMaxResponseBytes = 64ull << 20;

  // The request for an http or https URL; nullptr for any other URL (the reason in `error`).
  static std::unique_ptr<HttpRequest> Create(const std::string& url, std::string* error = nullptr);

  const std::string& url() const { return url_; }

  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string contentType;        // sent as Content-Type when not empty
  std::string body;               // sent when not empty, or when the method is POST or PUT
  long timeoutMs = 100000;        // the whole exchange
  long connectTimeoutMs = 30000;
  long readWriteTimeoutMs = 300000;  // longest time without a byte moving
  uint64_t maxResponseBytes = kDefaultMaxResponseBytes;
  bool followRedirects = true;

  // Runs the exchange on the calling thread.
  HttpResult GetResponse() const;

 private:
  explicit HttpRequest(std::string url) : url_(std::move(url)) {}
  std::string url_;
};

}  // namespace engine
