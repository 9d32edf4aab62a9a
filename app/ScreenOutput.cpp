#include "app/ScreenOutput.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/GameProgress.h"
#include "client/ui/MessageBox.h"
#include "client/ui/UICommon.h"
#include "client/update/MyDownloadingUI.h"
#include "client/update/UpdateProgress.h"
#include "client/util/Logger.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderBackend.h"
#include "engine/gl/HeadlessSurface.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/window/Window.h"

namespace {

// A file-name part: letters and digits, the rest as dashes, not too long.
std::string slug(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!out.empty() && out.back() != '-') out += '-';
    if (out.size() >= 40) break;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "screen" : out;
}

// A progress phase is its status text without the numbers that count within it.
std::string phaseOf(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '%' && c != '.' && c != '/') out += c;
  return out;
}

constexpr int kMaxPhasePictures = 12;

}  // namespace

std::unique_ptr<ScreenOutput> ScreenOutput::Open(const ScreenOutputOptions& options, std::string* error) {
  std::unique_ptr<ScreenOutput> out(new ScreenOutput);
  out->options_ = options;
  std::unique_ptr<engine::GlSurface> surface;
  if (options.window) {
    out->window_ = engine::Window::Open(options.width, options.height, "client", error);
    if (!out->window_) return nullptr;
    surface = out->window_->TakeSurface();
  } else if (!options.screenshotFile.empty() || !options.screenshotDir.empty()) {
    surface = engine::HeadlessSurface::Create(options.width, options.height, engine::GlFlavour::Desktop33, error);
    if (!surface) return nullptr;
  } else {
    return out;  // the null backend stays
  }
  if (!options.screenshotDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotDir, ec);
    if (ec) {
      if (error) *error = "cannot make the screenshot folder " + options.screenshotDir + ": " + ec.message();
      return nullptr;
    }
  }
  engine::Screen::SetResolution(surface->width(), surface->height());
  auto backend = std::make_unique<engine::GlRenderBackend>(std::move(surface));
  out->backend_ = backend.get();
  engine::Graphics::SetBackend(std::move(backend));
  return out;
}

ScreenOutput::~ScreenOutput() {
  if (backend_) engine::Graphics::SetBackend(nullptr);
}

void ScreenOutput::BeforeFrame(engine::World& world) {
  if (window_) {
    if (!engine::Input::source()) {
      engine::Input::SetSource(window_->inputSource());
      engine::Input::Attach(world);
    }
    window_->PumpEvents(world);
  }
  if (!options_.screenshotDir.empty()) Moments(world);
  ++frames_;
}

void ScreenOutput::Moments(engine::World& world) {
  // Each check sees the state after the last frame, whose picture is on the screen now.
  if (world.currentSceneName() != scene_) {
    // A scene gone within its first frames is still shown, as its last frame drew it.
    if (sceneFrame_ >= 0) Shoot("scene-" + slug(scene_));
    scene_ = world.currentSceneName();
    sceneFrame_ = frames_;
  } else if (sceneFrame_ >= 0 && frames_ - sceneFrame_ >= 2) {
    // Two frames in, so the scene's first frame has drawn everything it starts with.
    sceneFrame_ = -1;
    Shoot("scene-" + slug(scene_));
  }
  engine::GameObject* loading = world.Find(MyDownloadingUI::kObjectName);
  if (auto* screen = loading ? loading->GetComponent<MyDownloadingUI>() : nullptr) {
    std::string phase = phaseOf(screen->infoText());
    if (!phase.empty() && phase != phase_ && phases_ < kMaxPhasePictures) {
      phase_ = phase;
      ++phases_;
      Shoot("progress-" + std::to_string(phases_) + "-" + slug(phase));
    }
    // Once bytes are moving, the bytes line below the status line with a rate and a time left.
    const auto& bytes = UpdateProgress::Required();
    if (!bytesShot_ && !screen->bytesText().empty() && (bytes.download.figures().rate > 0 || bytes.unpack.figures().rate > 0)) {
      bytesShot_ = true;
      Shoot("progress-bytes");
    }
  }
  // A box may open between frames, after the last picture was drawn: it is taken once a frame
  // has drawn it (answers wait a second, so it is still there).
  if (boxFrame_ >= 0 && frames_ > boxFrame_) {
    boxFrame_ = -1;
    Shoot(boxShot_);
  }
  MessageBox* box = UICommon::topBox();
  if (box && box != box_.Get()) {
    box_ = box;
    boxShot_ = "prompt-" + slug(box->text());
    boxFrame_ = frames_;
  }
  if (!gameShot_ && GameProgress::GameStarted(world)) {
    if (gameFrames_ < 0) gameFrames_ = 0;
    if (++gameFrames_ > 2) {
      gameShot_ = true;
      Shoot("game-started");
    }
  }
}

bool ScreenOutput::Save(const std::string& path) {
  if (!backend_) return false;
  const int w = backend_->surface().width(), h = backend_->surface().height();
  auto texture = engine::Texture2D::Create(w, h, "screenshot");
  if (!texture || !texture->SetPixels32(backend_->ReadPixels(nullptr, 0, 0, w, h))) return false;
  // The screen is opaque whatever alpha the last draw left in it.
  auto pixels = texture->GetPixels32();
  for (auto& p : pixels) p.a = 255;
  texture->SetPixels32(std::move(pixels));
  auto png = texture->EncodeToPNG();
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!file) {
    Logger::LogError("screenshot: cannot write " + path);
    return false;
  }
  written_.push_back(path);
  std::printf("[screenshot] %s\n", path.c_str());
  std::fflush(stdout);
  return true;
}

void ScreenOutput::Shoot(const std::string& what) {
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++count_);
  Save((std::filesystem::path(options_.screenshotDir) / (std::string(number) + "-" + what + ".png")).string());
}

bool ScreenOutput::Finish(engine::World& world) {
  if (backend_) {
    const auto& c = backend_->counters();
    Logger::Log("drawn: " + std::to_string(c.frames) + " frames, " + std::to_string(c.drawCalls) +
                " draw calls, " + std::to_string(c.lastFrameDrawCalls) + " in the last frame; uploads: " +
                std::to_string(c.meshUploads) + " meshes, " + std::to_string(c.textureUploads) + " textures");
  }
  if (!options_.screenshotDir.empty()) {
    // A run that ends as the game starts still shows that moment.
    if (boxFrame_ >= 0) Shoot(boxShot_);
    if (!gameShot_ && GameProgress::GameStarted(world)) Shoot("game-started");
    Shoot("end");
  }
  return options_.screenshotFile.empty() || Save(options_.screenshotFile);
}
