#pragma once
// The fields of each component type by name, so documents can set them from JSON and write
// them back (a document read and written again is the same document). References to objects
// of the same document are written {"ref":"Root/Child"} (with "component":"Type" for a
// component); assets {"asset":"assets/hotres/x.png"}.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetType.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

using Json = nlohmann::json;
using AssetResolver = std::function<std::shared_ptr<Object>(std::string_view path, AssetType type)>;

// What a setter may resolve while a document is built.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  virtual GameObject* ResolveObject(const Json& value) const = 0;
  virtual Component* ResolveComponent(const Json& value) const = 0;
  virtual std::shared_ptr<Object> ResolveAsset(const Json& value, AssetType type) const = 0;
};

// What a getter may refer to while a document is written.
class FieldWriter {
 public:
  virtual ~FieldWriter() = default;
  // Null for objects outside the document.
  virtual Json RefTo(const GameObject* object) const = 0;
  virtual Json RefTo(const Component* component) const = 0;
  virtual Json AssetRef(const std::shared_ptr<Object>& asset) const = 0;
};

struct ComponentField {
  std::string name;
  std::function<void(Component&, const Json&, const FieldReader&)> set;
  std::function<Json(const Component&, const FieldWriter&)> get;
};

class ComponentFields {
 public:
  static ComponentFields& Instance();

  // Adds (or replaces) one field of a component type.
  void Add(std::string_view typeName, ComponentField field);
  // The fields of a type, in the order added; empty when none.
  const std::vector<ComponentField>& Of(std::string_view typeName) const;

  // Shorthands for plain values: getter and setter member functions of T.
  template <class T, class G, class S>
  void AddValue(std::string_view typeName, std::string name, G (T::*get)() const, void (T::*set)(S)) {
    using V = std::decay_t<G>;
    Add(typeName, {name,
                   [set](Component& c, const Json& j, const FieldReader&) { (static_cast<T&>(c).*set)(FromJson<V>(j)); },
                   [get](const Component& c, const FieldWriter&) { return ToJson((static_cast<const T&>(c).*get)()); }});
  }

  template <class V>
  static V FromJson(const Json& j);
  static Json ToJson(float v) { return v; }
  static Json ToJson(double v) { return v; }
  static Json ToJson(int v) { return v; }
  static Json ToJson(bool v) { return v; }
  static Json ToJson(const std::string& v) { return v; }
  static Json ToJson(const glm::vec2& v) { return Json::array({v.x, v.y}); }
  static Json ToJson(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static Json ToJson(const glm::vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }

  // Registers the engine's own component types (cameras, renderers, audio sources) with
  // ComponentRegistry and their fields here; runs once.
  static void RegisterBuiltins();

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<ComponentField>, Hash, std::equal_to<>> fields_;
};

template <>
float ComponentFields::FromJson<float>(const Json& j);
template <>
double ComponentFields::FromJson<double>(const Json& j);
template <>
int ComponentFields::FromJson<int>(const Json& j);
template <>
bool ComponentFields::FromJson<bool>(const Json& j);
template <>
std::string ComponentFields::FromJson<std::string>(const Json& j);
template <>
glm::vec2 ComponentFields::FromJson<glm::vec2>(const Json& j);
template <>
glm::vec3 ComponentFields::FromJson<glm::vec3>(const Json& j);
template <>
glm::vec4 ComponentFields::FromJson<glm::vec4>(const Json& j);

}  // namespace engine
