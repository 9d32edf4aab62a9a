#pragma once
// What a backend must provide: draw a mesh with a material into a target, blit a texture
// through a material, clear a target and read its pixels back. Targets of none mean the screen.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Camera;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void BeginFrame() {}
  virtual void EndFrame() {}
  virtual void BeginCamera(const Camera& camera, RenderTexture* target) = 0;
  virtual void EndCamera(const Camera& camera) = 0;
  virtual void Clear(RenderTexture* target, bool colour, bool depth, const glm::vec4& clearColour) = 0;
  virtual void DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, int pass) = 0;
  virtual void Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) = 0;
  // Copies an area of one target into an area of another, scaled to fit (either may be the
  // screen). Areas are x, y, width, height as fractions of their target, like a camera's rect.
  virtual void CopyTarget(RenderTexture* source, RenderTexture* destination, const glm::vec4& sourceArea,
                          const glm::vec4& destinationArea) = 0;
  // One target's whole image into another.
  void CopyTarget(RenderTexture* source, RenderTexture* destination) {
    CopyTarget(source, destination, glm::vec4(0, 0, 1, 1), glm::vec4(0, 0, 1, 1));
  }
  // Pixels of a rectangle of the target (x, y from the bottom left), bottom row first.
  virtual std::vector<Color32> ReadPixels(RenderTexture* target, int x, int y, int width, int height) = 0;
};

}  // namespace engine
