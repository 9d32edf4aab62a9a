/*
 * Runs one HTTP exchange to its end on the calling thread through a libcurl easy handle. Create
 * lets a request exist only once its URL has passed the check. GetResponse copies the request's
 * fields into curl options and blocks while OnHeader and OnBody fill an Exchange on its stack. The
 * outcome is then sorted into too large, transfer failure or response, and only the last sets
 * `ok`.
 */
#include "engine/web/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/WorkInFlight.h"
#include "engine/web/WebTransport.h"

namespace engine {
namespace {

// Per-call state that both callbacks reach through curl's user pointer. It lives on GetResponse's
// stack, so it is valid just as long as the transfer runs.
struct Exchange {
  const HttpRequest* request;
  HttpResponse response;
  bool tooLarge = false;
};

// Returning a count other than `n` makes libcurl abort the transfer with a write error, which is
// how the size limit stops it. A body of exactly maxResponseBytes still passes, since only a
// larger sum is refused.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  if (ex->response.body.size() + n > ex->request->maxResponseBytes) {
    ex->tooLarge = true;
    return 0;
  }
  ex->response.body.append(data, n);
  WorkInFlight::Moved();
  return n;
}

// After the first erase a blank string is already empty, so the second erase has nothing to
// remove.
std::string Trim(std::string s) {
  auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// libcurl calls this once per header line, the status line and the closing blank line included.
// The data is not null-terminated, so the line is built from its length.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  if (line.starts_with("HTTP/")) {
    ex->response.headers.clear();  // a new response after a redirect or 100-continue
    return n;
  }
  const auto colon = line.find(':');
  if (colon != std::string::npos) ex->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  return n;
}

}  // namespace

std::unique_ptr<HttpRequest> HttpRequest::Create(const std::string& url, std::string* error) {
  std::string why;
  auto checked = WebTransport::CheckUrl(url, why);
  if (!checked) {
    if (error) *error = why;
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<HttpRequest>(new HttpRequest(*checked));
}

HttpResult HttpRequest::GetResponse() const {
  HttpResult result;
  CURL* easy = curl_easy_init();
  if (!easy) {
    result.error = "Out of memory: could not create a transfer";
    return result;
  }
  Exchange ex{this, {}, false};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_slist* headerList = nullptr;
  for (const auto& [name, value] : headers) headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
  if (!contentType.empty()) headerList = curl_slist_append(headerList, ("Content-Type: " + contentType).c_str());

  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // Keeps libcurl from using signals for its timeouts, which is needed when transfers run on
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // The option takes whole seconds: 300000 ms gives 300, while 500 ms would give 0, which turns
  // the check off, so 1 is the least.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, readWriteTimeoutMs / 1000));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  // An empty POST or PUT still goes through here, so it is sent with a body of length 0. libcurl
  // does not copy the data, so `body` must stay unchanged until the transfer ends. The explicit
  // size lets zero bytes through.
  if (!body.empty() || method == "POST" || method == "PUT") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode code = curl_easy_perform(easy);
  // Tested before `code`, because stopping in OnBody also makes curl report a write error, which
  // would hide the real reason.
  if (ex.tooLarge) {
    result.error = "The response is larger than the limit of " + std::to_string(maxResponseBytes) + " bytes";
  } else if (code != CURLE_OK) {
    result.error = WebTransport::Describe(code, errorBuffer);
  } else {
    result.ok = true;
    // The status is written into ex.response before the move below and while the handle still
    // exists.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &ex.response.status);
    result.response = std::move(ex.response);
  }
  // libcurl uses the list without copying it, so it can be freed only after the transfer.
  curl_slist_free_all(headerList);
  curl_easy_cleanup(easy);
  return result;
}

}  // namespace engine
