#pragma once
// One blocking HTTP exchange run on a pool thread, waited on by a routine or a script.
//
//   auto response = std::make_shared<MyHttpWebResponse>(url);
//   if (response->Request()) response->Request()->method = "POST";
//   response->Start();
//   co_await response;   // then Success() and Result()
//
// Until keepWaiting() turns false the main thread touches nothing else; the pool thread writes
// Success and Result first and `done` last (release), keepWaiting reads it with acquire.
#include <atomic>
#include <memory>
#include <string>

#include "engine/web/HttpRequest.h"

class MyHttpWebResponse {
 public:
  explicit MyHttpWebResponse(const std::string& url);
  ~MyHttpWebResponse();
  MyHttpWebResponse(const MyHttpWebResponse&) = delete;
  MyHttpWebResponse& operator=(const MyHttpWebResponse&) = delete;

  // The request to configure before Start; nullptr when the URL is not an http or https URL.
  engine::HttpRequest* Request() const;
  // The same request, sharing ownership of the exchange: what a script holds keeps it alive.
  std::shared_ptr<engine::HttpRequest> SharedRequest() const;
  // Queues the exchange on the thread pool and returns at once; a second call does nothing.
  void Start();
  bool keepWaiting() const;
  bool Success() const;
  const std::string& Result() const;  // the body after success; the failure's description otherwise

 private:
  struct Exchange;
  std::shared_ptr<Exchange> exchange_;
};
