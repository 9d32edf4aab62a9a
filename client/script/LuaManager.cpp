#include "client/script/LuaManager.h"

#include <stdexcept>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManagerHooks.h"
#include "client/script/Lua.h"
#include "client/script/ScriptBindings.h"
#include "client/util/Logger.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextResource.h"
#include "engine/core/World.h"
#include "engine/lua/LuaStateHost.h"

namespace {

std::vector<LuaManager::Registration>& Registrations() {
  static std::vector<LuaManager::Registration> list;
  return list;
}

std::function<void(std::string_view)>& PrintEcho() {
  static std::function<void(std::string_view)> echo;
  return echo;
}

void ToLog(engine::LuaLogLevel level, std::string_view text) {
  switch (level) {
    case engine::LuaLogLevel::Info:
      Logger::Log(text);
      if (PrintEcho()) PrintEcho()(text);
      break;
    case engine::LuaLogLevel::Warning:
      Logger::WriteScript(LogLevel::Warning, text, LuaManager::ScriptBlock(LogLevel::Warning, text));
      break;
    case engine::LuaLogLevel::Error:
      Logger::WriteScript(LogLevel::Error, text, LuaManager::ScriptBlock(LogLevel::Error, text));
      break;
  }
}

}  // namespace

std::string LuaManager::ScriptBlock(LogLevel level, std::string_view text) {
  std::string block = level == LogLevel::Warning ? "script warning: " : "script error: ";
  block.append(text);
  return block;
}

std::string LuaManager::ChunkName(std::string_view path) { return "@" + std::string(path) + ".lua"; }

void LuaManager::SetPrintEcho(std::function<void(std::string_view)> echo) { PrintEcho() = std::move(echo); }

void LuaManager::AddRegistration(Registration registration) { Registrations().push_back(std::move(registration)); }

LuaManager& LuaManager::Instance() {
  static LuaManager* instance = new LuaManager();  // lives to the end; scripts may run at exit
  return *instance;
}

LuaManager::LuaManager() {
  ScriptBindings::RegisterComponentTypes();
  bundleSource_.open = [](const std::string& name) { return HelpLuaCommon::AssetsRes::BundleManager::Instance().OpenBundle(name); };
  bundleSource_.unload = [](const std::string& name) { HelpLuaCommon::AssetsRes::BundleManager::Instance().UnloadBundle(name); };
  CreateState();
  InstallLoader();
}

void LuaManager::ConnectResManagerHooks() {
  ResManagerHooks& hooks = ResManagerHooks::Current();
  hooks.luaCanLoad = [] { return Instance().CanLoad(); };
  hooks.luaInitiate = [] { Instance().Initiate(); };
  hooks.luaLoadLuaBundle = [](std::shared_ptr<HelpLuaCommon::AssetsRes::AB> ab) {
    if (ab) Instance().LoadLuaBundle(ab->bundle);
  };
  hooks.luaGC = [] { Instance().LuaGC(); };
  hooks.attachLua = [](const std::string& script, engine::GameObject& object) { Lua::AttachLua(script, &object); };
}

void LuaManager::CreateState() {
  state_ = std::make_unique<engine::LuaState>();
  state_->SetLogSink(&ToLog);
  CreateHost();
}

void LuaManager::CreateHost() {
  // The host that ticks the state each frame survives scene loads.
  if (engine::World* world = engine::World::Current()) {
    engine::GameObject* go = world->CreateGameObject("LuaStateHost");
    world->DontDestroyOnLoad(go);
    auto* host = go->AddComponent<engine::LuaStateHost>();
    host->SetState(state_.get());
    host_ = host;
  }
}

void LuaManager::InstallLoader() {
  state_->SetLoader([this](std::string_view moduleName) -> std::optional<std::string> {
    std::string path(moduleName);
    for (char& c : path)
      if (c == '.') c = '/';
    return GetBytes(path);
  });
}

