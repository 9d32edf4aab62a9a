#pragma once
// Component types by registered name, so that documents and scripts can add components by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Behaviour.h"

namespace engine {

class ComponentRegistry {
 public:
  struct Entry {
    std::function<std::unique_ptr<Component>()> make;
    uint8_t hooks = Behaviour::kNone;
  };

  static ComponentRegistry& Instance();

  template <class T>
  void Register(std::string name) {
    Entry entry;
    entry.make = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (std::is_base_of_v<Behaviour, T>) entry.hooks = Behaviour::HooksOf<T>();
    entries_[std::move(name)] = std::move(entry);
  }

  // A type whose new instances need set-up beyond construction.
  template <class T>
  void Register(std::string name, std::function<std::unique_ptr<T>()> make) {
    Entry entry;
    entry.make = [make] { return std::unique_ptr<Component>(make()); };
    if constexpr (std::is_base_of_v<Behaviour, T>) entry.hooks = Behaviour::HooksOf<T>();
    entries_[std::move(name)] = std::move(entry);
  }

  const Entry* Find(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

}  // namespace engine
