#pragma once
// The error a failing phone bridge call raises to its caller: a missing class, a missing
// method, arguments no method takes, a result of the wrong type, or a failure inside the call.
#include <stdexcept>
#include <string>

namespace engine {

class BridgeError : public std::runtime_error {
 public:
  explicit BridgeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
