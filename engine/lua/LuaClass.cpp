/*
 * Turns C++ classes, functions and named numbers into Lua tables and closures, and hands objects
 * to scripts as userdata boxes. A builder gathers a class in pending lists, and End turns them
 * into tables in one go, copying from the parent's finished tables, so a parent must be registered
 * first. The metatable is kept in the registry under the address of its LuaClassInfo, where
 * LuaPushObject finds it before it reuses or makes a box. Script calls reach C++ through closures
 * that carry a LuaMethodEntry, and dispatched calls choose the first overload that fits.
 */
#include "engine/lua/LuaClass.h"

#include <cstdarg>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaRegistryKeys.h"
#include "engine/lua/LuaState.h"

namespace engine {

namespace {

// One map serves the whole process, while metatables belong to one Lua state, so a type found here
// may still be unregistered in a given state. The map is never deleted, which keeps it usable
// during static destruction.
std::unordered_map<std::type_index, LuaClassInfo*>& ClassesByType() {
  static auto* map = new std::unordered_map<std::type_index, LuaClassInfo*>();
  return *map;
}

// Splits "a.b.c" into its parts without allocating more than the parts.
std::vector<std::string_view> SplitDots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // A name without dots gives one part, and an empty name gives one empty part. The views point
  // into the caller's text and must not outlive it.
  for (;;) {
    size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Pushes the instance metatable of `cls` or of its nearest registered base, adjusting the
// pointer to that base; false (nothing pushed) when no class of the chain is registered.
bool PushMetatableFor(lua_State* L, void*& ptr, const LuaClassInfo*& cls) {
  for (;;) {
    lua_pushlightuserdata(L, const_cast<LuaClassInfo*>(cls));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    if (!cls->parent || !cls->toParent) return false;
    // A base part may lie at another address inside the object, so pointer and class have to move
    // up together. The caller's variables end up describing the class whose metatable was found.
    ptr = cls->toParent(ptr);
    cls = cls->parent;
  }
}

int IndexMiss(lua_State* L) {  // (object or table, key); upvalue 1: setters
  // lua_tostring gives null for keys that are neither strings nor numbers, hence the "?" in the
  // messages. The lookup below only chooses which error to raise.
  const char* key = lua_tostring(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) LuaRaise(L, "property %s is write only", key ? key : "?");
  LuaRaise(L, "Can not find %s", key ? key : "?");
}

int NewIndexMiss(lua_State* L) {  // (object, key, value); upvalue 1: getters
  const char* key = lua_tostring(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) LuaRaise(L, "property %s is read only", key ? key : "?");
  LuaRaise(L, "can not find %s", key ? key : "?");
}

// Class tables: upvalues 1 static getters, 2 static setters.
int StaticIndex(lua_State* L) {
  // Lua comes here only for keys absent from the class table itself, so static methods and
  // constants skip this function. A static getter is called with the class table as its one
  // argument.
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  lua_pop(L, 1);
  // The raw read keeps a class without a parent from entering this handler again. The lookup in
  // the parent is a normal one, so it runs the parent's own handler and climbs until a class
  // answers or the last one raises the error.
  lua_pushliteral(L, "__parent");
  lua_rawget(L, 1);
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    return 1;
  }
  lua_pop(L, 1);
  const char* key = lua_tostring(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  if (!lua_isnil(L, -1)) LuaRaise(L, "property %s is write only", key ? key : "?");
  LuaRaise(L, "Can not find %s", key ? key : "?");
}

int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  // The setter receives the class table and the new value, without the key.
  if (!lua_isnil(L, -1)) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  const char* key = lua_tostring(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) LuaRaise(L, "property %s is read only", key ? key : "?");
  LuaRaise(L, "can not find %s", key ? key : "?");
}

// Constructors: upvalue 1 the entry. The factory pushes the new object, or nil.
int ConstructDispatch(lua_State* L) {
  auto* e = static_cast<LuaMethodEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  int top = lua_gettop(L);
  for (int i = 0; i < e->count; ++i) {
    const LuaOverload& o = e->overloads[i];
    // An arity of -1 takes any number of arguments, and an empty match accepts any types. The
    // first overload that fits is the only one tried, so a failure in it does not fall through to
    // the next.
    if ((o.arity == -1 || o.arity == top) && (!o.match || o.match(L))) {
      bool failed = false;
      try {
        int n = o.call(L);
        if (n > 0 && !lua_isnil(L, -1)) return 1;
        failed = true;
      } catch (const std::exception&) {
        failed = true;
      }
      // The error is raised after the catch block has ended, because lua_error may leave by a long
      // jump and must not do so from inside a handler. The exception's own text is not passed on.
      if (failed) LuaRaise(L, "New object failed.");
    }
  }
  LuaRaise(L, "No matched override function %s to call", e->name.c_str());
}

int ConstructCall(lua_State* L) {  // Class(...): drop the class table
  // Lua puts the called table in front of the arguments. Without removing it, Class(5) would count
  // as two arguments and miss the overload that Class.New(5) finds.
  lua_remove(L, 1);
  return ConstructDispatch(L);
}

int BoxToString(lua_State* L) {
  LuaBox* box = LuaToBox(L, 1);
  if (!box) {
    lua_pushliteral(L, "?");
    return 1;
  }
  // This test has to come first, since the handle branch uses the resolved object without checking
  // it for null. A handle index of 0 marks an object known only by its pointer, which is shown by
  // address.
  if (LuaBoxDead(box)) {
    lua_pushfstring(L, "%s: null", box->cls->name.c_str());
  } else if (box->handle.index != 0) {
    auto* object = Object::Resolve(box->handle);
    lua_pushfstring(L, "%s (%s)", object->name().c_str(), box->cls->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->ptr);
  }
  return 1;
}

// Properties and raw functions run through this closure (upvalue 1: their entry, upvalue 2: the
// function), so a C++ exception leaving one becomes a Lua error as it does for methods. The
// function is called in this closure's frame and so sees the entry as its own upvalue 1.
int GuardedFunction(lua_State* L) {
  auto fn = reinterpret_cast<lua_CFunction>(reinterpret_cast<uintptr_t>(lua_touserdata(L, lua_upvalueindex(2))));
  return LuaGuardedCall(L, fn);
}

void PushGuarded(lua_State* L, LuaMethodEntry* entry, lua_CFunction fn) {
  // A missing entry still fills its slot with nil, so the function stays in upvalue 2, where
  // GuardedFunction looks for it.
  if (entry) lua_pushlightuserdata(L, entry);
  else lua_pushnil(L);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(fn)));
  lua_pushcclosure(L, &GuardedFunction, 2);
}

