/*
 * Replaces the base class's lookup with a map of scripted bodies keyed by name alone, so argument
 * types are not checked and methods added through Define are not consulted. Answer and Fail are
 * wrappers that store a body through Handle. The script, the call log and the accept flag share
 * one mutex, which is released before a body runs.
 */
#include "engine/android/FakeBridgeClass.h"

namespace engine {

FakeBridgeClass::FakeBridgeClass(std::string name) : BridgeClass(std::move(name)) {}

void FakeBridgeClass::Answer(std::string method, BridgeValue result) {
  Handle(std::move(method), [result](const BridgeArgs&) { return result; });
}

void FakeBridgeClass::Fail(std::string method, std::string message) {
  Handle(std::move(method), [message](const BridgeArgs&) -> BridgeValue { throw BridgeError(message); });
}

void FakeBridgeClass::Handle(std::string method, Method body) {
  std::lock_guard lock(fakeMutex_);
  // Scripting a name again replaces its earlier body, so the latest Answer, Fail or Handle wins.
  scripted_.insert_or_assign(std::move(method), std::move(body));
}

void FakeBridgeClass::AcceptUnscripted(bool accept) {
  std::lock_guard lock(fakeMutex_);
  acceptUnscripted_ = accept;
}

std::vector<FakeBridgeClass::Call> FakeBridgeClass::calls() const {
  std::lock_guard lock(fakeMutex_);
  return calls_;
}

size_t FakeBridgeClass::CallCount(std::string_view method) const {
  std::lock_guard lock(fakeMutex_);
  size_t n = 0;
  for (const Call& c : calls_)
    if (c.method == method) ++n;
  return n;
}

void FakeBridgeClass::ClearCalls() {
  std::lock_guard lock(fakeMutex_);
  calls_.clear();
}

bool FakeBridgeClass::HasMethod(std::string_view method) const {
  std::lock_guard lock(fakeMutex_);
  return acceptUnscripted_ || scripted_.find(method) != scripted_.end();
}

BridgeValue FakeBridgeClass::CallStatic(std::string_view method, const BridgeArgs& args) {
  Method body;
  bool accept = false;
  {
    std::lock_guard lock(fakeMutex_);
    // Logged before the lookup, so calls that raise or are unscripted are counted too.
    calls_.push_back({std::string(method), args});
    // The body is copied so that it can run unlocked and may itself script methods or inspect the
    // calls.
    if (auto it = scripted_.find(method); it != scripted_.end()) body = it->second;
    accept = acceptUnscripted_;
  }
  if (!body) {
    if (accept) return {};
    throw BridgeError("no such method: " + name() + "." + std::string(method));
  }
  try {
    return body(args);
  } catch (const BridgeError&) {
    // Passed on unchanged, so a message given to Fail arrives without the class and method prefix.
    throw;
  } catch (const std::exception& e) {
    throw BridgeError(name() + "." + std::string(method) + " failed: " + e.what());
  }
}

}  // namespace engine
