// Parses any bytes as a prefab or scene document. A document that parses builds into a world,
// and what is built writes back to a document that parses again with the same object count.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/assets/SceneDocument.h"
#include "engine/core/World.h"
#include "engine/log/EngineLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::EngineLog::SetEchoToStderr(false);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto doc = engine::SceneDocument::Parse(text, &error);
  if (!doc) {
    if (error.empty()) std::abort();
    return 0;
  }
  engine::World world;
  auto roots = doc->Build(world, {});
  std::vector<const engine::GameObject*> built(roots.begin(), roots.end());
  auto again = engine::SceneDocument::Parse(engine::SceneDocument::Capture(built).ToJson());
  if (!again || again->objectCount() != doc->objectCount()) std::abort();
  return 0;
}
