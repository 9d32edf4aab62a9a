#include "client/net/TranslateApi.h"

#include <charconv>
#include <mutex>

#include "client/util/Logger.h"
#include "engine/web/HttpRequest.h"

namespace {

std::mutex stateMutex;
TranslateApi::Settings settings;
std::string storedSeed;
bool fetchedOnce = false;

int32_t ToInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
uint32_t ToUint32(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }

// Each step is three characters: the combine ('+' add, else xor), the shift ('+' unsigned right,
// else left) and the amount (a digit, or a letter from 'a' = 10).
int64_t Mix(int64_t a, const std::string& steps) {
  for (size_t c = 0; c + 2 < steps.size(); c += 3) {
    const char amountChar = steps[c + 2];
    const int amount = (amountChar >= 'a' ? amountChar - 87 : amountChar - '0') & 31;
    const int64_t d = steps[c + 1] == '+' ? static_cast<int64_t>(ToUint32(a) >> amount)
                                          : static_cast<int64_t>(static_cast<int32_t>(ToUint32(a) << amount));
    a = steps[c] == '+' ? static_cast<int64_t>(ToInt32(a + d)) : static_cast<int64_t>(ToInt32(a) ^ ToInt32(d));
  }
  return a;
}

bool ParseSeed(const std::string& seed, int64_t& first, int64_t& second) {
  const auto dot = seed.find('.');
  if (dot == std::string::npos) return false;
  const char* begin = seed.data();
  auto r1 = std::from_chars(begin, begin + dot, first);
  auto r2 = std::from_chars(begin + dot + 1, begin + seed.size(), second);
  return r1.ec == std::errc() && r1.ptr == begin + dot && r2.ec == std::errc() && r2.ptr == begin + seed.size();
}

std::string ReadPage(const std::string& url, uint64_t maxBytes) {
  auto request = engine::HttpRequest::Create(url);
  if (!request) return {};
  request->maxResponseBytes = maxBytes;
  request->timeoutMs = 15000;
  engine::HttpResult r = request->GetResponse();
  if (!r.ok || r.response.status >= 400) return {};
  return r.response.body;
}

}  // namespace

void TranslateApi::Configure(const Settings& s) {
  std::lock_guard lock(stateMutex);
  settings = s;
}

TranslateApi::Settings TranslateApi::CurrentSettings() {
  std::lock_guard lock(stateMutex);
  return settings;
}

void TranslateApi::ResetStoredSeed() {
  std::lock_guard lock(stateMutex);
  storedSeed.clear();
  fetchedOnce = false;
}

std::string TranslateApi::SeedFromPage(const std::string& page) {
  const auto start = page.find("tkk:");
  const auto end = page.find("experiment_ids");
  if (start == std::string::npos || end == std::string::npos) return {};
  const size_t from = start + 5;
  if (end < 2 || end - 2 < from) return {};
  return page.substr(from, end - 2 - from);
}

std::string TranslateApi::Compute(const std::string& text, const std::string& seed) {
  const Settings s = CurrentSettings();
  int64_t first = 0, second = 0;
  if (!ParseSeed(seed, first, second) && !ParseSeed(s.defaultSeed, first, second)) first = second = 0;
  int64_t a = first;
  for (unsigned char byte : text) {
    a += byte;
    a = Mix(a, s.perByteSteps);
  }
  a = Mix(a, s.finalSteps);
  int64_t mixed = ToInt32(a) ^ ToInt32(second);
  if (mixed < 0) mixed = (mixed & 2147483647) + 2147483648LL;
  const int64_t modulus = s.modulus > 0 ? s.modulus : 1000000;
  mixed %= modulus;
  return std::to_string(mixed) + "." + std::to_string(ToInt32(mixed) ^ ToInt32(first));
}

std::string TranslateApi::TK(const std::string& text, const std::string& seed, const std::string& pageUrl) {
  std::string useSeed;
  bool fetch = false;
  uint64_t maxPage = 0;
  {
    std::lock_guard lock(stateMutex);
    if (!seed.empty()) storedSeed = seed;
    else if (!fetchedOnce) fetch = true;
    fetchedOnce = fetchedOnce || fetch;
    maxPage = settings.maxPageBytes;
  }
  if (fetch) {
    const std::string fetched = SeedFromPage(ReadPage(pageUrl, maxPage));
    std::lock_guard lock(stateMutex);
    storedSeed = fetched;
  }
  {
    std::lock_guard lock(stateMutex);
    Logger::LogYellow("TKK" + storedSeed);
    useSeed = storedSeed.empty() ? settings.defaultSeed : storedSeed;
  }
  return Compute(text, useSeed);
}