std::optional<std::string> LuaManager::RegisterAll(engine::LuaState& state) {
  // Registering runs Lua code (each class's index closures are made by a chunk), so it runs
  // protected like every other entry into the state.
  lua_State* L = state.L();
  const int top = lua_gettop(L);
  auto registerAll = [](lua_State* S) -> int {
    engine::LuaRegistrar reg(S);
    engine::lua_detail::ErrorText err;
    try {
      ScriptBindings::RegisterEngine(reg);
      ScriptBindings::RegisterPackages(reg);
      ScriptBindings::RegisterSystem(reg);
      for (auto& registration : Registrations()) registration(reg);
      return 0;
    } catch (const std::exception& e) {
      err.Set(e.what());
    }
    lua_pushstring(S, err.text);
    return lua_error(S);
  };
  std::optional<std::string> error;
  if (lua_cpcall(L, registerAll, nullptr) != 0) {
    const char* why = lua_tostring(L, -1);
    error = why ? why : "?";
  }
  lua_settop(L, top);
  return error;
}

void LuaManager::RegisterClasses() {
  if (auto why = RegisterAll(*state_)) Logger::LogError("Registering the script classes failed: " + *why);
}

std::string LuaManager::ApiMarkdown() {
  engine::LuaState state;
  if (auto why = RegisterAll(state)) Logger::LogError("Registering the script classes failed: " + *why);
  return state.Api().Markdown(
      "Script API",
      "Every class, table of named numbers and global function the client binds for scripts, listed from the "
      "registrations themselves. Generated by `client --api-doc > docs/script-api.md`: do not edit by hand.\n\n"
      "Methods are called in method form (`object:Name(...)`), static members on the class table "
      "(`Class.Name`); a class inherits the members of the class it names as its base.");
}

void LuaManager::StartInit() {
  if (!state_) CreateState();
  if (!host_) CreateHost();  // the world may have been made after the state
  if (!state_->HasLoader()) InstallLoader();
  if (initState != State::Unknown) return;
  initState = State::InitLuaState;
  Logger::Log("Start init LuaState");
  // Every class is registered in one go; completion is reported at once.
  RegisterClasses();
  initState = State::FinishLuaState;
  Logger::Log("Finish init LuaState");
}

void LuaManager::Initiate() {
  Logger::Log("LuaManager Initiate");
  if (globalValues)
    for (auto& [name, value] : *globalValues) state_->SetGlobalString(name, value);
  scripts.emplace();
  LoadLuaBundles();
}

std::string LuaManager::ModulePath(std::string_view assetName) {
  size_t at = assetName.find("lua2/");
  if (at == std::string_view::npos) return {};
  std::string_view rest = assetName.substr(at + 5);
  size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) rest = rest.substr(0, dot);
  return std::string(rest);
}

void LuaManager::LoadLuaBundle(const std::string& bundle) {
  if (!scripts) {
    queuedBundles.push_back(bundle);
    return;
  }
  std::shared_ptr<engine::AssetBundle> ab = bundleSource_.open ? bundleSource_.open(bundle) : nullptr;
  if (!ab) {
    Logger::LogError("No lua bundle for " + bundle);
    return;
  }
  for (const std::string& name : ab->GetAllAssetNames()) {
    std::string path = ModulePath(name);
    if (path.empty()) {
      Logger::LogWarning("Not a script in " + bundle + ": " + name);
      continue;
    }
    auto text = ab->LoadAsset<engine::TextResource>(name, engine::AssetType::TextResource);
    if (!text) {
      Logger::LogWarning("Unreadable script in " + bundle + ": " + name);
      continue;
    }
    const auto& bytes = text->bytes();
    (*scripts)[path] = std::string(bytes.begin(), bytes.end());
    compiled_.erase(path);
  }
  if (bundleSource_.unload) bundleSource_.unload(bundle);
}

void LuaManager::LoadLuaBundles() {
  std::vector<std::string> queue;
  queue.swap(queuedBundles);
  for (const std::string& bundle : queue) LoadLuaBundle(bundle);
}

