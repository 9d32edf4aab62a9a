#pragma once
// Registering C++ classes with a Lua state.
//
//   LuaRegistrar reg(L);
//   reg.Class<engine::Transform>("Transform").Base<engine::Component>()
//      .Method<&engine::Transform::GetChild>("GetChild")
//      .Property<&engine::Transform::position, &engine::Transform::SetPosition>("position")
//      .Getter<&engine::Transform::childCount>("childCount")            // read only
//      .Static<&engine::GameObject::Find>("Find");
//
// A class table is registered under its name (a dotted name goes through nested tables) and
// refers to its base's table as "__parent". Static members live on the class table, instance
// members on the objects (called in method-call form). Registering the same method name again
// adds an overload; calls pick the first overload whose argument count and types fit. Bases are
// registered before the classes derived from them; each class is registered in one go.
//
// Members may be member functions, data members, free functions (or captureless lambdas with a
// leading '+') whose first parameter is the object, or raw lua_CFunctions that read the stack
// themselves. A C++ exception leaving a member becomes a Lua error with its message.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/lua/LuaStack.h"

namespace engine {

// One overload of a member as the dispatcher sees it.
struct LuaOverload {
  int arity = -1;                          // -1: raw function, takes any arguments
  bool (*match)(lua_State*) = nullptr;     // do the arguments fit (count already checked)
  lua_CFunction call = nullptr;            // reads arguments, calls, pushes results
  lua_CFunction single = nullptr;          // checks, calls and raises by itself (one overload)
};

namespace lua_detail {

template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = void;
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  using Class = C;
  static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class Tuple, size_t... I>
bool MatchArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, std::index_sequence<I...>) {
  return (LuaStack<Plain<std::tuple_element_t<I, Tuple>>>::Is(L, base + static_cast<int>(I)) && ...);
}

template <class R>
int PushResult(lua_State* L, R&& r) {
  LuaStack<Plain<R>>::Push(L, std::forward<R>(r));
  return 1;
}

// Calls F with arguments read from the stack (self at 1 for member functions).
template <auto F>
struct Thunk {
  using Tr = FnTraits<decltype(F)>;
  using Args = typename Tr::Args;
  static constexpr int kSelf = Tr::kMember ? 1 : 0;
  static constexpr int kArity = static_cast<int>(std::tuple_size_v<Args>) + kSelf;
  using Seq = std::make_index_sequence<std::tuple_size_v<Args>>;

  static bool Match(lua_State* L) {
    if constexpr (Tr::kMember) {
      LuaBox* box = LuaToBox(L, 1);
      if (!box || !LuaBoxIs(box, &LuaClassOf<typename Tr::Class>())) return false;
    }
    return MatchArgs<Args>(L, 1 + kSelf, Seq{});
  }

  template <size_t... I>
  static int Invoke(lua_State* L, std::index_sequence<I...> seq) {
    if constexpr (Tr::kMember) return InvokeOn(L, LuaToBox(L, 1), seq);
    else return InvokeOn(L, nullptr, seq);
  }

  // `box` is the self box already checked against the class (member functions only).
  template <size_t... I>
  static int InvokeOn(lua_State* L, [[maybe_unused]] LuaBox* box, std::index_sequence<I...>) {
    using R = typename Tr::Ret;
    if constexpr (Tr::kMember) {
      using C = typename Tr::Class;
      if (!box) LuaRaise(L, "No matched override function to call");
      if (LuaBoxDead(box)) LuaRaiseDestroyed(L, box->cls);
      auto* self = static_cast<C*>(box->cls == &LuaClassOf<C>() ? box->ptr : LuaCastBox(box, &LuaClassOf<C>()));
      if constexpr (std::is_void_v<R>) {
        (self->*F)(LuaStack<Plain<std::tuple_element_t<I, Args>>>::Get(L, 2 + static_cast<int>(I))...);
        return 0;
      } else {
        return PushResult(L, (self->*F)(LuaStack<Plain<std::tuple_element_t<I, Args>>>::Get(L, 2 + static_cast<int>(I))...));
      }
    } else {
      if constexpr (std::is_void_v<R>) {
        F(LuaStack<Plain<std::tuple_element_t<I, Args>>>::Get(L, 1 + static_cast<int>(I))...);
        return 0;
      } else {
        return PushResult(L, F(LuaStack<Plain<std::tuple_element_t<I, Args>>>::Get(L, 1 + static_cast<int>(I))...));
      }
    }
  }

