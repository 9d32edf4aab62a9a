#pragma once
// One argument or result of a phone bridge call: null, a boolean, a 64-bit integer, a double,
// a text, or an object handle (such as the current activity).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class BridgeType { Null, Bool, Int, Double, String, Object, Any };

// An object living on the phone side; only its class name is visible to the game.
class BridgeObject {
 public:
  explicit BridgeObject(std::string className) : className_(std::move(className)) {}
  virtual ~BridgeObject() = default;
  const std::string& className() const { return className_; }

 private:
  std::string className_;
};

class BridgeValue {
 public:
  BridgeValue() = default;
  BridgeValue(std::nullptr_t) {}
  BridgeValue(bool value) : value_(value) {}
  BridgeValue(int value) : value_(static_cast<int64_t>(value)) {}
  BridgeValue(int64_t value) : value_(value) {}
  BridgeValue(double value) : value_(value) {}
  BridgeValue(float value) : value_(static_cast<double>(value)) {}
  BridgeValue(std::string value) : value_(std::move(value)) {}
  BridgeValue(std::string_view value) : value_(std::string(value)) {}
  BridgeValue(const char* value) : value_(std::string(value)) {}
  BridgeValue(std::shared_ptr<BridgeObject> value) {
    if (value) value_ = std::move(value);
  }

  BridgeType type() const { return static_cast<BridgeType>(value_.index()); }
  bool isNull() const { return type() == BridgeType::Null; }

  // The value when it has that type, otherwise the fallback (an Int reads as a Double too).
  bool AsBool(bool fallback = false) const;
  int64_t AsInt(int64_t fallback = 0) const;
  double AsDouble(double fallback = 0) const;
  std::string AsString(std::string_view fallback = {}) const;
  std::shared_ptr<BridgeObject> AsObject() const;

  // Whether this value can be passed where a parameter of `param` type is declared: null goes
  // to texts and objects, an integer to a double.
  bool Fits(BridgeType param) const;

  // For logs and error texts: null, true, 42, 1.5, "text", object:android.app.Activity.
  std::string ToString() const;
  static std::string_view TypeName(BridgeType type);

  bool operator==(const BridgeValue& other) const;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<BridgeObject>> value_;
};

using BridgeArgs = std::vector<BridgeValue>;

}  // namespace engine
