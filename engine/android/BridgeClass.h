#pragma once
// A phone-side class reached by name: a table of static methods, each with the argument types
// it takes. Overloads (one name, several argument lists) are allowed. Methods may be called
// from any thread; a class keeps its own state thread-safe.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/android/BridgeError.h"
#include "engine/android/BridgeValue.h"

namespace engine {

class BridgeClass {
 public:
  using Method = std::function<BridgeValue(const BridgeArgs& args)>;

  explicit BridgeClass(std::string name);
  virtual ~BridgeClass();
  BridgeClass(const BridgeClass&) = delete;
  BridgeClass& operator=(const BridgeClass&) = delete;

  const std::string& name() const { return name_; }

  // Adds a static method taking exactly `params` (BridgeType::Any takes any one value).
  void Define(std::string method, std::vector<BridgeType> params, Method body);
  // Adds a static method taking any arguments.
  void DefineVariadic(std::string method, Method body);
  virtual bool HasMethod(std::string_view method) const;

  // Calls the method whose parameters fit the arguments. Throws BridgeError when there is no
  // such method or the method fails (any exception from the body is turned into one).
  virtual BridgeValue CallStatic(std::string_view method, const BridgeArgs& args);

 private:
  struct Entry {
    std::string name;
    bool variadic = false;
    std::vector<BridgeType> params;
    Method body;
  };
  std::string name_;
  mutable std::mutex mutex_;
  std::vector<Entry> methods_;
};

}  // namespace engine