  static int Call(lua_State* L) { return Invoke(L, Seq{}); }
  static int Single(lua_State* L);
};

// Error text kept on the C stack so that the raise happens after every C++ frame has unwound
// normally (no exception object is alive while Lua unwinds).
struct ErrorText {
  char text[512];
  void Set(const char* s) { std::snprintf(text, sizeof(text), "%s", s); }
};

int Dispatch(lua_State* L);  // upvalue 1: LuaMethodEntry*

}  // namespace lua_detail

// The overloads registered under one member name (lives as long as its state).
struct LuaMethodEntry {
  std::string name;
  LuaOverload overloads[8];
  int count = 0;
};

// Runs `call`, turning a C++ exception into a Lua error.
int LuaGuardedCall(lua_State* L, lua_CFunction call);

template <auto F>
int lua_detail::Thunk<F>::Single(lua_State* L) {
  LuaBox* box = nullptr;
  bool fits = lua_gettop(L) == kArity;
  if constexpr (Tr::kMember) {
    if (fits) {
      box = LuaToBox(L, 1);
      fits = box && LuaBoxIs(box, &LuaClassOf<typename Tr::Class>());
    }
  }
  if (!fits || !MatchArgs<Args>(L, 1 + kSelf, Seq{})) {
    auto* e = static_cast<LuaMethodEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
    LuaRaise(L, "No matched override function %s to call", e->name.c_str());
  }
  ErrorText err;
  try {
    return InvokeOn(L, box, Seq{});
  } catch (const std::exception& ex) {
    err.Set(ex.what());
  }
  lua_pushstring(L, err.text);
  return lua_error(L);
}

template <auto F>
LuaOverload LuaOverloadOf() {
  using T = lua_detail::Thunk<F>;
  return LuaOverload{T::kArity, &T::Match, &T::Call, &T::Single};
}
inline LuaOverload LuaRawOverload(lua_CFunction f) { return LuaOverload{-1, nullptr, f, nullptr}; }

