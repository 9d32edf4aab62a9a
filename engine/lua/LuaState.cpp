/*
 * Owns a LuaJIT state and the path a script takes through it: the loader supplies the bytes, Load
 * compiles them, and PCall runs the chunk under a traceback handler and sends failures to Log. C
 * functions called by Lua receive only a lua_State, so the constructor stores the owner's pointer
 * in the registry, where StateOf finds it again. References to Lua values live in the same
 * registry and share a life record with the state, so one dropped after the state has closed
 * leaves it alone.
 */
#include "engine/lua/LuaState.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <lualib.h>
}

#include "engine/log/EngineLog.h"
#include "engine/lua/ByteBuffer.h"
#include "engine/lua/LuaRegistryKeys.h"

namespace engine {

void LuaOpenValueTypes(lua_State* L);  // LuaValueTypes.cpp
void LuaOpenByteBuffer(LuaRegistrar& reg);  // LuaByteBufferBinding.cpp

namespace {

// Builds a class's __index and __newindex. Plain Lua, so that the interpreter and the JIT run the
// lookups without crossing into C for methods.
constexpr const char* kIndexFactory = R"(
return function(methods, getters, setters, indexMiss, newindexMiss)
  local index = function(o, k)
    local m = methods[k]
    if m ~= nil then return m end
    local g = getters[k]
    if g ~= nil then return g(o) end
    return indexMiss(o, k)
  end
  local newindex = function(o, k, v)
    local s = setters[k]
    if s ~= nil then return s(o, v) end
    return newindexMiss(o, k, v)
  end
  return index, newindex
end
)";

// The reporting coroutine.resume and import; `logError` and `tostring` come from C.
constexpr const char* kEnvironment = R"(
local logError = ...
local resume, traceback, select, unpack = coroutine.resume, debug.traceback, select, unpack
local function report(co, ok, ...)
  if not ok then logError(traceback(co, tostring((...)))) end
  return ok, ...
end
coroutine.resume = function(co, ...)
  return report(co, resume(co, ...))
end
-- Scripts compile source text only: precompiled chunks are not checked by the loader.
local rawload = load
load = function(chunk, name, mode, env) return rawload(chunk, name, "t", env) end
loadstring = function(text, name) return rawload(text, name, "t") end
function import(path)
  local t = _G
  for part in string.gmatch(path, "[^%.]+") do
    t = t[part]
    if type(t) ~= "table" then error(string.format("expect %s is type table", path), 2) end
  end
  for k, v in pairs(t) do
    if rawget(_G, k) ~= nil then error(string.format("%s had existed, import can't overload it.", tostring(k)), 2) end
    rawset(_G, k, v)
  end
  return true
end
)";

// Works from a coroutine too, because all coroutines of a state share one registry; a state whose
// slot was not filled yields null.
LuaState* StateOf(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kRegState);
  auto* s = static_cast<LuaState*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

// print/printerror/warn: every argument through the global tostring, joined by four spaces.
int LogArgs(lua_State* L, LuaLogLevel level) {
  // The count is taken before tostring is pushed, which puts that function at slot n + 1:
  // print("a", 1) has n = 2 and calls slot 3 twice. Slots are addressed from the bottom because
  // the buffer may leave pieces on the stack.
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) luaL_addlstring(&b, "    ", 4);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  if (LuaState* state = StateOf(L)) state->Log(level, std::string_view(s, len));
  return 0;
}
int Print(lua_State* L) { return LogArgs(L, LuaLogLevel::Info); }
int PrintError(lua_State* L) { return LogArgs(L, LuaLogLevel::Error); }
int Warn(lua_State* L) { return LogArgs(L, LuaLogLevel::Warning); }
int LogErrorText(lua_State* L) {
  size_t len = 0;
  const char* s = luaL_optlstring(L, 1, "", &len);
  if (LuaState* state = StateOf(L)) state->Log(LuaLogLevel::Error, std::string_view(s, len));
  return 0;
}

}  // namespace

// Reaches the loader from the C functions of the environment.
struct LuaStateAccess {
  static std::optional<std::string> Find(lua_State* L, std::string_view name) {
    LuaState* state = StateOf(L);
    if (!state || !state->loader_) return std::nullopt;
    return state->loader_(name);
  }

  // Compiles the named script and pushes the chunk; raises "Can't find" or the compile error.
  static void LoadNamed(lua_State* L, const char* name) {
    std::optional<std::string> bytes;
    {
      bytes = Find(L, name);
    }
    if (!bytes) luaL_error(L, "Can't find %s", name);
    // The @ marks the chunk name as a file name, so messages read like "ui.login:3:" instead of
    // quoting the source text.
    std::string chunkName = std::string("@") + name;
    std::string error;
    bool ok = StateOf(L)->Load(*bytes, chunkName, &error);
    bytes.reset();
    chunkName.clear();
    if (!ok) {
      lua_pushlstring(L, error.data(), error.size());
      std::string().swap(error);
      lua_error(L);
    }
  }