// Copies every key of the table at `from` into the table at `to` (absolute indices).
void CopyInto(lua_State* L, int from, int to) {
  lua_pushnil(L);
  while (lua_next(L, from)) {
    // lua_next needs the previous key on top for its next step. The key is therefore doubled and
    // the copy moved below the value: key, value becomes key, key, value, and lua_rawset takes the
    // last two.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, to);
  }
}

}  // namespace

LuaClassInfo* LuaFindClassByType(std::type_index type) {
  auto& map = ClassesByType();
  auto it = map.find(type);
  return it == map.end() ? nullptr : it->second;
}

void LuaRememberClassType(std::type_index type, LuaClassInfo* info) { ClassesByType()[type] = info; }

void LuaRaise(lua_State* L, const char* format, ...) {
  // The text is cut at 511 characters. A plain array needs no destructor, which matters because
  // lua_error may jump out without running any. Since lua_error does not return, callers need no
  // return statement after LuaRaise.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  lua_pushstring(L, text);
  lua_error(L);
  __builtin_unreachable();
}

void LuaRaiseDestroyed(lua_State* L, const LuaClassInfo* cls) {
  LuaRaise(L, "The object of type %s has been destroyed but is still used", cls->name.c_str());
}

void LuaPushObject(lua_State* L, void* ptr, const LuaClassInfo* cls, Handle handle, std::shared_ptr<void> keep) {
  // An unregistered class reads as nil: pushes also happen outside protected calls.
  if (!PushMetatableFor(L, ptr, cls)) {
    lua_pushnil(L);
    return;
  }
  // stack: metatable
  lua_rawgeti(L, LUA_REGISTRYINDEX, kRegObjectCache);
  lua_pushlightuserdata(L, ptr);
  lua_rawget(L, -2);
  // The address alone does not prove identity: it may have been reused, or a first member may
  // share it with its owner. Class and handle must match too. Reusing the box means an object
  // pushed twice is the same userdata, and so the same table key.
  if (LuaBox* cached = LuaToBox(L, -1); cached && cached->cls == cls && cached->handle == handle) {
    // An object first pushed without an owner gains one here; an owner already held is kept.
    if (!cached->keep && keep) cached->keep = std::move(keep);
    lua_replace(L, -3);
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  // stack: metatable, cache
  void* memory = lua_newuserdata(L, sizeof(LuaBox));
  auto* box = new (memory) LuaBox();
  box->handle = handle;
  box->ptr = ptr;
  box->cls = cls;
  box->keep = std::move(keep);
  // The metatable brings __gc with it, so it is attached only once the box is constructed and
  // filled in.
  lua_pushvalue(L, -3);
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, ptr);
  lua_pushvalue(L, -2);
  // Replaces a cached box that failed the test above under the same address.
  lua_rawset(L, -4);
  // stack: metatable, cache, box
  lua_replace(L, -3);
  lua_pop(L, 1);
}

