#include "engine/render/NullRenderBackend.h"

#include <algorithm>

namespace engine {

void NullRenderBackend::BeginCamera(const Camera&, RenderTexture* target) {
  ++counters_.cameras;
  if (target) target->MarkDrawn();
}

void NullRenderBackend::Clear(RenderTexture* target, bool colour, bool, const glm::vec4& clearColour) {
  ++counters_.clears;
  if (colour) clearColours_[target] = clearColour;
}

void NullRenderBackend::DrawMesh(const Mesh& mesh, const glm::mat4&, const Material& material, int) {
  ++counters_.drawCalls;
  counters_.triangles += mesh.triangleCount();
  ++counters_.drawsByShader[material.shader() ? material.shader()->name() : std::string()];
}

void NullRenderBackend::Blit(Texture*, RenderTexture* destination, const Material*, int) {
  ++counters_.blits;
  if (destination) destination->MarkDrawn();
}

void NullRenderBackend::CopyTarget(RenderTexture* source, RenderTexture* destination, const glm::vec4&,
                                   const glm::vec4&) {
  ++counters_.blits;
  if (auto it = clearColours_.find(source); it != clearColours_.end()) clearColours_[destination] = it->second;
  if (destination) destination->MarkDrawn();
}

std::vector<Color32> NullRenderBackend::ReadPixels(RenderTexture* target, int, int, int width, int height) {
  ++counters_.reads;
  glm::vec4 c(0, 0, 0, 1);
  if (auto it = clearColours_.find(target); it != clearColours_.end()) c = it->second;
  auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  Color32 pixel(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
  return std::vector<Color32>(static_cast<size_t>(std::max(0, width)) * std::max(0, height), pixel);
}

}  // namespace engine
