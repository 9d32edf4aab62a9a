#pragma once
// Where a GL backend draws "the screen": a context made current on this thread and the
// framebuffer that stands for the screen (a window's own, or an offscreen one).
namespace engine {

// Which GL the context speaks; the backend writes the matching GLSL version line.
enum class GlFlavour { Desktop33, Es30 };

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual GlFlavour flavour() const = 0;
  virtual void MakeCurrent() = 0;
  // The framebuffer object the screen is (0 for a window's default framebuffer).
  virtual unsigned screenFramebuffer() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Shows the finished frame (a window swaps its buffers; offscreen does nothing).
  virtual void Present() {}
};

}  // namespace engine
