#pragma once
// Moving C++ values to and from the Lua stack: LuaStack<T>::Is (does the value at an index fit a
// parameter of type T), Get and Push. Bound objects are full userdata boxes that carry their
// class and, for engine objects, the handle that tells when the object was destroyed.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/core/Object.h"
#include "engine/lua/LuaRef.h"

namespace engine {

// One bound class, shared by every state. The parent link and the cast to it let an object of a
// derived class be passed where its base is asked for, multiple inheritance included.
struct LuaClassInfo {
  const char* cppName = "";
  std::string name;                     // registration name, set when registered
  LuaClassInfo* parent = nullptr;
  void* (*toParent)(void*) = nullptr;   // this class's pointer -> parent class's pointer
  bool isEngineObject = false;
};

// Process-wide table from a C++ dynamic type to its class, so that a Component* that is really
// a LuaBehaviour is pushed with LuaBehaviour's members.
LuaClassInfo* LuaFindClassByType(std::type_index type);
void LuaRememberClassType(std::type_index type, LuaClassInfo* info);

template <class T>
LuaClassInfo& LuaClassOf() {
  static LuaClassInfo info = [] {
    LuaClassInfo i;
    i.cppName = typeid(T).name();
    i.isEngineObject = std::is_base_of_v<Object, T>;
    return i;
  }();
  return info;
}

// The userdata of a bound object.
struct LuaBox {
  static constexpr uint32_t kMagic = 0x4C424F58;  // "LBOX"
  uint32_t magic = kMagic;
  Handle handle;                     // engine objects: liveness; index 0 otherwise
  void* ptr = nullptr;               // as `cls` sees it
  const LuaClassInfo* cls = nullptr;
  std::shared_ptr<void> keep;        // owned or shared objects; empty when borrowed
};

// Errors raised from bindings. They never return.
[[noreturn]] void LuaRaise(lua_State* L, const char* format, ...);
[[noreturn]] void LuaRaiseDestroyed(lua_State* L, const LuaClassInfo* cls);

// The box at `index`, or null when the value is not a bound object.
inline LuaBox* LuaToBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  if (lua_objlen(L, index) < sizeof(LuaBox)) return nullptr;
  auto* box = static_cast<LuaBox*>(lua_touserdata(L, index));
  return box->magic == LuaBox::kMagic ? box : nullptr;
}

// Whether the box's object is gone (engine objects only; others live as long as their box).
inline bool LuaBoxDead(const LuaBox* box) {
  return box->handle.index != 0 && Object::Resolve(box->handle) == nullptr;
}

// The box's pointer as seen from class `target`, or null when the object is not of that class.
inline void* LuaCastBox(const LuaBox* box, const LuaClassInfo* target) {
  void* p = box->ptr;
  for (const LuaClassInfo* c = box->cls; c; c = c->parent) {
    if (c == target) return p;
    if (!c->toParent) return nullptr;
    p = c->toParent(p);
  }
  return nullptr;
}

inline bool LuaBoxIs(const LuaBox* box, const LuaClassInfo* target) {
  for (const LuaClassInfo* c = box->cls; c; c = c->parent)
    if (c == target) return true;
  return false;
}

// Pushes an object of class `cls` (pointer as that class sees it). `keep` shares ownership; an
// empty one borrows. Objects already pushed come back as the same userdata.
void LuaPushObject(lua_State* L, void* ptr, const LuaClassInfo* cls, Handle handle, std::shared_ptr<void> keep);

// Pushes the metatable of the value type registered under `key` (Vector3, Color...).
void LuaPushValueMeta(lua_State* L, int key);
enum LuaValueMeta { kMetaVector2 = 1, kMetaVector3, kMetaVector4, kMetaQuaternion, kMetaColor, kMetaRect };

// A colour and a rectangle as scripts see them; the engine's own colour type converts to these.
struct LuaColor {
  float r = 0, g = 0, b = 0, a = 1;
};
struct LuaRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// Any Lua value, passed through untouched: the parameter type for members that take anything.
struct LuaAny {
  lua_State* L = nullptr;
  int index = 0;
};

template <class T, class Enable = void>
struct LuaStack;

namespace lua_detail {
template <class T>
T* PointerOf(T* p) { return p; }

inline float Field(lua_State* L, int index, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, index);
  float v = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return v;
}
inline void SetField(lua_State* L, const char* name, double v) {
  lua_pushstring(L, name);
  lua_pushnumber(L, v);
  lua_rawset(L, -3);
}
inline int Abs(lua_State* L, int index) { return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1; }
}  // namespace lua_detail

