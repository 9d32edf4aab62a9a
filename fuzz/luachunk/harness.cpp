// Chunks as a script bundle could carry them, precompiled ones included: loading and running never
// crashes (only source text is compiled).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include "engine/lua/LuaState.h"
#include "engine/log/EngineLog.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::EngineLog::SetEchoToStderr(false);
  engine::LuaState L;
  L.SetLogSink([](engine::LuaLogLevel, std::string_view) {});
  std::string error;
  L.Run(std::string_view(reinterpret_cast<const char*>(data), size), "@fuzz", &error);
  return 0;
}
