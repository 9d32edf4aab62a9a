#pragma once
// Field shorthands for documents (prefabs, scenes) whose components point at each other:
// a Ref<T> member written {"ref":"Root/Child","component":"Type"}, a game object written
// {"ref":"Root/Child"}, and enumerations written as their numbers.
#include <string>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Object.h"

namespace engine {

class DocumentFields {
 public:
  template <class Owner, class T>
  static ComponentField ComponentRef(std::string name, Ref<T> Owner::*member) {
    return {std::move(name),
            [member](Component& c, const Json& j, const FieldReader& r) {
              static_cast<Owner&>(c).*member = dynamic_cast<T*>(r.ResolveComponent(j));
            },
            [member](const Component& c, const FieldWriter& w) {
              return w.RefTo(static_cast<const Component*>((static_cast<const Owner&>(c).*member).Get()));
            }};
  }

  template <class Owner>
  static ComponentField ObjectRef(std::string name, Ref<GameObject> Owner::*member) {
    return {std::move(name),
            [member](Component& c, const Json& j, const FieldReader& r) {
              static_cast<Owner&>(c).*member = r.ResolveObject(j);
            },
            [member](const Component& c, const FieldWriter& w) {
              return w.RefTo(static_cast<const GameObject*>((static_cast<const Owner&>(c).*member).Get()));
            }};
  }

  // A public data member of a plain type (bool, int, float, string, glm vectors).
  template <class Owner, class V>
  static ComponentField Member(std::string name, V Owner::*member) {
    return {std::move(name),
            [member](Component& c, const Json& j, const FieldReader&) {
              static_cast<Owner&>(c).*member = ComponentFields::FromJson<V>(j);
            },
            [member](const Component& c, const FieldWriter&) {
              return ComponentFields::ToJson(static_cast<const Owner&>(c).*member);
            }};
  }

  // An enumeration member as its number, kept within 0 .. last.
  template <class Owner, class E>
  static ComponentField EnumMember(std::string name, E Owner::*member, E last) {
    return {std::move(name),
            [member, last](Component& c, const Json& j, const FieldReader&) {
              int v = ComponentFields::FromJson<int>(j);
              if (v < 0 || v > static_cast<int>(last)) v = 0;
              static_cast<Owner&>(c).*member = static_cast<E>(v);
            },
            [member](const Component& c, const FieldWriter&) {
              return Json(static_cast<int>(static_cast<const Owner&>(c).*member));
            }};
  }

  // An enumeration behind a getter and setter.
  template <class Owner, class E>
  static ComponentField EnumValue(std::string name, E (Owner::*get)() const, void (Owner::*set)(E), E last) {
    return {std::move(name),
            [set, last](Component& c, const Json& j, const FieldReader&) {
              int v = ComponentFields::FromJson<int>(j);
              if (v < 0 || v > static_cast<int>(last)) v = 0;
              (static_cast<Owner&>(c).*set)(static_cast<E>(v));
            },
            [get](const Component& c, const FieldWriter&) {
              return Json(static_cast<int>((static_cast<const Owner&>(c).*get)()));
            }};
  }
};

}  // namespace engine
