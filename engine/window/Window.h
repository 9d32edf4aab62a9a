#pragma once
// A desktop window with a GL context (SDL2), and the events it reports: mouse, touch and keys
// go to the engine's input as an input source; a new size updates the screen size; focus and
// minimising reach the behaviours' focus and pause calls; closing asks the world to quit.
#include <memory>
#include <string>
#include <vector>

#include "engine/gl/GlSurface.h"
#include "engine/input/InputSource.h"

namespace engine {

class World;

class Window {
 public:
  // Opens a window of that size; none (and why in *error) without a display or GL.
  static std::unique_ptr<Window> Open(int width, int height, const std::string& title, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The surface a GL backend draws into (owned by the backend from then on; it presents by
  // swapping this window's buffers). Call once.
  std::unique_ptr<GlSurface> TakeSurface();
  // What the window's events turn into for the engine's input.
  std::shared_ptr<InputSource> inputSource() const;

  // Reads the window's events, once per frame before the world steps. Input events wait in
  // the source for the input's next poll; the rest is applied to the world now.
  void PumpEvents(World& world);
  bool closed() const { return closed_; }
  int width() const;
  int height() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  bool closed_ = false;
};

}  // namespace engine