  // Follows the contract of require: a returned function is the module's chunk, a returned string
  // is added to the "not found" message while the search goes on, and a raised compile error ends
  // the search.
  static int Searcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    std::optional<std::string> bytes = Find(L, name);
    if (!bytes) {
      lua_pushfstring(L, "\n\tno script '%s' in the script bundles", name);
      return 1;
    }
    std::string error;
    if (!StateOf(L)->Load(*bytes, std::string("@") + name, &error)) {
      lua_pushlstring(L, error.data(), error.size());
      return lua_error(L);
    }
    return 1;
  }

  static int DoFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    // Extra arguments are dropped so that everything above slot 1 after the call is a result: a
    // script returning two values leaves the top at 3, and 2 is returned.
    lua_settop(L, 1);
    LoadNamed(L, name);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
  }

  static int LoadFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    LoadNamed(L, name);
    return 1;
  }

  static int AddTick(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    LuaState* state = StateOf(L);
    // The reference keeps the function from being collected. A failing call is logged by PCall and
    // the tick stays registered, so it runs again next frame.
    LuaRef fn(L, 1);
    int id = state->AddTick([state, fn](double dt) { state->Call(fn, dt); });
    lua_pushnumber(L, id);
    return 1;
  }

  static int RemoveTick(lua_State* L) {
    StateOf(L)->RemoveTick(static_cast<int>(luaL_checknumber(L, 1)));
    return 0;
  }
};

LuaState::LuaState() {
  L_ = luaL_newstate();
  life_ = std::make_shared<LuaStateLife>();
  life_->L = L_;
  luaL_openlibs(L_);

  lua_pushlightuserdata(L_, this);
  // luaL_ref takes its numbers from this same table, so the fixed keys must stay clear of the
  // positive integers it hands out.
  lua_rawseti(L_, LUA_REGISTRYINDEX, kRegState);

  lua_newtable(L_);  // object cache, weak values
  lua_newtable(L_);
  lua_pushliteral(L_, "v");
  lua_setfield(L_, -2, "__mode");
  lua_setmetatable(L_, -2);
  lua_rawseti(L_, LUA_REGISTRYINDEX, kRegObjectCache);

  lua_pushcfunction(L_, [](lua_State* L) -> int {
    // Only the destructor is run, since Lua itself frees the userdata's memory afterwards.
    if (LuaBox* box = LuaToBox(L, 1)) box->~LuaBox();
    return 0;
  });
  lua_rawseti(L_, LUA_REGISTRYINDEX, kRegBoxGc);
  lua_pushcfunction(L_, [](lua_State* L) -> int {
    LuaBox* a = LuaToBox(L, 1);
    LuaBox* b = LuaToBox(L, 2);
    lua_pushboolean(L, a && b && a->ptr == b->ptr);
    return 1;
  });
  lua_rawseti(L_, LUA_REGISTRYINDEX, kRegBoxEq);
  lua_pushcfunction(L_, &LuaState::Traceback);
  lua_rawseti(L_, LUA_REGISTRYINDEX, kRegTraceback);

  if (luaL_loadstring(L_, kIndexFactory) != 0 || lua_pcall(L_, 0, 1, 0) != 0) {
    EngineLog::Error(std::string("lua: index factory: ") + lua_tostring(L_, -1));
    lua_pop(L_, 1);
    // Gives the store below a value to pop on the failure path too, which keeps the stack
    // balanced.
    lua_pushnil(L_);
  }
  lua_rawseti(L_, LUA_REGISTRYINDEX, kRegIndexFactory);

  // The JIT's machine-code area is kept small, as on the phones the game targets.
  lua_getglobal(L_, "jit");
  if (lua_istable(L_, -1)) {
    lua_getfield(L_, -1, "opt");
    if (lua_istable(L_, -1)) {
      lua_getfield(L_, -1, "start");
      lua_pushliteral(L_, "sizemcode=256");
      lua_pushliteral(L_, "maxmcode=256");
      if (lua_pcall(L_, 2, 0, 0) != 0) lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
  }
  lua_pop(L_, 1);

  OpenEnvironment();
  LuaOpenValueTypes(L_);
  LuaRegistrar reg(L_);
  LuaOpenByteBuffer(reg);
}

LuaState::~LuaState() {
  // Marked dead first: references released by clearing the ticks or by finalizers inside lua_close
  // then skip luaL_unref. The member entries are destroyed after this body, so they still exist
  // while those finalizers run.
  life_->alive = false;
  ticks_.clear();
  lua_close(L_);
  L_ = nullptr;
}

LuaState* LuaState::From(lua_State* L) { return L ? StateOf(L) : nullptr; }

void LuaState::Log(LuaLogLevel level, std::string_view text) const {
  if (sink_) {
    sink_(level, text);
    return;
  }
  switch (level) {
    case LuaLogLevel::Info: EngineLog::Info(text); break;
    case LuaLogLevel::Warning: EngineLog::Warning(text); break;
    case LuaLogLevel::Error: EngineLog::Error(text); break;
  }
}

void LuaState::OpenEnvironment() {
  lua_register(L_, "print", &Print);
  lua_register(L_, "printerror", &PrintError);
  lua_register(L_, "warn", &Warn);
  lua_register(L_, "dofile", &LuaStateAccess::DoFile);
  lua_register(L_, "loadfile", &LuaStateAccess::LoadFile);

  lua_newtable(L_);
  lua_pushcfunction(L_, &LuaStateAccess::AddTick);
  lua_setfield(L_, -2, "Add");
  lua_pushcfunction(L_, &LuaStateAccess::RemoveTick);
  lua_setfield(L_, -2, "Remove");
  lua_setglobal(L_, "FrameTick");

  lua_pushlightuserdata(L_, L_);
  lua_setglobal(L_, "__main_state");

  // require: our searcher right after the preload one, so modules come from the script bundles.
  lua_getglobal(L_, "package");
  lua_getfield(L_, -1, "loaders");
  if (lua_istable(L_, -1)) {
    int n = static_cast<int>(lua_objlen(L_, -1));
    // Moves from the end down so no searcher is overwritten before it is copied: with n = 4, slot
    // 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = n; i >= 2; --i) {
      lua_rawgeti(L_, -1, i);
      lua_rawseti(L_, -2, i + 1);
    }
    lua_pushcfunction(L_, &LuaStateAccess::Searcher);
    lua_rawseti(L_, -2, 2);
  }
  lua_pop(L_, 2);

  if (luaL_loadbuffer(L_, kEnvironment, std::strlen(kEnvironment), "=environment") == 0) {
    lua_pushcfunction(L_, &LogErrorText);
    if (lua_pcall(L_, 1, 0, 0) != 0) {
      EngineLog::Error(std::string("lua: environment: ") + lua_tostring(L_, -1));
      lua_pop(L_, 1);
    }
  } else {
    EngineLog::Error(std::string("lua: environment: ") + lua_tostring(L_, -1));
    lua_pop(L_, 1);
  }
}