void LuaPushValueMeta(lua_State* L, int key) { lua_rawgeti(L, LUA_REGISTRYINDEX, kRegValueMetaBase - key); }

int LuaGuardedCall(lua_State* L, lua_CFunction call) {
  lua_detail::ErrorText err;
  try {
    return call(L);
  } catch (const std::exception& ex) {
    // The message is copied out so that the exception is finished with before lua_error jumps
    // away.
    err.Set(ex.what());
  }
  lua_pushstring(L, err.text);
  return lua_error(L);
}

int lua_detail::Dispatch(lua_State* L) {
  auto* e = static_cast<LuaMethodEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  int top = lua_gettop(L);
  for (int i = 0; i < e->count; ++i) {
    const LuaOverload& o = e->overloads[i];
    if ((o.arity == -1 || o.arity == top) && (!o.match || o.match(L))) return LuaGuardedCall(L, o.call);
  }
  LuaRaise(L, "No matched override function %s to call", e->name.c_str());
}

// Closures hold just the raw address of an entry, so it has to live as long as they can be called.
// That is why entries come from the LuaState.
LuaMethodEntry* LuaNewEntry(lua_State* L, std::string_view name) {
  LuaState* state = LuaState::From(L);
  if (!state) LuaRaise(L, "not a bound state");
  return state->NewEntry(name);
}

void LuaPushDispatcher(lua_State* L, LuaMethodEntry* e) {
  lua_pushlightuserdata(L, e);
  // The choice is made now, from the overloads present, so the entry must be complete first. An
  // overload added later would never be looked at by a closure made for a single one.
  if (e->count == 1 && e->overloads[0].single) {
    lua_pushcclosure(L, e->overloads[0].single, 1);
  } else {  // several overloads, or one raw function: the dispatcher guards the call
    lua_pushcclosure(L, &lua_detail::Dispatch, 1);
  }
}

// ---- registrar ----

void LuaRegistrar::PushPath(std::string_view dotted) {
  // Leaves one table on the stack. For "a.b" it goes from the globals to a and then to b, creating
  // what is absent and replacing a value that is not a table. Access is raw because a class
  // table's handlers raise an error for unknown names.
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  for (std::string_view part : SplitDots(dotted)) {
    lua_pushlstring(L_, part.data(), part.size());
    lua_rawget(L_, -2);
    if (!lua_istable(L_, -1)) {
      lua_pop(L_, 1);
      lua_newtable(L_);
      lua_pushlstring(L_, part.data(), part.size());
      lua_pushvalue(L_, -2);
      lua_rawset(L_, -4);
    }
    lua_remove(L_, -2);
  }
}

void LuaRegistrar::SetPath(std::string_view dotted) {
  // Expects the value on top of the stack and removes it. "a.b.f" stores it as f in the table a.b,
  // and a plain "f" becomes a global.
  size_t dot = dotted.rfind('.');
  if (dot == std::string_view::npos) {
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
  } else {
    PushPath(dotted.substr(0, dot));
  }
  std::string_view last = dot == std::string_view::npos ? dotted : dotted.substr(dot + 1);
  lua_pushlstring(L_, last.data(), last.size());
  lua_pushvalue(L_, -3);
  lua_rawset(L_, -3);
  lua_pop(L_, 2);
}