// ---- scalars ----
template <>
struct LuaStack<bool> {
  static bool Is(lua_State* L, int i) { int t = lua_type(L, i); return t == LUA_TBOOLEAN || t == LUA_TNIL; }
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, int i) {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(lua_tonumber(L, i));
    } else {
      double d = lua_tonumber(L, i);
      if constexpr (std::is_signed_v<T>) return static_cast<T>(static_cast<int64_t>(d));
      else return static_cast<T>(d < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d));
    }
  }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_enum_v<T>>> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T Get(lua_State* L, int i) { return static_cast<T>(static_cast<int64_t>(lua_tonumber(L, i))); }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v))); }
};

template <>
struct LuaStack<std::string_view> {
  static bool Is(lua_State* L, int i) { int t = lua_type(L, i); return t == LUA_TSTRING || t == LUA_TNIL; }
  static std::string_view Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return s ? std::string_view(s, n) : std::string_view();
  }
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct LuaStack<std::string> {
  static bool Is(lua_State* L, int i) { return LuaStack<std::string_view>::Is(L, i); }
  static std::string Get(lua_State* L, int i) { return std::string(LuaStack<std::string_view>::Get(L, i)); }
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};
template <>
struct LuaStack<const char*> {
  static bool Is(lua_State* L, int i) { return LuaStack<std::string_view>::Is(L, i); }
  static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
  static void Push(lua_State* L, const char* v) { v ? lua_pushstring(L, v) : lua_pushnil(L); }
};

// ---- references and raw values ----
template <>
struct LuaStack<LuaRef> {
  static bool Is(lua_State*, int) { return true; }
  static LuaRef Get(lua_State* L, int i) { return LuaRef(L, i); }
  static void Push(lua_State* L, const LuaRef& r) { r.Push(L); }
};
// A reference that must hold a function (or nil).
struct LuaFunction : LuaRef {
  using LuaRef::LuaRef;
  LuaFunction() = default;
  explicit LuaFunction(LuaRef r) : LuaRef(std::move(r)) {}
};
template <>
struct LuaStack<LuaFunction> {
  static bool Is(lua_State* L, int i) { int t = lua_type(L, i); return t == LUA_TFUNCTION || t == LUA_TNIL; }
  static LuaFunction Get(lua_State* L, int i) { return LuaFunction(L, i); }
  static void Push(lua_State* L, const LuaFunction& r) { r.Push(L); }
};
// A reference that must hold a table (or nil).
struct LuaTable : LuaRef {
  using LuaRef::LuaRef;
  LuaTable() = default;
  explicit LuaTable(LuaRef r) : LuaRef(std::move(r)) {}
};
template <>
struct LuaStack<LuaTable> {
  static bool Is(lua_State* L, int i) { int t = lua_type(L, i); return t == LUA_TTABLE || t == LUA_TNIL; }
  static LuaTable Get(lua_State* L, int i) { return LuaTable(L, i); }
  static void Push(lua_State* L, const LuaTable& r) { r.Push(L); }
};
template <>
struct LuaStack<LuaAny> {
  static bool Is(lua_State*, int) { return true; }
  static LuaAny Get(lua_State* L, int i) { return LuaAny{L, lua_detail::Abs(L, i)}; }
  static void Push(lua_State* L, const LuaAny& v) { lua_pushvalue(L, v.index); }
};

