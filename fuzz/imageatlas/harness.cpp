// Atlas sprite lists: never crash; a list that reads has only sane records, and writing it
// back and reading again gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/ImageAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto json = nlohmann::json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  std::string error;
  auto sprites = engine::ImageAtlas::ParseSprites(json, &error);
  if (!sprites) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (auto& s : *sprites)
    if (s.x < 0 || s.y < 0 || s.width < 0 || s.height < 0 || s.paddingLeft < 0 || s.paddingBottom < 0) std::abort();
  if (engine::ImageAtlas::ParseSprites(engine::ImageAtlas::SpritesToJson(*sprites)) != sprites) std::abort();
  return 0;
}
