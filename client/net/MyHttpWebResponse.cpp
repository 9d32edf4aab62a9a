/*
 * Runs one HTTP exchange on a pool thread and lets the main thread poll for its end. The
 * constructor creates the request, Start hands a shared Exchange to the pool, Run stores either
 * the body or an error text, and keepWaiting turns false once that outcome may be read.
 */
#include "client/net/MyHttpWebResponse.h"

#include "client/util/Logger.h"
#include "engine/web/ThreadPool.h"

// Shared with the pool thread, so an object released early never leaves it writing to freed memory.
struct MyHttpWebResponse::Exchange {
  std::unique_ptr<engine::HttpRequest> request;
  std::string createError;
  bool started = false;
  bool success = false;
  std::string result;
  std::atomic<bool> done{false};

  void Run() {
    if (!request) {
      success = false;
      result = createError.empty() ? "The URL is not an HTTP URL" : createError;
    } else {
      engine::HttpResult r = request->GetResponse();
      if (!r.ok) {
        success = false;
        result = r.error;
      } else if (r.response.status >= 400) {
        // The body of an error reply is dropped; a 404 leaves only the text with (404) as the
        // result.
        success = false;
        result = "The remote server returned an error: (" + std::to_string(r.response.status) + ").";
      } else {
        success = true;
        result = std::move(r.response.body);
      }
    }
    done.store(true, std::memory_order_release);
  }
};

MyHttpWebResponse::MyHttpWebResponse(const std::string& url) : exchange_(std::make_shared<Exchange>()) {
  exchange_->request = engine::HttpRequest::Create(url, &exchange_->createError);
}

MyHttpWebResponse::~MyHttpWebResponse() = default;

engine::HttpRequest* MyHttpWebResponse::Request() const { return exchange_->request.get(); }

std::shared_ptr<engine::HttpRequest> MyHttpWebResponse::SharedRequest() const {
  if (!exchange_->request) return nullptr;
  // The pointer addresses the request but counts as an owner of the whole Exchange, so no second
  // deleter is involved.
  return std::shared_ptr<engine::HttpRequest>(exchange_, exchange_->request.get());
}

void MyHttpWebResponse::Start() {
  if (exchange_->started) return;
  exchange_->started = true;
  std::shared_ptr<Exchange> exchange = exchange_;
  if (!engine::ThreadPool::QueueUserWorkItem([exchange] { exchange->Run(); })) {
    // A refused item never runs, so the outcome is filled in here; otherwise keepWaiting would
    // stay true for good.
    Logger::LogException("MyHttpWebResponse: the thread pool refused the exchange");
    exchange->success = false;
    exchange->result = "The thread pool is shut down";
    exchange->done.store(true, std::memory_order_release);
  }
}

bool MyHttpWebResponse::keepWaiting() const { return !exchange_->done.load(std::memory_order_acquire); }

bool MyHttpWebResponse::Success() const { return exchange_->success; }

const std::string& MyHttpWebResponse::Result() const { return exchange_->result; }