// ---- value types, as tables with the value type's metatable ----
template <>
struct LuaStack<glm::vec2> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static glm::vec2 Get(lua_State* L, int i) {
    i = lua_detail::Abs(L, i);
    return {lua_detail::Field(L, i, "x"), lua_detail::Field(L, i, "y")};
  }
  static void Push(lua_State* L, const glm::vec2& v) {
    lua_createtable(L, 0, 2);
    lua_detail::SetField(L, "x", v.x);
    lua_detail::SetField(L, "y", v.y);
    LuaPushValueMeta(L, kMetaVector2);
    lua_setmetatable(L, -2);
  }
};
template <>
struct LuaStack<glm::vec3> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static glm::vec3 Get(lua_State* L, int i) {
    i = lua_detail::Abs(L, i);
    return {lua_detail::Field(L, i, "x"), lua_detail::Field(L, i, "y"), lua_detail::Field(L, i, "z")};
  }
  static void Push(lua_State* L, const glm::vec3& v) {
    lua_createtable(L, 0, 3);
    lua_detail::SetField(L, "x", v.x);
    lua_detail::SetField(L, "y", v.y);
    lua_detail::SetField(L, "z", v.z);
    LuaPushValueMeta(L, kMetaVector3);
    lua_setmetatable(L, -2);
  }
};
template <>
struct LuaStack<glm::vec4> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static glm::vec4 Get(lua_State* L, int i) {
    i = lua_detail::Abs(L, i);
    return {lua_detail::Field(L, i, "x"), lua_detail::Field(L, i, "y"), lua_detail::Field(L, i, "z"),
            lua_detail::Field(L, i, "w")};
  }
  static void Push(lua_State* L, const glm::vec4& v) {
    lua_createtable(L, 0, 4);
    lua_detail::SetField(L, "x", v.x);
    lua_detail::SetField(L, "y", v.y);
    lua_detail::SetField(L, "z", v.z);
    lua_detail::SetField(L, "w", v.w);
    LuaPushValueMeta(L, kMetaVector4);
    lua_setmetatable(L, -2);
  }
};
template <>
struct LuaStack<glm::quat> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static glm::quat Get(lua_State* L, int i) {
    i = lua_detail::Abs(L, i);
    return glm::quat(lua_detail::Field(L, i, "w"), lua_detail::Field(L, i, "x"), lua_detail::Field(L, i, "y"),
                     lua_detail::Field(L, i, "z"));
  }
  static void Push(lua_State* L, const glm::quat& q) {
    lua_createtable(L, 0, 4);
    lua_detail::SetField(L, "x", q.x);
    lua_detail::SetField(L, "y", q.y);
    lua_detail::SetField(L, "z", q.z);
    lua_detail::SetField(L, "w", q.w);
    LuaPushValueMeta(L, kMetaQuaternion);
    lua_setmetatable(L, -2);
  }
};
template <>
struct LuaStack<LuaColor> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static LuaColor Get(lua_State* L, int i) {
    i = lua_detail::Abs(L, i);
    return {lua_detail::Field(L, i, "r"), lua_detail::Field(L, i, "g"), lua_detail::Field(L, i, "b"),
            lua_detail::Field(L, i, "a")};
  }
  static void Push(lua_State* L, const LuaColor& c) {
    lua_createtable(L, 0, 4);
    lua_detail::SetField(L, "r", c.r);
    lua_detail::SetField(L, "g", c.g);
    lua_detail::SetField(L, "b", c.b);
    lua_detail::SetField(L, "a", c.a);
    LuaPushValueMeta(L, kMetaColor);
    lua_setmetatable(L, -2);
  }
};
template <>
struct LuaStack<LuaRect> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static LuaRect Get(lua_State* L, int i) {
    i = lua_detail::Abs(L, i);
    return {lua_detail::Field(L, i, "x"), lua_detail::Field(L, i, "y"), lua_detail::Field(L, i, "width"),
            lua_detail::Field(L, i, "height")};
  }
  static void Push(lua_State* L, const LuaRect& r) {
    lua_createtable(L, 0, 4);
    lua_detail::SetField(L, "x", r.x);
    lua_detail::SetField(L, "y", r.y);
    lua_detail::SetField(L, "width", r.width);
    lua_detail::SetField(L, "height", r.height);
    LuaPushValueMeta(L, kMetaRect);
    lua_setmetatable(L, -2);
  }
};

// ---- bound objects ----
template <class T>
void LuaPushPointer(lua_State* L, T* p, std::shared_ptr<void> keep = {}) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  const LuaClassInfo* cls = &LuaClassOf<T>();
  void* raw = p;
  if constexpr (std::is_polymorphic_v<T>) {
    if (LuaClassInfo* dyn = LuaFindClassByType(typeid(*p)); dyn && dyn != cls) {
      cls = dyn;
      raw = dynamic_cast<void*>(const_cast<std::remove_const_t<T>*>(p));
    }
  }
  Handle handle;
  if constexpr (std::is_base_of_v<Object, T>) handle = p->GetHandle();
  LuaPushObject(L, const_cast<void*>(static_cast<const void*>(raw)), cls, handle, std::move(keep));
}

template <class T>
struct LuaStack<T*, std::enable_if_t<std::is_class_v<T>>> {
  using U = std::remove_const_t<T>;
  static bool Is(lua_State* L, int i) {
    if (lua_isnil(L, i)) return true;
    LuaBox* box = LuaToBox(L, i);
    return box && LuaBoxIs(box, &LuaClassOf<U>());
  }
  static T* Get(lua_State* L, int i) {
    LuaBox* box = LuaToBox(L, i);
    if (!box) return nullptr;
    if (LuaBoxDead(box)) LuaRaiseDestroyed(L, box->cls);
    return static_cast<T*>(LuaCastBox(box, &LuaClassOf<U>()));
  }
  static void Push(lua_State* L, T* p) { LuaPushPointer<U>(L, const_cast<U*>(p)); }
};