namespace lua_detail {

// Getters and setters: (object) -> value and (object, value).
template <auto G>
struct Getter;
template <class C, class R, R C::*M>
struct Getter<M> {
  using Class = C;
  static int Get(lua_State* L) {
    C* self = LuaStack<C*>::Get(L, 1);
    LuaStack<Plain<R>>::Push(L, self->*M);
    return 1;
  }
};
template <auto G>
struct GetterFn {
  using Tr = FnTraits<decltype(G)>;
  static int Get(lua_State* L) {
    if constexpr (Tr::kMember) {
      auto* self = LuaStack<typename Tr::Class*>::Get(L, 1);
      return PushResult(L, (self->*G)());
    } else if constexpr (std::tuple_size_v<typename Tr::Args> == 0) {
      return PushResult(L, G());
    } else {
      using Self = Plain<std::tuple_element_t<0, typename Tr::Args>>;
      return PushResult(L, G(LuaStack<Self>::Get(L, 1)));
    }
  }
};

template <auto S>
struct SetterFn {
  using Tr = FnTraits<decltype(S)>;
  static int Set(lua_State* L) {
    auto* e = static_cast<LuaMethodEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
    if constexpr (Tr::kMember) {
      using V = Plain<std::tuple_element_t<0, typename Tr::Args>>;
      auto* self = LuaStack<typename Tr::Class*>::Get(L, 1);
      if (!self || !LuaStack<V>::Is(L, 2)) LuaRaise(L, "No matched override function %s to call", e->name.c_str());
      (self->*S)(LuaStack<V>::Get(L, 2));
    } else if constexpr (std::tuple_size_v<typename Tr::Args> == 1) {  // static property
      using V = Plain<std::tuple_element_t<0, typename Tr::Args>>;
      if (!LuaStack<V>::Is(L, 2)) LuaRaise(L, "No matched override function %s to call", e->name.c_str());
      S(LuaStack<V>::Get(L, 2));
    } else {
      using Self = Plain<std::tuple_element_t<0, typename Tr::Args>>;
      using V = Plain<std::tuple_element_t<1, typename Tr::Args>>;
      if (!LuaStack<Self>::Is(L, 1) || !LuaStack<V>::Is(L, 2))
        LuaRaise(L, "No matched override function %s to call", e->name.c_str());
      S(LuaStack<Self>::Get(L, 1), LuaStack<V>::Get(L, 2));
    }
    return 0;
  }
};
template <auto M>
struct FieldSetter;
template <class C, class R, R C::*M>
struct FieldSetter<M> {
  static int Set(lua_State* L) {
    auto* e = static_cast<LuaMethodEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
    C* self = LuaStack<C*>::Get(L, 1);
    if (!self || !LuaStack<Plain<R>>::Is(L, 2)) LuaRaise(L, "No matched override function %s to call", e->name.c_str());
    self->*M = LuaStack<Plain<R>>::Get(L, 2);
    return 0;
  }
};

template <auto G>
lua_CFunction GetterOf() {
  if constexpr (std::is_member_object_pointer_v<decltype(G)>) return &Getter<G>::Get;
  else return &GetterFn<G>::Get;
}
template <auto S>
lua_CFunction SetterOf() {
  if constexpr (std::is_member_object_pointer_v<decltype(S)>) return &FieldSetter<S>::Set;
  else return &SetterFn<S>::Set;
}

}  // namespace lua_detail

class LuaRegistrar;

// Builds one class in one state. Members are collected and turned into Lua tables by End()
// (called by the destructor when not called before).
class LuaClassBuilder {
 public:
  LuaClassBuilder(LuaRegistrar& owner, LuaClassInfo& info, std::string name);
  LuaClassBuilder(LuaClassBuilder&& other) noexcept;
  LuaClassBuilder(const LuaClassBuilder&) = delete;
  ~LuaClassBuilder();

  // Instance methods (member functions, or free functions taking the object first).
  template <auto F>
  LuaClassBuilder& Method(std::string_view name) { return AddMethod(name, LuaOverloadOf<F>(), false); }
  LuaClassBuilder& RawMethod(std::string_view name, lua_CFunction f) { return AddMethod(name, LuaRawOverload(f), false); }
  // Static methods on the class table.
  template <auto F>
  LuaClassBuilder& Static(std::string_view name) { return AddMethod(name, LuaOverloadOf<F>(), true); }
  LuaClassBuilder& RawStatic(std::string_view name, lua_CFunction f) { return AddMethod(name, LuaRawOverload(f), true); }

  // Instance properties: G reads (member function, free function of the object, or data member),
  // S writes. Getter = read only, Setter = write only; Field = a data member both ways.
  template <auto G, auto S>
  LuaClassBuilder& Property(std::string_view name) {
    return AddProperty(name, lua_detail::GetterOf<G>(), lua_detail::SetterOf<S>(), false);
  }
  template <auto G>
  LuaClassBuilder& Getter(std::string_view name) { return AddProperty(name, lua_detail::GetterOf<G>(), nullptr, false); }
  template <auto S>
  LuaClassBuilder& Setter(std::string_view name) { return AddProperty(name, nullptr, lua_detail::SetterOf<S>(), false); }
  template <auto M>
  LuaClassBuilder& Field(std::string_view name) { return Property<M, M>(name); }
  LuaClassBuilder& RawProperty(std::string_view name, lua_CFunction get, lua_CFunction set) {
    return AddProperty(name, get, set, false);
  }

