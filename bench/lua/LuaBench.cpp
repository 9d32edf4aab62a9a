// The script host against hand-written Lua C API code doing the same work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "client/script/LuaBehaviour.h"
#include "client/script/LuaManager.h"
#include "engine/core/World.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaState.h"

extern "C" {
#include <lualib.h>
}

namespace {

// Used by both update benchmarks, so their per-item rates compare directly.
constexpr int kBehaviours = 10000;
// Each run of this chunk returns a new table with its own n and its own Update function, so
// behaviours share no counter.
constexpr const char* kUpdateScript = "return { n = 0, Update = function(self) self.n = self.n + 1 end }";

std::map<std::string, std::string, std::less<>> MakeModules() {
  std::map<std::string, std::string, std::less<>> m;
  m["bench/update"] = kUpdateScript;
  m["Utils/LuaData"] = "return {}";
  m["bench/fetch"] = "local T = {} function T:A() return 1 end function T:B(x) return x * 2 end T.value = 42 return T";
  // Modules m0 to m999 match the range kRequireAll walks. Module m7, for example, has id 7, and
  // its f(1) returns 8.
  for (int i = 0; i < 1000; ++i)
    m["mods/m" + std::to_string(i)] = "local M = { id = " + std::to_string(i) + " } function M.f(x) return x + M.id end return M";
  return m;
}

// The script manager fed straight from memory (the bytes a script bundle would hold).
LuaManager& Host() {
  // The manager is a single shared instance, so the first benchmark that needs it sets it up and
  // fills in the modules; later calls return it as it is.
  static bool ready = false;
  auto& m = LuaManager::Instance();
  if (!ready) {
    ready = true;
    m.StartInit();
    m.Initiate();
    for (auto& [path, source] : MakeModules()) (*m.scripts)[path] = source;
  }
  return m;
}

// ---- 1. per-frame Update of 10,000 script behaviours ----

void BM_BehaviourUpdate(benchmark::State& st) {
  engine::World world;
  world.MakeCurrent();
  // The modules must be in the manager before ChangeLua below names one of them.
  Host();
  for (int i = 0; i < kBehaviours; ++i)
    world.CreateGameObject("b")->AddComponent<HelpLuaCommon::LuaBehaviour>()->ChangeLua("bench/update");
  world.Step(0.016);  // Start
  for (auto _ : st) world.Step(0.016);
  st.SetItemsProcessed(st.iterations() * kBehaviours);
}

// The baseline keeps one function and one table per behaviour in the registry and calls them
// directly, with no world or components involved.
void BM_BarePcallUpdate(benchmark::State& st) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // The same machine-code limits as the script host's state.
  luaL_dostring(L, "jit.opt.start('sizemcode=256', 'maxmcode=256')");
  std::vector<int> fns, tables;
  for (int i = 0; i < kBehaviours; ++i) {
    luaL_loadstring(L, kUpdateScript);
    lua_pcall(L, 0, 1, 0);
    // The function now lies above its table. luaL_ref pops the top value, so the first call below
    // stores the function and the second the table, leaving the stack empty for the next round.
    lua_getfield(L, -1, "Update");
    fns.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    tables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  for (auto _ : st) {
    for (int i = 0; i < kBehaviours; ++i) {
      // The function goes first, then the table as its self argument. A successful call leaves
      // nothing on the stack; a failed one leaves its message, which is popped so the stack cannot
      // grow.
      lua_rawgeti(L, LUA_REGISTRYINDEX, fns[static_cast<size_t>(i)]);
      lua_rawgeti(L, LUA_REGISTRYINDEX, tables[static_cast<size_t>(i)]);
      if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
  }
  st.SetItemsProcessed(st.iterations() * kBehaviours);
  lua_close(L);
}

// ---- 2 and 3. a bound method with two numbers, and a property read ----

struct Counter {
  double total = 0;
  double value = 7;
  // The sum carries over between calls, so each call has an effect and a result that depends on
  // the ones before.
  double Add(double a, double b) {
    total += a + b;
    return total;
  }
  double Value() const { return value; }
};
struct Holder {};  // a class with a property, so reads go through the property path

// The object comes in as the chunk's argument. One run adds 2 + 3 + ... + 1001 = 501500 to a
// Counter's total, so a second run on the same object returns 1003000.
constexpr const char* kCallLoop = "local o = ... local s = 0 for i = 1, 1000 do s = o:Add(i, 1) end return s";
// With value at 7, one run returns 7000.
constexpr const char* kReadLoop = "local o = ... local s = 0 for i = 1, 1000 do s = s + o.value end return s";

// Shared by the bound and the handwritten variants, so they differ only in the object passed in.
// Crossing into the chunk costs one lua_pcall per 1000 operations, which keeps its share of the
// result small.
void RunLoop(benchmark::State& st, lua_State* L, int loopRef, int objRef) {
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loopRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, objRef);
    if (lua_pcall(L, 1, 1, 0) != 0) st.SkipWithError(lua_tostring(L, -1));
    // Takes off the chunk's result or, after a failure, the error message; either way one value.
    lua_pop(L, 1);
  }
  st.SetItemsProcessed(st.iterations() * 1000);
}

