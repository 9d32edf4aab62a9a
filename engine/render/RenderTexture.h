#pragma once
// A texture that cameras and blits render into. Its contents live with the backend and may be
// lost at any time (a device reset); wasLost tells a user to redraw. Temporary textures come
// from a pool keyed by size and depth and go back to it when released.
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

enum class RenderTextureFormat { Default, ARGB32, Depth, RHalf };

class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits = 0,
                RenderTextureFormat format = RenderTextureFormat::Default);

  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::Default);
  // Hands a temporary texture back to the pool; others are ignored.
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // Drops every pooled texture not in use.
  static void ReleaseAllTemporary();
  static size_t pooledCount();

  // The render target of blits and reads when no camera target is set; none is the screen.
  static std::shared_ptr<RenderTexture> active();
  static void SetActive(std::shared_ptr<RenderTexture> texture);

  int depth() const { return depthBits_; }
  RenderTextureFormat format() const { return format_; }
  bool Create() { created_ = true; lost_ = false; return true; }
  void Release() { created_ = false; Bump(); }
  bool IsCreated() const { return created_; }
  // The contents are undefined from here on (renderers may skip restoring them).
  void DiscardContents() { lost_ = true; Bump(); }
  void MarkLost() { lost_ = true; }
  bool wasLost() const { return lost_; }
  // Whatever was drawn into it: the backend clears this when it draws.
  void MarkDrawn() { lost_ = false; Bump(); }
  bool isTemporary() const { return temporary_; }

 private:
  int depthBits_;
  RenderTextureFormat format_;
  bool created_ = false;
  bool lost_ = true;
  bool temporary_ = false;
  bool inUse_ = false;
  friend struct RenderTexturePool;
};

}  // namespace engine