std::optional<std::string> LuaManager::GetBytes(std::string_view path) {
  if (scripts) {
    auto it = scripts->find(path);
    if (it != scripts->end()) return it->second;
  }
  Logger::LogError("No lua in bundle: " + std::string(path));
  return std::nullopt;
}

bool LuaManager::RunChunk(std::string_view bytes, const std::string& name, const char* what) {
  std::string error;
  switch (state_->Run(bytes, name, &error)) {
    case engine::LuaState::RunResult::Ok: return true;
    case engine::LuaState::RunResult::CompileError: throw std::runtime_error(error);
    case engine::LuaState::RunResult::RuntimeError: Logger::LogError(std::string(what) + name); return false;
  }
  return false;
}

engine::LuaFunction LuaManager::DoFunction(std::string_view bytes, const std::string& name) {
  if (!RunChunk(bytes, name, "Failed to do LuaState.DoFunction: ")) return {};
  lua_State* L = state_->L();
  engine::LuaFunction fn = lua_isfunction(L, -1) ? engine::LuaFunction(L, -1) : engine::LuaFunction();
  lua_pop(L, 1);
  return fn;
}

engine::LuaTable LuaManager::DoTable(std::string_view bytes, const std::string& name) {
  if (!RunChunk(bytes, name, "Failed to do LuaState.DoTable: ")) return {};
  lua_State* L = state_->L();
  engine::LuaTable table = lua_istable(L, -1) ? engine::LuaTable(L, -1) : engine::LuaTable();
  lua_pop(L, 1);
  return table;
}

engine::LuaTable LuaManager::Fetch(std::string_view path) {
  lua_State* L = state_->L();
  auto it = compiled_.find(path);
  if (it == compiled_.end() || !it->second) {
    std::optional<std::string> bytes = GetBytes(path);
    if (!bytes) {
      Logger::LogError("No lua: " + std::string(path));
      return {};
    }
    std::string error;
    // Named as its file, so messages and tracebacks read "Game.lua:12:".
    if (!state_->Load(*bytes, ChunkName(path), &error)) throw std::runtime_error(error);
    engine::LuaFunction chunk(L, -1);
    lua_pop(L, 1);
    it = compiled_.insert_or_assign(std::string(path), std::move(chunk)).first;
  }
  it->second.Push(L);
  if (!state_->PCall(0, 1)) {
    Logger::LogError("Failed to do LuaState.DoTable: " + std::string(path));
    return {};
  }
  engine::LuaTable table = lua_istable(L, -1) ? engine::LuaTable(L, -1) : engine::LuaTable();
  lua_pop(L, 1);
  return table;
}

engine::LuaFunction LuaManager::GetFunction(std::string_view name) {
  if (!state_) return {};
  engine::LuaRef ref = state_->GetPath(name);
  if (ref.Type() != LUA_TFUNCTION) return {};
  return engine::LuaFunction(std::move(ref));
}

void LuaManager::LuaGC() {
  if (state_) state_->FullGC();
}

bool LuaManager::AddGlobalValue(const std::string& name, const std::string& value) {
  if (!globalValues) globalValues.emplace();
  for (auto& [existing, v] : *globalValues) {
    if (existing == name) {
      Logger::LogError("Global value added twice: " + name);
      return false;
    }
  }
  globalValues->emplace_back(name, value);
  return true;
}

void LuaManager::DestroyLuaState() {
  if (!state_) return;
  CloseLuaState();
  CreateState();
}

void LuaManager::CloseLuaState() {
  if (!state_) return;
  functionCache.clear();
  compiled_.clear();
  if (engine::LuaStateHost* host = host_.Get()) {
    host->SetState(nullptr);
    if (engine::World* world = host->world()) world->DestroyImmediate(host->gameObject());
  }
  host_ = nullptr;
  state_.reset();
  scripts.reset();
  queuedBundles.clear();
  initState = State::Unknown;
}
