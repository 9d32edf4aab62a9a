#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <vector>

namespace engine {

struct RenderTexturePool {
  static std::vector<std::shared_ptr<RenderTexture>>& entries() {
    static std::vector<std::shared_ptr<RenderTexture>> pool;
    return pool;
  }
  static std::shared_ptr<RenderTexture>& active() {
    static std::shared_ptr<RenderTexture> current;
    return current;
  }
  static void Take(RenderTexture& texture) {
    texture.inUse_ = true;
    texture.temporary_ = true;
  }
  static bool Free(const RenderTexture& texture) { return !texture.inUse_; }
  static bool Matches(const RenderTexture& t, int w, int h, int depth, RenderTextureFormat format) {
    return !t.inUse_ && t.width_ == w && t.height_ == h && t.depthBits_ == depth && t.format_ == format;
  }
  static void Give(RenderTexture& texture) { texture.inUse_ = false; }
};

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : Texture("RenderTexture"), depthBits_(depthBits), format_(format) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits,
                                                           RenderTextureFormat format) {
  width = std::max(1, width);
  height = std::max(1, height);
  auto& pool = RenderTexturePool::entries();
  for (auto& texture : pool)
    if (RenderTexturePool::Matches(*texture, width, height, depthBits, format)) {
      RenderTexturePool::Take(*texture);
      // A reused texture holds whatever its last user drew.
      texture->MarkLost();
      return texture;
    }
  auto texture = std::make_shared<RenderTexture>(width, height, depthBits, format);
  texture->Create();
  RenderTexturePool::Take(*texture);
  pool.push_back(texture);
  return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (texture && texture->temporary_) RenderTexturePool::Give(*texture);
}

void RenderTexture::ReleaseAllTemporary() {
  auto& pool = RenderTexturePool::entries();
  pool.erase(std::remove_if(pool.begin(), pool.end(), [](auto& t) { return RenderTexturePool::Free(*t); }), pool.end());
}

size_t RenderTexture::pooledCount() { return RenderTexturePool::entries().size(); }

std::shared_ptr<RenderTexture> RenderTexture::active() { return RenderTexturePool::active(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> texture) { RenderTexturePool::active() = std::move(texture); }

}  // namespace engine
