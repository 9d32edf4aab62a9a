#pragma once
// The app's phone-side classes, reached by class name and static method name, and the
// receivers their later answers are sent to.
//
// Classes: a registry by name; on first use it holds the desktop implementations of every
// class the game calls (DeviceUtils, the advert, social and game-service bridges, the package
// reader), which answer as a phone without those services would. Tests register fakes over them.
//
// Calls: three forms. Execute logs "ExecutionAndroidApi:" + class + ",apiName:" + method to the
// engine's log before calling; ExecuteBool and ExecuteResult<T> do not log. Every form raises a
// failure to its caller as a BridgeError: a class or method that does not exist, arguments no
// method takes, a result of another type than asked for, or a failure inside the call. A null
// result reads as the empty value of the asked type (false, 0, empty text). Callers that have a
// fallback (the country code, the CPU name) catch the error and use it.
//
// Answers: SendMessage may be called from any thread; messages are queued under a lock and
// delivered on the main thread, in the order sent, by Pump (or by the hook AttachTo installs in
// the world's "after all updates" phase). Each message goes to the active game object of that
// name: every behaviour on it is offered OnReceiveMessage(method, text). A message to an object
// that does not exist, or that no behaviour takes, is logged and dropped. Messages sent while a
// pump delivers wait for the next pump.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/android/BridgeClass.h"
#include "engine/android/BridgeError.h"
#include "engine/android/BridgeValue.h"

namespace engine {

class World;

class AndroidBridge {
 public:
  // --- Classes ------------------------------------------------------------------------------
  // Registers (or replaces) a class under its own name, or under `name`.
  static void RegisterClass(std::shared_ptr<BridgeClass> cls);
  static void RegisterClass(std::string name, std::shared_ptr<BridgeClass> cls);
  static bool UnregisterClass(std::string_view name);
  static std::shared_ptr<BridgeClass> FindClass(std::string_view name);
  // Drops every registration and puts the desktop classes back (tests).
  static void ResetClasses();
  static void RegisterDesktopClasses();

  // --- Calls --------------------------------------------------------------------------------
  static void Execute(std::string_view className, std::string_view method, const BridgeArgs& args = {});
  static bool ExecuteBool(std::string_view className, std::string_view method, const BridgeArgs& args = {});
  // T is bool, int, int64_t, float, double, std::string or BridgeValue.
  template <class T>
  static T ExecuteResult(std::string_view className, std::string_view method, const BridgeArgs& args = {});
  // The call itself, no log; the result as it came.
  static BridgeValue Call(std::string_view className, std::string_view method, const BridgeArgs& args = {});

  // The app's current activity, handed to classes that need one (Reader.Open); null when unset.
  static BridgeValue CurrentActivity();
  static void SetCurrentActivity(BridgeValue activity);

  // --- Answers ------------------------------------------------------------------------------
  static void SendMessage(std::string objectName, std::string methodName, std::string text);
  static size_t PendingMessages();
  // Delivers the messages queued so far to objects of `world`; returns how many were taken.
  static size_t Pump(World& world);
  // Pumps `world` in its "after all updates" phase every frame; returns the hook id.
  static int AttachTo(World& world);
  static void ClearMessages();

 private:
  template <class T>
  static T Convert(const BridgeValue& value, std::string_view className, std::string_view method);
  [[noreturn]] static void WrongResult(const BridgeValue& value, std::string_view wanted,
                                       std::string_view className, std::string_view method);
};

template <class T>
T AndroidBridge::ExecuteResult(std::string_view className, std::string_view method, const BridgeArgs& args) {
  return Convert<T>(Call(className, method, args), className, method);
}

template <class T>
T AndroidBridge::Convert(const BridgeValue& value, std::string_view className, std::string_view method) {
  if constexpr (std::is_same_v<T, BridgeValue>) {
    return value;
  } else {
    if (value.isNull()) return T{};
    if constexpr (std::is_same_v<T, bool>) {
      if (value.type() != BridgeType::Bool) WrongResult(value, "boolean", className, method);
      return value.AsBool();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (value.type() != BridgeType::String) WrongResult(value, "text", className, method);
      return value.AsString();
    } else if constexpr (std::is_integral_v<T>) {
      if (value.type() != BridgeType::Int) WrongResult(value, "integer", className, method);
      int64_t n = value.AsInt();
      if (n < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          n > static_cast<int64_t>(std::numeric_limits<T>::max()))
        WrongResult(value, "integer in range", className, method);
      return static_cast<T>(n);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!value.Fits(BridgeType::Double)) WrongResult(value, "number", className, method);
      return static_cast<T>(value.AsDouble());
    } else {
      static_assert(std::is_same_v<T, void>, "unsupported bridge result type");
    }
  }
}

}  // namespace engine
