// Any preference file loads without a crash, and whatever loaded survives a save and a reload
// unchanged.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/Preferences.h"
#include "engine/log/EngineLog.h"
#include "fuzz/ScratchFolder.h"

namespace {

const std::string& Folder() {
  static const std::string& folder = []() -> const std::string& {
    engine::EngineLog::SetEchoToStderr(false);
    engine::Paths::SetDataFolder(ScratchFolder());
    return ScratchFolder();
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = Folder() + "/" + engine::Preferences::kFileName;
  engine::Files::Remove(file + ".damaged");
  if (!engine::Files::WriteAll(file, std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  engine::Preferences::Reload();
  // Probe a few keys of each type, then check that a saved store reads back the same.
  const char* keys[] = {"a", "b", "SSOIndex", "DeviceId", "Volume", ""};
  bool has[6];
  int ints[6];
  float floats[6];
  std::string strings[6];
  for (int i = 0; i < 6; ++i) {
    has[i] = engine::Preferences::HasKey(keys[i]);
    ints[i] = engine::Preferences::GetInt(keys[i], -7);
    floats[i] = engine::Preferences::GetFloat(keys[i], -7.0f);
    strings[i] = engine::Preferences::GetString(keys[i], "-7");
  }
  if (!engine::Preferences::Save()) std::abort();
  engine::Preferences::Reload();
  for (int i = 0; i < 6; ++i) {
    if (engine::Preferences::HasKey(keys[i]) != has[i]) std::abort();
    if (engine::Preferences::GetInt(keys[i], -7) != ints[i]) std::abort();
    float f = engine::Preferences::GetFloat(keys[i], -7.0f);
    if (!(f == floats[i] || (f == 0.0f && !std::isfinite(floats[i])))) std::abort();
    // Text that was not UTF-8 is mended on save, so only valid text must match exactly.
    std::string s = engine::Preferences::GetString(keys[i], "-7");
    if (s != strings[i] && s.find("\xef\xbf\xbd") == std::string::npos) std::abort();
  }
  return 0;
}
