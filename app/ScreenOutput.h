#pragma once
// Where the client's frames go: nowhere (the null backend, the default), a window (--window),
// or an offscreen GL target read back into PNG files (--screenshot FILE: the last frame;
// --screenshots DIR: a picture at each moment a person would want to see).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

class MessageBox;

namespace engine {
class GlRenderBackend;
class Window;
class World;
}  // namespace engine

struct ScreenOutputOptions {
  bool window = false;
  int width = 540;
  int height = 960;
  std::string screenshotFile;  // the last frame
  std::string screenshotDir;   // the moments
};

class ScreenOutput {
 public:
  // Installs the backend the options ask for; none and the reason on failure.
  static std::unique_ptr<ScreenOutput> Open(const ScreenOutputOptions& options, std::string* error);
  ~ScreenOutput();

  // Once per frame before the world steps: the window's events, and pictures of what the last
  // frame drew when it was a moment worth keeping.
  void BeforeFrame(engine::World& world);
  // After the last frame: the end picture and the --screenshot file; false when that file could
  // not be written.
  bool Finish(engine::World& world);
  const std::vector<std::string>& written() const { return written_; }

 private:
  ScreenOutput() = default;
  void Moments(engine::World& world);
  bool Save(const std::string& path);
  void Shoot(const std::string& what);

  ScreenOutputOptions options_;
  std::unique_ptr<engine::Window> window_;
  engine::GlRenderBackend* backend_ = nullptr;
  std::vector<std::string> written_;
  int count_ = 0;
  // What the pictures so far have shown, so each moment is taken once.
  std::string scene_;
  long long sceneFrame_ = -1;
  std::string phase_;
  int phases_ = 0;
  bool bytesShot_ = false;
  engine::Ref<MessageBox> box_;
  std::string boxShot_;     // the picture's name, while it waits for a frame that drew the box
  long long boxFrame_ = -1;  // the frame count when the box came on top
  bool gameShot_ = false;
  int gameFrames_ = -1;
  long long frames_ = 0;
};