// Stores the compiled chunk without running it. The reference belongs to this one state and is
// good until it is released or the state closes.
int Compile(lua_State* L, const char* code) {
  luaL_loadstring(L, code);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void BM_BoundMethodCall(benchmark::State& st) {
  engine::LuaState state;
  state.Registrar().Class<Counter>("Counter").Constructor<>().Method<&Counter::Add>("Add");
  lua_State* L = state.L();
  // Calling the class from a script makes the object through the registered constructor, and the
  // result is left on the stack for luaL_ref to take.
  luaL_dostring(L, "return Counter()");
  int obj = luaL_ref(L, LUA_REGISTRYINDEX);
  RunLoop(st, L, Compile(L, kCallLoop), obj);
}

// The userdata holds a pointer to the Counter, hence the double indirection. luaL_checkudata
// raises a script error for a value without the HandCounter metatable.
int HandAdd(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "HandCounter"));
  double a = luaL_checknumber(L, 2), b = luaL_checknumber(L, 3);
  lua_pushnumber(L, c->Add(a, b));
  return 1;
}

// Runs for each read of a member, with the object and the key as arguments; a key other than
// "value" raises an error, which RunLoop's lua_pcall catches.
int HandIndex(lua_State* L) {
  auto* c = *static_cast<Counter**>(luaL_checkudata(L, 1, "HandCounter"));
  const char* k = luaL_checkstring(L, 2);
  if (std::strcmp(k, "value") == 0) {
    lua_pushnumber(L, c->Value());
    return 1;
  }
  return luaL_error(L, "no member %s", k);
}

// Returns a new state with the object on top of its stack, ready for luaL_ref. The state only
// borrows the Counter, which must outlive its use by scripts; the caller closes the state.
lua_State* HandState(Counter* c, bool propertyIndex) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = c;
  luaL_newmetatable(L, "HandCounter");
  // With a function as __index every read calls C. With a table, Lua finds Add itself and C is
  // entered only for the call, so each benchmark gets the cheaper form for its case.
  if (propertyIndex) {
    lua_pushcfunction(L, &HandIndex);
  } else {
    lua_newtable(L);
    lua_pushcfunction(L, &HandAdd);
    lua_setfield(L, -2, "Add");
  }
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  return L;
}

void BM_HandMethodCall(benchmark::State& st) {
  Counter c;
  lua_State* L = HandState(&c, false);
  int obj = luaL_ref(L, LUA_REGISTRYINDEX);
  RunLoop(st, L, Compile(L, kCallLoop), obj);
  lua_close(L);
}