namespace {
LuaApiCatalogue* catalogueOf(lua_State* L) {
  LuaState* state = LuaState::From(L);
  // Without a LuaState there is no catalogue, and callers then bind as usual without recording.
  return state ? &state->Api() : nullptr;
}
}  // namespace

void LuaRegistrar::Enum(std::string_view name, std::initializer_list<std::pair<const char*, double>> values) {
  if (LuaApiCatalogue* api = catalogueOf(L_)) {
    std::vector<std::string> names;
    for (auto& v : values) names.emplace_back(v.first);
    api->AddEnum(name, std::move(names));
  }
  // An existing table is extended, so two calls with one name add up.
  PushPath(name);
  for (auto& [key, value] : values) {
    lua_pushnumber(L_, value);
    lua_setfield(L_, -2, key);
  }
  lua_pop(L_, 1);
}

void LuaRegistrar::Function(std::string_view name, lua_CFunction f) {
  if (LuaApiCatalogue* api = catalogueOf(L_)) api->AddFunction(name);
  PushGuarded(L_, nullptr, f);
  SetPath(name);
}

void LuaRegistrar::FunctionOverload(std::string_view name, LuaOverload overload) {
  if (LuaApiCatalogue* api = catalogueOf(L_)) api->AddFunction(name);
  LuaMethodEntry* e = LuaNewEntry(L_, name);
  e->overloads[e->count++] = overload;
  LuaPushDispatcher(L_, e);
  SetPath(name);
}

// ---- class builder ----

struct LuaClassBuilder::Pending {
  struct Member {
    std::string name;
    bool isStatic = false;
    std::vector<LuaOverload> overloads;
  };
  struct Prop {
    std::string name;
    bool isStatic = false;
    lua_CFunction get = nullptr;
    lua_CFunction set = nullptr;
  };
  std::string name;
  LuaClassInfo* parent = nullptr;
  std::vector<Member> members;
  std::vector<Prop> props;
  std::vector<LuaOverload> constructors;
  std::vector<std::pair<std::string, double>> numbers;
  std::vector<std::pair<std::string, std::string>> texts;
  bool ended = false;
};

LuaClassBuilder::LuaClassBuilder(LuaRegistrar& owner, LuaClassInfo& info, std::string name)
    : owner_(&owner), info_(&info), pending_(std::make_unique<Pending>()) {
  pending_->name = std::move(name);
  // The name is set at once, not in End, so messages and derived classes can already use it.
  info.name = pending_->name;
}

// The move leaves the other builder's pending_ null, so its destructor registers nothing.
LuaClassBuilder::LuaClassBuilder(LuaClassBuilder&& other) noexcept
    : owner_(other.owner_), info_(other.info_), pending_(std::move(other.pending_)) {}

LuaClassBuilder::~LuaClassBuilder() {
  // A chain of builder calls without End is registered when the temporary builder dies at the end
  // of the statement.
  if (pending_ && !pending_->ended) End();
}

void LuaClassBuilder::SetParent(LuaClassInfo* base) { pending_->parent = base; }

LuaClassBuilder& LuaClassBuilder::AddMethod(std::string_view name, LuaOverload overload, bool isStatic) {
  for (auto& m : pending_->members) {
    // Overloads of one name share a member and so one dispatcher. Static and instance methods stay
    // apart because they go into different tables.
    if (m.name == name && m.isStatic == isStatic) {
      m.overloads.push_back(overload);
      return *this;
    }
  }
  pending_->members.push_back({std::string(name), isStatic, {overload}});
  return *this;
}

LuaClassBuilder& LuaClassBuilder::AddProperty(std::string_view name, lua_CFunction get, lua_CFunction set, bool isStatic) {
  pending_->props.push_back({std::string(name), isStatic, get, set});
  return *this;
}

LuaClassBuilder& LuaClassBuilder::AddConstructor(LuaOverload overload) {
  pending_->constructors.push_back(overload);
  return *this;
}

LuaClassBuilder& LuaClassBuilder::Constant(std::string_view name, double value) {
  pending_->numbers.emplace_back(std::string(name), value);
  return *this;
}

LuaClassBuilder& LuaClassBuilder::Constant(std::string_view name, std::string_view value) {
  pending_->texts.emplace_back(std::string(name), std::string(value));
  return *this;
}

