/*
 * Reads, matches and prints the variant behind a bridge argument or result. Readers fall back
 * instead of throwing on a type mismatch, while Fits holds the conversion rules that method lookup
 * depends on. The type is the variant's index, so BridgeType and the variant's alternatives must
 * keep the same order.
 */
#include "engine/android/BridgeValue.h"

#include <cstdio>

namespace engine {

bool BridgeValue::AsBool(bool fallback) const {
  if (auto* v = std::get_if<bool>(&value_)) return *v;
  return fallback;
}

int64_t BridgeValue::AsInt(int64_t fallback) const {
  if (auto* v = std::get_if<int64_t>(&value_)) return *v;
  return fallback;
}

double BridgeValue::AsDouble(double fallback) const {
  if (auto* v = std::get_if<double>(&value_)) return *v;
  if (auto* v = std::get_if<int64_t>(&value_)) return static_cast<double>(*v);
  return fallback;
}

std::string BridgeValue::AsString(std::string_view fallback) const {
  if (auto* v = std::get_if<std::string>(&value_)) return *v;
  return std::string(fallback);
}

std::shared_ptr<BridgeObject> BridgeValue::AsObject() const {
  if (auto* v = std::get_if<std::shared_ptr<BridgeObject>>(&value_)) return *v;
  return nullptr;
}

bool BridgeValue::Fits(BridgeType param) const {
  BridgeType t = type();
  if (param == BridgeType::Any || param == t) return true;
  // Null fits only texts, objects and Any, so a body with a String parameter may receive null and
  // read it through AsString as the empty fallback.
  if (t == BridgeType::Null) return param == BridgeType::String || param == BridgeType::Object;
  return t == BridgeType::Int && param == BridgeType::Double;
}

std::string_view BridgeValue::TypeName(BridgeType type) {
  switch (type) {
    case BridgeType::Null: return "null";
    case BridgeType::Bool: return "boolean";
    case BridgeType::Int: return "integer";
    case BridgeType::Double: return "double";
    case BridgeType::String: return "text";
    case BridgeType::Object: return "object";
    case BridgeType::Any: return "any";
  }
  return "?";
}

std::string BridgeValue::ToString() const {
  switch (type()) {
    case BridgeType::Null: return "null";
    case BridgeType::Bool: return AsBool() ? "true" : "false";
    case BridgeType::Int: return std::to_string(AsInt());
    case BridgeType::Double: {
      char buf[32];
      // %g keeps six significant digits, so 1234567.0 prints as 1.23457e+06; the text cannot
      // restore the exact value.
      std::snprintf(buf, sizeof buf, "%g", AsDouble());
      return buf;
    }
    case BridgeType::String: return "\"" + AsString() + "\"";
    // An empty shared_ptr is stored as Null on construction, so this branch counts on a handle
    // that points to an object.
    case BridgeType::Object: return "object:" + AsObject()->className();
    case BridgeType::Any: break;
  }
  return "?";
}

// Alternatives must match before values do: Int 1 differs from Double 1.0. Objects compare by
// pointer, not by class name.
bool BridgeValue::operator==(const BridgeValue& other) const { return value_ == other.value_; }

}  // namespace engine