template <class T>
struct LuaStack<std::shared_ptr<T>> {
  static bool Is(lua_State* L, int i) { return LuaStack<T*>::Is(L, i); }
  static std::shared_ptr<T> Get(lua_State* L, int i) {
    LuaBox* box = LuaToBox(L, i);
    if (!box) return nullptr;
    T* p = LuaStack<T*>::Get(L, i);
    return std::shared_ptr<T>(box->keep, p);
  }
  static void Push(lua_State* L, const std::shared_ptr<T>& p) { LuaPushPointer<T>(L, p.get(), p); }
};

template <class T>
struct LuaStack<Ref<T>> {
  static bool Is(lua_State* L, int i) { return LuaStack<T*>::Is(L, i); }
  // A destroyed object reads as an empty Ref here: a Ref parameter is how a member says "may be gone".
  static Ref<T> Get(lua_State* L, int i) {
    LuaBox* box = LuaToBox(L, i);
    if (!box || LuaBoxDead(box)) return Ref<T>();
    return Ref<T>(static_cast<T*>(LuaCastBox(box, &LuaClassOf<T>())));
  }
  static void Push(lua_State* L, const Ref<T>& r) { LuaStack<T*>::Push(L, r.Get()); }
};

// ---- containers ----
template <class T>
struct LuaStack<std::optional<T>> {
  static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || LuaStack<T>::Is(L, i); }
  static std::optional<T> Get(lua_State* L, int i) {
    if (lua_isnil(L, i)) return std::nullopt;
    return LuaStack<T>::Get(L, i);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) LuaStack<T>::Push(L, *v);
    else lua_pushnil(L);
  }
};

template <class T>
struct LuaStack<std::vector<T>> {
  static bool Is(lua_State* L, int i) { int t = lua_type(L, i); return t == LUA_TTABLE || t == LUA_TNIL; }
  static std::vector<T> Get(lua_State* L, int i) {
    std::vector<T> out;
    if (!lua_istable(L, i)) return out;
    i = lua_detail::Abs(L, i);
    size_t n = lua_objlen(L, i);
    out.reserve(n);
    for (size_t k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, static_cast<int>(k));
      if (!LuaStack<T>::Is(L, -1)) LuaRaise(L, "element %d has the wrong type", static_cast<int>(k));
      out.push_back(LuaStack<T>::Get(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (size_t k = 0; k < v.size(); ++k) {
      LuaStack<T>::Push(L, v[k]);
      lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
  }
};

// Convenience: push any value by its type.
template <class T>
void LuaPush(lua_State* L, T&& v) {
  LuaStack<std::remove_cv_t<std::remove_reference_t<T>>>::Push(L, std::forward<T>(v));
}
inline void LuaPush(lua_State* L, const char* s) { LuaStack<const char*>::Push(L, s); }
inline void LuaPush(lua_State* L, std::nullptr_t) { lua_pushnil(L); }

}  // namespace engine

#include "engine/lua/StringBytes.h"

namespace engine {
// Bytes: a StringBytes object or a plain Lua string; pushed as a StringBytes object.
template <>
struct LuaStack<StringBytes> {
  static bool Is(lua_State* L, int i) {
    int t = lua_type(L, i);
    if (t == LUA_TSTRING || t == LUA_TNIL) return true;
    LuaBox* box = LuaToBox(L, i);
    return box && box->cls == &LuaClassOf<StringBytes>();
  }
  static StringBytes Get(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      return StringBytes{std::string(s, n)};
    }
    LuaBox* box = LuaToBox(L, i);
    return box ? *static_cast<StringBytes*>(box->ptr) : StringBytes{};
  }
  static void Push(lua_State* L, const StringBytes& b) {
    auto owned = std::make_shared<StringBytes>(b);
    LuaPushPointer<StringBytes>(L, owned.get(), owned);
  }
};
}  // namespace engine

namespace engine {
// Calls the function and arguments just pushed on fn's state (protected, errors reported).
bool LuaCallRef(const LuaRef& fn, int nargs);

// A script function where a member takes a callback. The function is kept as a registry
// reference while the callback lives; a failing call is reported and the caller carries on.
template <class... A>
struct LuaStack<std::function<void(A...)>> {
  static bool Is(lua_State* L, int i) { int t = lua_type(L, i); return t == LUA_TFUNCTION || t == LUA_TNIL; }
  static std::function<void(A...)> Get(lua_State* L, int i) {
    if (lua_isnil(L, i)) return {};
    LuaFunction fn(L, i);
    return [fn](A... args) {
      lua_State* S = fn.State();
      if (!S) return;
      fn.Push(S);
      (LuaPush(S, args), ...);
      LuaCallRef(fn, static_cast<int>(sizeof...(A)));
    };
  }
};
}  // namespace engine
