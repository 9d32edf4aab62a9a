/*
 * Keeps a table of named methods and runs the one whose parameters fit a call. Definitions append
 * to the table and calls scan it under one mutex, but a body runs on a copy after the mutex is
 * released. Whatever a body throws reaches the caller as a BridgeError.
 */
#include "engine/android/BridgeClass.h"

#include <exception>

namespace engine {

namespace {

std::string Describe(const BridgeArgs& args) {
  std::string out = "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += BridgeValue::TypeName(args[i].type());
  }
  return out + ")";
}

}  // namespace

BridgeClass::BridgeClass(std::string name) : name_(std::move(name)) {}
BridgeClass::~BridgeClass() = default;

void BridgeClass::Define(std::string method, std::vector<BridgeType> params, Method body) {
  std::lock_guard lock(mutex_);
  methods_.push_back({std::move(method), false, std::move(params), std::move(body)});
}

void BridgeClass::DefineVariadic(std::string method, Method body) {
  std::lock_guard lock(mutex_);
  methods_.push_back({std::move(method), true, {}, std::move(body)});
}

bool BridgeClass::HasMethod(std::string_view method) const {
  std::lock_guard lock(mutex_);
  for (const Entry& e : methods_)
    if (e.name == method) return true;
  return false;
}

BridgeValue BridgeClass::CallStatic(std::string_view method, const BridgeArgs& args) {
  Method body;
  bool named = false;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& e : methods_) {
      if (e.name != method) continue;
      named = true;
      // The size check comes first so that the loop can index params by i. For params {Double},
      // one Int argument fits, while two arguments fail before their types are examined.
      bool fits = e.variadic || e.params.size() == args.size();
      for (size_t i = 0; fits && !e.variadic && i < args.size(); ++i) fits = args[i].Fits(e.params[i]);
      if (fits) {
        // The first fit in definition order wins, not the closest: if a Double overload precedes
        // an Int one, an Int argument runs the Double body. Copying lets that body call this class
        // again without deadlocking on the non-recursive mutex.
        body = e.body;
        break;
      }
    }
  }
  std::string where = name_ + "." + std::string(method);
  if (!body) {
    if (named) throw BridgeError("no method " + where + " takes the arguments " + Describe(args));
    throw BridgeError("no such method: " + where);
  }
  try {
    return body(args);
  } catch (const BridgeError&) {
    throw;
  } catch (const std::exception& e) {
    throw BridgeError(where + " failed: " + e.what());
  } catch (...) {
    throw BridgeError(where + " failed");
  }
}

}  // namespace engine
