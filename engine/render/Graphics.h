#pragma once
// The backend in use (the null one until a window sets another) and the drawing calls that
// go straight to it.
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class Graphics {
 public:
  static RenderBackend& backend();
  // Replaces the backend; none restores a fresh null backend.
  static void SetBackend(std::unique_ptr<RenderBackend> backend);

  // Draws source into destination (none: the screen) through the material, or copies it.
  static void Blit(Texture* source, RenderTexture* destination, const Material* material = nullptr,
                   int pass = 0);
  static void DrawMeshNow(const Mesh& mesh, const glm::mat4& model, const Material& material, int pass = 0);
  // Reads a rectangle of the active render target (RenderTexture::active, or the screen)
  // into the texture at (destX, destY); the caller applies it.
  static void ReadPixels(Texture2D& texture, int x, int y, int width, int height, int destX = 0, int destY = 0);
};

}  // namespace engine
