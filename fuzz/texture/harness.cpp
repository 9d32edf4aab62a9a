// Encoded image bytes as a bundle carries them: a decoded texture has a size in range, or decoding
// fails with a reason.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include "engine/render/Texture2D.h"
#include "engine/log/EngineLog.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::EngineLog::SetEchoToStderr(false);
  std::string error;
  auto tex = engine::Texture2D::Decode(std::span<const uint8_t>(data, size), "fuzz", &error);
  if (!tex) { if (error.empty()) std::abort(); return 0; }
  if (tex->width() < 1 || tex->height() < 1 || tex->width() > engine::Texture2D::kMaxSize || tex->height() > engine::Texture2D::kMaxSize) std::abort();
  return 0;
}