  // Static properties on the class table: G() and S(value).
  template <auto G, auto S>
  LuaClassBuilder& StaticProperty(std::string_view name) {
    return AddProperty(name, lua_detail::GetterOf<G>(), lua_detail::SetterOf<S>(), true);
  }
  template <auto G>
  LuaClassBuilder& StaticGetter(std::string_view name) { return AddProperty(name, lua_detail::GetterOf<G>(), nullptr, true); }
  LuaClassBuilder& RawStaticProperty(std::string_view name, lua_CFunction get, lua_CFunction set) {
    return AddProperty(name, get, set, true);
  }

  // Constructors: calling the class table (or Class.New) with the arguments. A factory returns a
  // T*, a shared_ptr<T> or a Ref<T>; a null result or an exception raises "New object failed.".
  template <auto Fn>
  LuaClassBuilder& Factory() { return AddConstructor(LuaOverloadOf<Fn>()); }

  // Plain values on the class table (constants).
  LuaClassBuilder& Constant(std::string_view name, double value);
  LuaClassBuilder& Constant(std::string_view name, std::string_view value);

  void End();

 protected:
  void SetParent(LuaClassInfo* base);

 private:
  LuaClassBuilder& AddMethod(std::string_view name, LuaOverload overload, bool isStatic);
  LuaClassBuilder& AddProperty(std::string_view name, lua_CFunction get, lua_CFunction set, bool isStatic);
  LuaClassBuilder& AddConstructor(LuaOverload overload);

  struct Pending;
  void Record(const Pending& p);  // into the state's API catalogue
  LuaRegistrar* owner_;
  LuaClassInfo* info_;
  std::unique_ptr<Pending> pending_;
};

// Typed class builder: knows T, so Constructor<A...>() can make a T.
template <class T>
class LuaClassOfBuilder : public LuaClassBuilder {
 public:
  using LuaClassBuilder::LuaClassBuilder;
  template <class B>
  LuaClassOfBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    LuaClassInfo& info = LuaClassOf<T>();
    info.parent = &LuaClassOf<B>();
    info.toParent = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    SetParent(&LuaClassOf<B>());
    return *this;
  }
  template <class... A>
  LuaClassOfBuilder& Constructor() {
    this->template Factory<&Make<A...>>();
    return *this;
  }

 private:
  template <class... A>
  static std::shared_ptr<T> Make(A... a) { return std::make_shared<T>(std::move(a)...); }
};

// Entry point for registrations in one state.
class LuaRegistrar {
 public:
  explicit LuaRegistrar(lua_State* L) : L_(L) {}
  lua_State* L() const { return L_; }

  template <class T>
  LuaClassOfBuilder<T> Class(std::string name) {
    LuaClassInfo& info = LuaClassOf<T>();
    LuaRememberClassType(typeid(T), &info);
    return LuaClassOfBuilder<T>(*this, info, std::move(name));
  }
  // A table of named numbers under a (dotted) name.
  void Enum(std::string_view name, std::initializer_list<std::pair<const char*, double>> values);
  // A global function under a (dotted) name.
  void Function(std::string_view name, lua_CFunction f);
  template <auto F>
  void Function(std::string_view name) { FunctionOverload(name, LuaOverloadOf<F>()); }

  // Pushes the table at a dotted path from the globals, creating missing tables.
  void PushPath(std::string_view dotted);
  // Stores the table on top of the stack at a dotted path (pops it).
  void SetPath(std::string_view dotted);

 private:
  void FunctionOverload(std::string_view name, LuaOverload overload);
  lua_State* L_;
};

// Allocates an entry that lives as long as the state (released when the state closes).
LuaMethodEntry* LuaNewEntry(lua_State* L, std::string_view name);
// Pushes the C closure that dispatches over the entry's overloads.
void LuaPushDispatcher(lua_State* L, LuaMethodEntry* entry);

}  // namespace engine
