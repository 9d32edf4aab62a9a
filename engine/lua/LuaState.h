#pragma once
// One Lua (LuaJIT) state with the standard libraries, the binding layer's own libraries (value
// types, byte buffer, frame tick) and the script environment: require, dofile and loadfile
// through a module loader, print/printerror/warn, import, a reporting coroutine.resume and
// __main_state. Classes are registered through Registrar() (see LuaClass.h).
//
// Debian's LuaJIT is built with 64-bit GC references (GC64), so its memory may live anywhere in
// the address space: the state runs unchanged under AddressSanitizer (leak checking stays off,
// as LeakSanitizer does not see LuaJIT's own allocator at exit).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lua/LuaApiCatalogue.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"

namespace engine {

enum class LuaLogLevel { Info, Warning, Error };

class LuaState {
 public:
  // Module name as the script wrote it ("ui.login") -> the script's bytes, or nothing.
  using Loader = std::function<std::optional<std::string>(std::string_view moduleName)>;
  using LogSink = std::function<void(LuaLogLevel, std::string_view)>;

  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* L() const { return L_; }
  // The LuaState that owns L (or one of its coroutines); null for a foreign state.
  static LuaState* From(lua_State* L);
  const std::shared_ptr<LuaStateLife>& Life() const { return life_; }
  LuaRegistrar Registrar() { return LuaRegistrar(L_); }

  // Environment
  void SetLoader(Loader loader) { loader_ = std::move(loader); }
  bool HasLoader() const { return static_cast<bool>(loader_); }
  // Where print, printerror, warn and reported script errors go (the engine log by default).
  void SetLogSink(LogSink sink) { sink_ = std::move(sink); }
  void Log(LuaLogLevel level, std::string_view text) const;

  // Chunks. Load compiles and pushes the chunk (false and the message in `error` on a compile
  // error, nothing pushed). A leading UTF-8 byte order mark is skipped when the buffer is longer
  // than 3 bytes.
  bool Load(std::string_view bytes, const std::string& chunkName, std::string* error);
  static std::string_view StripByteOrderMark(std::string_view bytes);
  // Calls the function below `nargs` arguments in protected mode with a traceback; on failure
  // pops everything, reports the error to the log sink (unless `report` is false) and returns
  // false with the message in `error`.
  bool PCall(int nargs, int nresults, std::string* error = nullptr, bool report = true);
  // Compiles and runs; the first result is left on the stack when it succeeds.
  enum class RunResult { Ok, CompileError, RuntimeError };
  RunResult Run(std::string_view bytes, const std::string& chunkName, std::string* error);

  // Calls a function reference with arguments; false when it failed (reported) or is empty.
  template <class... A>
  bool Call(const LuaRef& fn, A&&... args) {
    if (!fn) return false;
    fn.Push(L_);
    (LuaPush(L_, std::forward<A>(args)), ...);
    return PCall(static_cast<int>(sizeof...(A)), 0);
  }

  // Globals
  void SetGlobalString(std::string_view name, std::string_view value);
  // The value at a dotted path from the globals ("a.b.c"); empty when any step is missing.
  LuaRef GetPath(std::string_view dotted);

  // A full collection cycle.
  void FullGC();
  // Memory in use, in bytes.
  size_t MemoryBytes() const;

  // Frame tick: runs the functions scripts and C++ added, with the frame's time.
  void Tick(double deltaTime);
  int AddTick(std::function<void(double)> tick);
  void RemoveTick(int id);

  // Allocates a member entry that lives as long as the state.
  LuaMethodEntry* NewEntry(std::string_view name);

  // Everything the registrations bound in this state (for the script API listing).
  LuaApiCatalogue& Api() { return api_; }
  const LuaApiCatalogue& Api() const { return api_; }

 private:
  void OpenEnvironment();
  static int Traceback(lua_State* L);

  lua_State* L_ = nullptr;
  std::shared_ptr<LuaStateLife> life_;
  Loader loader_;
  LogSink sink_;
  std::vector<std::unique_ptr<LuaMethodEntry>> entries_;
  LuaApiCatalogue api_;
  std::vector<std::pair<int, std::function<void(double)>>> ticks_;
  int nextTick_ = 1;
  friend struct LuaStateAccess;
};

}  // namespace engine