void BM_BoundPropertyRead(benchmark::State& st) {
  engine::LuaState state;
  state.Registrar().Class<Counter>("Counter").Constructor<>().Getter<&Counter::Value>("value").Method<&Counter::Add>("Add");
  lua_State* L = state.L();
  luaL_dostring(L, "return Counter()");
  int obj = luaL_ref(L, LUA_REGISTRYINDEX);
  RunLoop(st, L, Compile(L, kReadLoop), obj);
}

void BM_HandPropertyRead(benchmark::State& st) {
  Counter c;
  lua_State* L = HandState(&c, true);
  int obj = luaL_ref(L, LUA_REGISTRYINDEX);
  RunLoop(st, L, Compile(L, kReadLoop), obj);
  lua_close(L);
}

// ---- 4. Fetch of a module, and require of 1,000 modules, from memory ----

void BM_Fetch(benchmark::State& st) {
  auto& m = Host();
  for (auto _ : st) benchmark::DoNotOptimize(m.Fetch("bench/fetch"));
  st.SetItemsProcessed(st.iterations());
}

// Compiles and runs the module's source anew each time. The source is copied out before the loop,
// so building the module map is not timed.
void BM_BareLoadAndRun(benchmark::State& st) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string source = MakeModules()["bench/fetch"];
  for (auto _ : st) {
    luaL_loadbuffer(L, source.data(), source.size(), "bench/fetch");
    lua_pcall(L, 0, 1, 0);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // Frees the registry slot for the next round and lets the module's table be collected.
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
  }
  st.SetItemsProcessed(st.iterations());
  lua_close(L);
}

// Clearing package.loaded first makes each require go through the loaders again instead of
// returning the cached module. The ids 0 to 999 add up to 499500.
constexpr const char* kRequireAll =
    "local loaded = package.loaded for i = 0, 999 do loaded['mods.m' .. i] = nil end "
    "local s = 0 for i = 0, 999 do s = s + require('mods.m' .. i).id end return s";

void BM_Require1000(benchmark::State& st) {
  auto& m = Host();
  lua_State* L = m.state()->L();
  int loop = Compile(L, kRequireAll);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0) != 0) st.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  // This state belongs to the shared manager and lives on after the benchmark, so the chunk has to
  // be released by hand.
  luaL_unref(L, LUA_REGISTRYINDEX, loop);
  st.SetItemsProcessed(st.iterations() * 1000);
}

// The peer loader: a C searcher that looks the name up in a std::map and compiles it.
std::map<std::string, std::string, std::less<>>* peerModules = nullptr;
int PeerSearcher(lua_State* L) {
  std::string path = luaL_checkstring(L, 1);
  // Module names come with dots but the map's keys have slashes: mods.m7 is looked up as mods/m7.
  for (char& c : path)
    if (c == '.') c = '/';
  auto it = peerModules->find(path);
  // Returning nothing tells require that this loader has no such module, and it tries the next
  // one.
  if (it == peerModules->end()) return 0;
  luaL_loadbuffer(L, it->second.data(), it->second.size(), path.c_str());
  return 1;
}

void BM_BareRequire1000(benchmark::State& st) {
  auto modules = MakeModules();
  // PeerSearcher is a plain C function and reaches the map through this pointer, so it must be set
  // before the first require and the map must last through the loop.
  peerModules = &modules;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  lua_pushcfunction(L, &PeerSearcher);
  // Slot 2 is where Lua keeps its loader for script files, so replacing it makes require use the
  // map instead of searching the disk; slot 1, for preloaded modules, is still asked first.
  lua_rawseti(L, -2, 2);
  lua_pop(L, 2);
  int loop = Compile(L, kRequireAll);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0) != 0) st.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  st.SetItemsProcessed(st.iterations() * 1000);
  lua_close(L);
}

}  // namespace

BENCHMARK(BM_BehaviourUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePcallUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundMethodCall);
BENCHMARK(BM_HandMethodCall);
BENCHMARK(BM_BoundPropertyRead);
BENCHMARK(BM_HandPropertyRead);
BENCHMARK(BM_Fetch);
BENCHMARK(BM_BareLoadAndRun);
BENCHMARK(BM_Require1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRequire1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
