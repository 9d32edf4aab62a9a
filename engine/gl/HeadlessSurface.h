#pragma once
// A GL context with no display: EGL on Mesa's surfaceless platform, drawing the screen into an
// offscreen framebuffer of a fixed size. For tests and screenshots; needs no X server or GPU.
#include <memory>
#include <string>

#include "engine/gl/GlSurface.h"

namespace engine {

class HeadlessSurface : public GlSurface {
 public:
  // None (and the reason in *error) when EGL or the context cannot be had.
  static std::unique_ptr<HeadlessSurface> Create(int width, int height, GlFlavour flavour = GlFlavour::Desktop33,
                                                 std::string* error = nullptr);
  ~HeadlessSurface() override;

  GlFlavour flavour() const override { return flavour_; }
  void MakeCurrent() override;
  unsigned screenFramebuffer() const override { return framebuffer_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  // A new size for the offscreen screen; its contents are lost.
  void Resize(int width, int height);

 private:
  HeadlessSurface() = default;
  bool CreateTarget();
  void DestroyTarget();

  GlFlavour flavour_ = GlFlavour::Desktop33;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0;
  unsigned colour_ = 0;
  unsigned depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