// Runs as the message handler while the failed call's stack still exists, so the trace can be
// taken here; level 1 leaves out the handler itself. An error object whose __tostring gives a
// string is returned without a trace.
int LuaState::Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) return 1;
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

std::string_view LuaState::StripByteOrderMark(std::string_view bytes) {
  // Plain char may be signed, in which case 0xEF would read as -17 and not match without the
  // casts.
  if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
      static_cast<unsigned char>(bytes[2]) == 0xBF)
    bytes.remove_prefix(3);
  return bytes;
}

bool LuaState::Load(std::string_view bytes, const std::string& chunkName, std::string* error) {
  bytes = StripByteOrderMark(bytes);
  // Scripts come from downloaded bundles: only source text is compiled, since precompiled chunks
  // are not checked by the loader and a damaged one corrupts memory.
  if (luaL_loadbufferx(L_, bytes.data(), bytes.size(), chunkName.c_str(), "t") != 0) {
    if (error) *error = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "compile error";
    lua_pop(L_, 1);
    return false;
  }
  return true;
}

bool LuaState::PCall(int nargs, int nresults, std::string* error, bool report) {
  // With the function in slot 5 and two arguments, the top is 7 and fnIndex is 5. The handler goes
  // into 5 and shifts the function to 6; on success, removing slot 5 moves the results down to
  // where the function was.
  int fnIndex = lua_gettop(L_) - nargs;
  lua_rawgeti(L_, LUA_REGISTRYINDEX, kRegTraceback);
  lua_insert(L_, fnIndex);
  int status = lua_pcall(L_, nargs, nresults, fnIndex);
  if (status != 0) {
    size_t len = 0;
    const char* s = lua_tolstring(L_, -1, &len);
    std::string_view text = s ? std::string_view(s, len) : std::string_view("error");
    // The text points into the Lua string on the stack, so it is logged and copied before
    // lua_settop drops that string.
    if (report) Log(LuaLogLevel::Error, text);
    if (error) error->assign(text);
    lua_settop(L_, fnIndex - 1);
    return false;
  }
  lua_remove(L_, fnIndex);
  return true;
}