void LuaClassBuilder::Record(const Pending& p) {
  LuaApiCatalogue* api = catalogueOf(owner_->L());
  if (!api) return;
  using Kind = LuaApiMember::Kind;
  // The reference stays valid through this function because no other class is added while it is in
  // use.
  LuaApiClass& cls = api->ClassNamed(p.name);
  if (p.parent) cls.base = p.parent->name;
  if (!p.constructors.empty()) api->AddMember(cls, {"", Kind::Constructor});
  for (auto& m : p.members) api->AddMember(cls, {m.name, m.isStatic ? Kind::StaticMethod : Kind::Method});
  for (auto& prop : p.props)
    api->AddMember(cls, {prop.name, prop.isStatic ? Kind::StaticProperty : Kind::Property, prop.get != nullptr,
                         prop.set != nullptr});
  for (auto& n : p.numbers) api->AddMember(cls, {n.first, Kind::Constant});
  for (auto& t : p.texts) api->AddMember(cls, {t.first, Kind::Constant});
}

void LuaClassBuilder::End() {
  if (!pending_ || pending_->ended) return;
  // Set before the work starts, so the destructor does not run the registration a second time.
  pending_->ended = true;
  lua_State* L = owner_->L();
  Pending& p = *pending_;
  int base = lua_gettop(L);
  Record(p);

  // The parent's instance metatable, when the parent is registered in this state.
  int parentMeta = 0;
  // Stack indices start at 1, so a parentMeta of 0 means no parent here, and nothing is inherited.
  if (p.parent) {
    lua_pushlightuserdata(L, p.parent);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) parentMeta = lua_gettop(L);
    else lua_pop(L, 1);
  }

  owner_->PushPath(p.name);  // the class table (kept when it exists, e.g. as a namespace)
  int classTable = lua_gettop(L);
  lua_newtable(L);
  int meta = lua_gettop(L);
  lua_newtable(L);
  int methods = lua_gettop(L);
  lua_newtable(L);
  int getters = lua_gettop(L);
  lua_newtable(L);
  int setters = lua_gettop(L);
  lua_newtable(L);
  int staticGetters = lua_gettop(L);
  lua_newtable(L);
  int staticSetters = lua_gettop(L);

  // Inherited entries are copied before the class adds its own, so its own win under the same
  // name. Instance lookups then need no walk up the chain, but anything the parent gains later
  // does not arrive here.
  if (parentMeta) {
    const char* names[] = {"__methods", "__getters", "__setters"};
    int targets[] = {methods, getters, setters};
    for (int i = 0; i < 3; ++i) {
      lua_getfield(L, parentMeta, names[i]);
      if (lua_istable(L, -1)) CopyInto(L, lua_gettop(L), targets[i]);
      lua_pop(L, 1);
    }
    // Static members are not copied; StaticIndex follows this link to find them.
    lua_pushliteral(L, "__parent");
    lua_getfield(L, parentMeta, "__class");
    lua_rawset(L, classTable);
  }

  for (auto& m : p.members) {
    LuaMethodEntry* e = LuaNewEntry(L, m.name);
    for (auto& o : m.overloads)
      if (e->count < static_cast<int>(std::size(e->overloads))) e->overloads[e->count++] = o;
    lua_pushlstring(L, m.name.data(), m.name.size());
    LuaPushDispatcher(L, e);
    lua_rawset(L, m.isStatic ? classTable : methods);
  }
  for (auto& prop : p.props) {
    LuaMethodEntry* e = LuaNewEntry(L, prop.name);
    int g = prop.isStatic ? staticGetters : getters;
    int s = prop.isStatic ? staticSetters : setters;
    lua_pushlstring(L, prop.name.data(), prop.name.size());
    if (prop.get) {
      PushGuarded(L, e, prop.get);
    } else {
      lua_pushnil(L);
    }
    lua_rawset(L, g);
    lua_pushlstring(L, prop.name.data(), prop.name.size());
    if (prop.set) {
      PushGuarded(L, e, prop.set);
    } else {
      // Storing nil also removes a setter copied from the parent, so a property declared again
      // without one becomes read only. The getter above works the same way.
      lua_pushnil(L);
    }
    lua_rawset(L, s);
  }
  for (auto& [name, value] : p.numbers) {
    lua_pushnumber(L, value);
    lua_setfield(L, classTable, name.c_str());
  }
  for (auto& [name, value] : p.texts) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setfield(L, classTable, name.c_str());
  }

  // Instance metatable.
  lua_pushvalue(L, methods);
  lua_setfield(L, meta, "__methods");
  lua_pushvalue(L, getters);
  lua_setfield(L, meta, "__getters");
  lua_pushvalue(L, setters);
  lua_setfield(L, meta, "__setters");
  lua_pushvalue(L, classTable);
  lua_setfield(L, meta, "__class");
  lua_pushlstring(L, p.name.data(), p.name.size());
  lua_setfield(L, meta, "__name");
  lua_rawgeti(L, LUA_REGISTRYINDEX, kRegBoxGc);
  lua_setfield(L, meta, "__gc");
  lua_rawgeti(L, LUA_REGISTRYINDEX, kRegBoxEq);
  lua_setfield(L, meta, "__eq");
  lua_pushcfunction(L, &BoxToString);
  lua_setfield(L, meta, "__tostring");

  lua_pushnil(L);
  bool hasGetters = lua_next(L, getters) != 0;
  // lua_next leaves a key and a value when it finds something and nothing when it does not.
  // Resetting the height evens out both cases.
  lua_settop(L, staticSetters);
  if (!hasGetters) {
    // No properties anywhere in the chain: the methods table itself answers __index (no call
    // per lookup); misses reach IndexMiss through its own metatable.
    lua_newtable(L);
    lua_pushvalue(L, setters);
    lua_pushcclosure(L, &IndexMiss, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, methods);
    lua_pushvalue(L, methods);
    lua_setfield(L, meta, "__index");
  }

  // __index / __newindex closures made by the factory chunk (plain Lua, so the JIT sees them).
  lua_rawgeti(L, LUA_REGISTRYINDEX, kRegIndexFactory);
  lua_pushvalue(L, methods);
  lua_pushvalue(L, getters);
  lua_pushvalue(L, setters);
  // Each miss handler gets the opposite table: a failed read looks among the setters to report
  // "write only", and a failed write among the getters to report "read only".
  lua_pushvalue(L, setters);
  lua_pushcclosure(L, &IndexMiss, 1);
  lua_pushvalue(L, getters);
  lua_pushcclosure(L, &NewIndexMiss, 1);
  lua_call(L, 5, 2);
  // The factory returns the index function first, so the newindex function is on top and is stored
  // first. The index function is dropped when the methods table already serves as __index.
  lua_setfield(L, meta, "__newindex");
  if (hasGetters) lua_setfield(L, meta, "__index");
  else lua_pop(L, 1);

  // Class table metatable: static properties, the parent chain and constructors.
  lua_newtable(L);
  int classMeta = lua_gettop(L);
  lua_pushvalue(L, staticGetters);
  lua_pushvalue(L, staticSetters);
  lua_pushcclosure(L, &StaticIndex, 2);
  lua_setfield(L, classMeta, "__index");
  lua_pushvalue(L, staticGetters);
  lua_pushvalue(L, staticSetters);
  lua_pushcclosure(L, &StaticNewIndex, 2);
  lua_setfield(L, classMeta, "__newindex");
  if (!p.constructors.empty()) {
    // Calling the class and calling New share one entry, so both offer the same overloads.
    LuaMethodEntry* e = LuaNewEntry(L, "New");
    for (auto& o : p.constructors)
      if (e->count < static_cast<int>(std::size(e->overloads))) e->overloads[e->count++] = o;
    lua_pushlightuserdata(L, e);
    lua_pushcclosure(L, &ConstructCall, 1);
    lua_setfield(L, classMeta, "__call");
    lua_pushlightuserdata(L, e);
    lua_pushcclosure(L, &ConstructDispatch, 1);
    lua_setfield(L, classTable, "New");
  }
  lua_pushlstring(L, p.name.data(), p.name.size());
  lua_setfield(L, classMeta, "__name");
  // Attached after the fields are filled, because lua_setfield honours __newindex and
  // StaticNewIndex would refuse new names.
  lua_setmetatable(L, classTable);

  // Registered: the metatable is found by class.
  lua_pushlightuserdata(L, info_);
  lua_pushvalue(L, meta);
  lua_rawset(L, LUA_REGISTRYINDEX);
  // Drops all the working tables at once, leaving the stack as End found it.
  lua_settop(L, base);
}

}  // namespace engine
