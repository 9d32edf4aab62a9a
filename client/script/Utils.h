#pragma once
// Small operations the system's own code uses: array access with a default, swaps, saving
// bytes, version texts, byte comparison, descendants' components, phone bridge calls and the
// quit question. Not visible to scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/android/AndroidBridge.h"
#include "engine/core/GameObject.h"

namespace HelpLuaCommon {

class Utils {
 public:
  template <class T>
  static T Fetch(const std::vector<T>* array, int index, T fallback) {
    if (!array || index < 0 || static_cast<size_t>(index) >= array->size()) return fallback;
    return (*array)[static_cast<size_t>(index)];
  }
  template <class T>
  static void Swap(T& a, T& b) {
    std::swap(a, b);
  }
  template <class T>
  static void Swap(std::vector<T>& array, size_t i, size_t j) {
    std::swap(array.at(i), array.at(j));
  }
  // Nothing for none; otherwise creates or overwrites the file. False when it could not be written.
  static bool SaveByteArray(const std::optional<std::vector<uint8_t>>& bytes, const std::string& path);
  static std::optional<std::vector<int32_t>> GetVersionSegments(std::string_view text);
  static bool IsVersion(std::string_view text) { return GetVersionSegments(text).has_value(); }
  static bool IsLargerOrEqual(std::string_view a, std::string_view b);
  static bool IsSame(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { return a == b; }
  // The components of type T on every descendant (not the object itself), depth first in child
  // order, each child's own before its descendants'.
  template <class T>
  static std::vector<T*> GetAllChildWithComponent(const engine::GameObject* object) {
    std::vector<T*> out;
    if (object)
      for (engine::Transform* child : object->transform()->children()) Collect(child, out);
    return out;
  }
  // A static method of a phone-side class; failures reach the caller as engine::BridgeError.
  static void ExecutionAndroidApi(std::string_view cls, std::string_view method, const engine::BridgeArgs& args = {}) {
    engine::AndroidBridge::Execute(cls, method, args);
  }
  static bool ExecutionAndroidApiBool(std::string_view cls, std::string_view method, const engine::BridgeArgs& args = {}) {
    return engine::AndroidBridge::ExecuteBool(cls, method, args);
  }
  template <class T>
  static T ExecutionAndroidApi(std::string_view cls, std::string_view method, const engine::BridgeArgs& args = {}) {
    return engine::AndroidBridge::ExecuteResult<T>(cls, method, args);
  }
  static void AskQuitGame();

 private:
  template <class T>
  static void Collect(engine::Transform* t, std::vector<T*>& out) {
    for (T* c : t->gameObject()->GetComponents<T>()) out.push_back(c);
    for (engine::Transform* child : t->children()) Collect(child, out);
  }
};

}  // namespace HelpLuaCommon
