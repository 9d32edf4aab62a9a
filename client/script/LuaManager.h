#pragma once
// The one script state of the process: reads every script of every script bundle into memory,
// resolves module names to script bytes for the state's module loader, runs chunks, calls global
// functions by name, pushes the global values the boot collects, and drops and rebuilds the
// state when the game restarts.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/assets/IgnoreCase.h"
#include "client/util/Logger.h"
#include "engine/lua/LuaState.h"

namespace engine {
class AssetBundle;
class LuaStateHost;
}  // namespace engine

class LuaManager {
 public:
  enum class State { Unknown = 0, InitLuaState = 1, FinishLuaState = 2 };

  // How script bundles are opened and closed (the bundle manager, or a test's folder).
  struct BundleSource {
    std::function<std::shared_ptr<engine::AssetBundle>(const std::string& name)> open;
    std::function<void(const std::string& name)> unload;
  };

  // Class registrations run when the state is initialised, in the order added (the engine's,
  // the widget kit's, then the system's own); see engine/lua/LuaClass.h.
  using Registration = std::function<void(engine::LuaRegistrar&)>;
  static void AddRegistration(Registration registration);
  // Also hands what scripts print to `echo` (a terminal); main thread.
  static void SetPrintEcho(std::function<void(std::string_view)> echo);

  // What the terminal shows for a script's error or warning: one block, its heading, the
  // message with its file and line, then the traceback.
  static std::string ScriptBlock(LogLevel level, std::string_view text);
  // The chunk name of the script at a module path ("ui/login" -> "@ui/login.lua").
  static std::string ChunkName(std::string_view path);
  // Runs every registration into `state`; the error when one failed.
  static std::optional<std::string> RegisterAll(engine::LuaState& state);
  // The bound script API as a Markdown document (what `client --api-doc` prints).
  static std::string ApiMarkdown();

  static LuaManager& Instance();
  // Connects the resource manager's calls into the script host (can-load, initiate, script
  // bundles, collection, the main-script attach).
  static void ConnectResManagerHooks();

  // Lifecycle (the boot and the resource manager call these).
  void StartInit();
  bool CanLoad() const { return initState == State::FinishLuaState; }
  void Initiate();
  void LoadLuaBundle(const std::string& bundle);
  void LoadLuaBundles();
  void DestroyLuaState();
  // Closes the script state for good (the program's end): what scripts still hold is released.
  void CloseLuaState();

  // Scripts.
  std::optional<std::string> GetBytes(std::string_view path);
  // Compile errors throw std::runtime_error with the compiler's message; run-time errors give none.
  engine::LuaFunction DoFunction(std::string_view bytes, const std::string& name);
  engine::LuaTable DoTable(std::string_view bytes, const std::string& name);
  engine::LuaTable Fetch(std::string_view path);
  engine::LuaFunction GetFunction(std::string_view name);
  template <class... A>
  void CallMyFuntion(const std::string& name, A&&... arguments);
  void LuaGC();

  // Globals set at Initiate; false (and an error) when the name was added already.
  bool AddGlobalValue(const std::string& name, const std::string& value);
  void ClearGlobalValues() { globalValues.reset(); }

  engine::LuaState* state() const { return state_.get(); }
  void SetBundleSource(BundleSource source) { bundleSource_ = std::move(source); }
  // The module path of an asset ("assets/hotres/lua2/ui/login.bytes" -> "ui/login"); empty when
  // the asset is no script.
  static std::string ModulePath(std::string_view assetName);

  State initState = State::Unknown;
  std::vector<std::string> queuedBundles;
  std::optional<std::unordered_map<std::string, std::string, HelpLuaCommon::AssetsRes::IgnoreCaseHash,
                                   HelpLuaCommon::AssetsRes::IgnoreCaseEqual>>
      scripts;
  std::optional<std::vector<std::pair<std::string, std::string>>> globalValues;
  std::unordered_map<std::string, engine::LuaFunction> functionCache;

 private:
  LuaManager();
  void CreateState();
  void CreateHost();
  void InstallLoader();
  void RegisterClasses();
  bool RunChunk(std::string_view bytes, const std::string& name, const char* what);

  // Compiled chunks of fetched scripts by module path: every fetch still runs the chunk afresh
  // (a new table and new closures), but behaviours of one script share its compiled code.
  std::unordered_map<std::string, engine::LuaFunction, HelpLuaCommon::AssetsRes::IgnoreCaseHash,
                     HelpLuaCommon::AssetsRes::IgnoreCaseEqual>
      compiled_;
  std::unique_ptr<engine::LuaState> state_;
  engine::Ref<engine::LuaStateHost> host_;
  BundleSource bundleSource_;
};

template <class... A>
void LuaManager::CallMyFuntion(const std::string& name, A&&... arguments) {
  auto it = functionCache.find(name);
  if (it == functionCache.end()) it = functionCache.emplace(name, GetFunction(name)).first;
  if (it->second && state_) state_->Call(it->second, std::forward<A>(arguments)...);
}
