#pragma once
// A stand-in phone class for tests: records every call and answers with scripted results.
// A method that is not scripted does not exist (the call raises, as on a phone without it),
// unless unscripted calls are accepted, in which case it answers null.
#include <map>
#include <string>
#include <vector>

#include "engine/android/BridgeClass.h"

namespace engine {

class FakeBridgeClass : public BridgeClass {
 public:
  struct Call {
    std::string method;
    BridgeArgs args;
  };

  explicit FakeBridgeClass(std::string name);

  // Every call of `method` answers `result`.
  void Answer(std::string method, BridgeValue result);
  // Every call of `method` raises a BridgeError with `message`.
  void Fail(std::string method, std::string message);
  // Every call of `method` runs `body` (which may throw).
  void Handle(std::string method, Method body);
  void AcceptUnscripted(bool accept);

  std::vector<Call> calls() const;
  size_t CallCount(std::string_view method) const;
  void ClearCalls();

  bool HasMethod(std::string_view method) const override;
  BridgeValue CallStatic(std::string_view method, const BridgeArgs& args) override;

 private:
  mutable std::mutex fakeMutex_;
  std::map<std::string, Method, std::less<>> scripted_;
  std::vector<Call> calls_;
  bool acceptUnscripted_ = false;
};

}  // namespace engine
