/*
 * Holds the process's one render backend and forwards drawing calls to it. The backend sits in a
 * function-local static built on first use, so a call made before SetBackend reaches the null one.
 */
#include "engine/render/Graphics.h"

#include "engine/render/NullRenderBackend.h"

namespace engine {
namespace {
std::unique_ptr<RenderBackend>& current() {
  static std::unique_ptr<RenderBackend> backend = std::make_unique<NullRenderBackend>();
  return backend;
}
}  // namespace

RenderBackend& Graphics::backend() { return *current(); }

void Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) {
  // Assigning destroys the previous backend, so a reference obtained earlier from backend() must
  // not be kept across this call.
  current() = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void Graphics::Blit(Texture* source, RenderTexture* destination, const Material* material, int pass) {
  backend().Blit(source, destination, material, pass);
}

void Graphics::DrawMeshNow(const Mesh& mesh, const glm::mat4& model, const Material& material, int pass) {
  backend().DrawMesh(mesh, model, material, pass);
}

void Graphics::ReadPixels(Texture2D& texture, int x, int y, int width, int height, int destX, int destY) {
  auto pixels = backend().ReadPixels(RenderTexture::active().get(), x, y, width, height);
  // The loop indexes width x height entries, so a result of any other length is dropped and the
  // texture stays untouched.
  if (pixels.size() != static_cast<size_t>(std::max(0, width)) * std::max(0, height)) return;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      texture.SetPixel(destX + col, destY + row, pixels[static_cast<size_t>(row) * width + col]);
}

}  // namespace engine