// Runtime errors are also logged by PCall, while compile errors only reach the error argument. A
// chunk that returns nothing still leaves a nil, because one result is requested.
LuaState::RunResult LuaState::Run(std::string_view bytes, const std::string& chunkName, std::string* error) {
  if (!Load(bytes, chunkName, error)) return RunResult::CompileError;
  return PCall(0, 1, error) ? RunResult::Ok : RunResult::RuntimeError;
}

void LuaState::SetGlobalString(std::string_view name, std::string_view value) {
  lua_pushlstring(L_, name.data(), name.size());
  lua_pushlstring(L_, value.data(), value.size());
  // Raw: a script may guard its globals with a metatable that raises, and this runs unprotected.
  lua_rawset(L_, LUA_GLOBALSINDEX);
}

// Uses raw access, so no metamethod can run or raise outside protected mode. For "a.b" the first
// round reads "a" from start 0 and the second "b" from start 2; each step replaces the parent with
// the child.
LuaRef LuaState::GetPath(std::string_view dotted) {
  int top = lua_gettop(L_);
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  size_t start = 0;
  for (;;) {
    size_t dot = dotted.find('.', start);
    std::string_view part = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!lua_istable(L_, -1)) {
      lua_settop(L_, top);
      return {};
    }
    lua_pushlstring(L_, part.data(), part.size());
    lua_rawget(L_, -2);
    lua_remove(L_, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  LuaRef ref(L_, -1);
  lua_settop(L_, top);
  return ref;
}

void LuaState::FullGC() { lua_gc(L_, LUA_GCCOLLECT, 0); }

size_t LuaState::MemoryBytes() const {
  // Lua reports whole kilobytes and the remaining bytes separately: 300 and 512 make 300 * 1024 +
  // 512 = 307712.
  return static_cast<size_t>(lua_gc(L_, LUA_GCCOUNT, 0)) * 1024u + static_cast<size_t>(lua_gc(L_, LUA_GCCOUNTB, 0));
}

void LuaState::Tick(double deltaTime) {
  // Over a copy: a tick may add or remove ticks.
  auto ticks = ticks_;
  for (auto& [id, tick] : ticks) {
    // The live list decides: a tick removed earlier in this frame is skipped, and one added now
    // first runs in the next Tick. The copy also keeps a function alive while it removes itself.
    bool present = std::any_of(ticks_.begin(), ticks_.end(), [id = id](auto& t) { return t.first == id; });
    if (present) tick(deltaTime);
  }
  lua_gc(L_, LUA_GCSTEP, 0);
}

int LuaState::AddTick(std::function<void(double)> tick) {
  // Ids rise from 1 and are not reused, so a stale id cannot remove a later tick.
  int id = nextTick_++;
  ticks_.emplace_back(id, std::move(tick));
  return id;
}

void LuaState::RemoveTick(int id) {
  ticks_.erase(std::remove_if(ticks_.begin(), ticks_.end(), [id](auto& t) { return t.first == id; }), ticks_.end());
}

LuaMethodEntry* LuaState::NewEntry(std::string_view name) {
  // Each entry has its own allocation, so pointers handed out stay valid when the vector grows.
  entries_.push_back(std::make_unique<LuaMethodEntry>());
  entries_.back()->name.assign(name);
  return entries_.back().get();
}

// The caller must already have pushed the function and its arguments on the main stack; fn serves
// only to find the state. Results are discarded.
bool LuaCallRef(const LuaRef& fn, int nargs) {
  LuaState* state = LuaState::From(fn.State());
  if (!state) return false;
  return state->PCall(nargs, 0);
}

// ---- references ----

LuaRef::LuaRef(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return;
  LuaState* state = LuaState::From(L);
  if (!state) return;
  lua_pushvalue(L, index);
  slot_ = std::make_shared<Slot>();
  slot_->life = state->Life();
  slot_->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  life_ = slot_->life.get();
  ref_ = slot_->ref;
}

LuaRef::Slot::~Slot() {
  // Unreferences through the main state, since the coroutine that created the reference may be
  // gone by now.
  if (life && life->alive && ref != LUA_NOREF) luaL_unref(life->L, LUA_REGISTRYINDEX, ref);
}

void LuaRef::Push(lua_State* L) const {
  if (!Valid()) {
    if (L) lua_pushnil(L);
    return;
  }
  lua_rawgeti(L ? L : life_->L, LUA_REGISTRYINDEX, ref_);
}

int LuaRef::Type() const {
  if (!Valid()) return LUA_TNIL;
  lua_State* L = life_->L;
  Push(L);
  int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

}  // namespace engine
