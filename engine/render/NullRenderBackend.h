#pragma once
// The headless backend: draws nothing and counts what it is given, so tests can check what
// reached the backend. Read-backs give the last clear colour of the target.
#include <map>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

class NullRenderBackend : public RenderBackend {
 public:
  struct Counters {
    int frames = 0;
    int cameras = 0;
    int clears = 0;
    int drawCalls = 0;
    long long triangles = 0;
    int blits = 0;
    int reads = 0;
    std::map<std::string, int> drawsByShader;
  };

  const Counters& counters() const { return counters_; }
  void Reset() { counters_ = {}; }

  void BeginFrame() override { ++counters_.frames; }
  void BeginCamera(const Camera&, RenderTexture* target) override;
  void EndCamera(const Camera&) override {}
  void Clear(RenderTexture* target, bool colour, bool depth, const glm::vec4& clearColour) override;
  void DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, int pass) override;
  void Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) override;
  using RenderBackend::CopyTarget;
  void CopyTarget(RenderTexture* source, RenderTexture* destination, const glm::vec4& sourceArea,
                  const glm::vec4& destinationArea) override;
  std::vector<Color32> ReadPixels(RenderTexture* target, int x, int y, int width, int height) override;

 private:
  Counters counters_;
  std::map<const RenderTexture*, glm::vec4> clearColours_;
};

}  // namespace engine
