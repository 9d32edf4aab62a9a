/*
 * Gives each sprite test a fresh engine state: its own temporary folders, a null render backend, a
 * new world and emptied singletons. A test registers images or builds them directly, creates
 * sprites through the shared SpriteManager, steps the world by a chosen time and then reads
 * sprites, backend or log. Much of the state is static and outlives a test, so it is reset on the
 * way in and again on the way out. Fixtures that override SetUp must call the base version before
 * they use the world or the resource manager.
 */
#pragma once
// A world with a resource manager whose image line holds plain test images, the null render
// backend counting draws, and helpers to make images with trim margins directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManager.h"
#include "client/assets/ResManagerHooks.h"
#include "client/sprites/MySprite.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/SpriteManager.h"
#include "client/util/Logger.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullRenderBackend.h"

namespace sprites_test {

using HelpLuaCommon::AssetsRes::ImageRes;
using HelpLuaCommon::AssetsRes::TexInfo;
using HelpLuaCommon::Sprites::MySprite;
using HelpLuaCommon::Sprites::RectsGroup;
using HelpLuaCommon::Sprites::SpriteManager;

class SpriteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id, suite and test name keep tests that run side by side out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("sprites-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // A failed test leaves its folder behind, and a later process may get the same id, so old
    // contents go first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "package");
    std::filesystem::create_directories(dir_ / "resources");
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    engine::Paths::SetInstallFolder((dir_ / "data").string());
    engine::Paths::SetPackagePath((dir_ / "package").string());
    engine::Resources::SetFolder((dir_ / "resources").string());
    engine::Resources::Clear();
    ResManager::ResetPaths();
    ResManagerHooks::Reset();
    ImageRes::ResetTextureIds();
    engine::Graphics::SetBackend(std::make_unique<engine::NullRenderBackend>());
    // The listener captures this, so TearDown has to remove it before the fixture dies. The text
    // is copied into a string because the view may not outlive the call.
    listener_ = Logger::AddListener([this](LogLevel level, std::string_view text) { log.emplace_back(level, std::string(text)); });
    world = std::make_unique<engine::World>();
    world->MakeCurrent();
    auto* main = world->CreateGameObject("Main");
    res = main->AddComponent<ResManager>();
    SpriteManager::Instance()->Clear();
  }
  // Sprites are cleared while their world still exists, and the world goes before the backend is
  // taken away. The listener is removed after the world, so messages from its destruction still
  // reach log.
  void TearDown() override {
    SpriteManager::Instance()->Clear();
    world.reset();
    HelpLuaCommon::AssetsRes::BundleManager::Instance().Clear(true);
    ResManagerHooks::Reset();
    ResManager::ResetPaths();
    Logger::RemoveListener(listener_);
    engine::Graphics::SetBackend(nullptr);
    // A failed test keeps its files and prints where they are.
    if (!HasFailure()) std::filesystem::remove_all(dir_);
    else std::cerr << "kept " << dir_ << "\n";
  }

  // Plain images (whole textures) of the given pixel sizes, findable by name.
  void RegisterImages(const std::vector<std::tuple<std::string, int, int, bool>>& images) {
    // Each tuple holds name, width, height and transparency. The call needs res, so it works only
    // after SetUp has made the world.
    std::vector<TexInfo> entries;
    for (const auto& [name, w, h, transparent] : images) {
      TexInfo info(name, w, h, transparent);
      info.isResInside = true;
      entries.push_back(info);
    }
    res->RegisterImages(entries);
  }
  // A sprite of an atlas texture with trim margins (pixels).
  static std::shared_ptr<ImageRes> AtlasImage(std::string texture, int x, int y, int w, int h, int padLeft = 0,
                                              int padRight = 0, int padBottom = 0, int padTop = 0, int atlasW = 512,
                                              int atlasH = 512) {
    engine::AtlasEntry d;
    // The name comes from texture and position: texture "a" at 4, 8 gives a_4_8. Two entries cut
    // from the same corner of one texture would share a name.
    d.name = texture + "_" + std::to_string(x) + "_" + std::to_string(y);
    d.x = x, d.y = y, d.width = w, d.height = h;
    d.paddingLeft = padLeft, d.paddingRight = padRight, d.paddingBottom = padBottom, d.paddingTop = padTop;
    return std::make_shared<ImageRes>(std::move(texture), atlasW, atlasH, true, true, d);
  }
  // Opaque unless asked otherwise, whereas AtlasImage passes true for transparency. There is no
  // atlas entry, so width and height are those of the texture itself.
  static std::shared_ptr<ImageRes> WholeImage(std::string texture, int w, int h, bool transparent = false) {
    return std::make_shared<ImageRes>(std::move(texture), w, h, transparent, true);
  }

  MySprite* NewSprite() { return SpriteManager::Instance()->CreateSprite(); }
  // The camera is tagged as the main one and sits ten units from sprites at z 0. Its orthographic
  // size is left to the test, which has to set it when screen heights matter.
  engine::Camera* NewCamera() {
    auto* go = world->CreateGameObject("Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    return camera;
  }
  // Time moves by dt alone and no real time passes, so tests can choose exact durations.
  void Frame(double dt = 1.0 / 60) { world->Step(dt); }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // The cast holds only while the null backend from SetUp is installed. A test that installs
  // another kind must not call this.
  static engine::NullRenderBackend& Backend() { return static_cast<engine::NullRenderBackend&>(engine::Graphics::backend()); }
  // Counts log entries at any level that contain the text. An entry counts once however often the
  // text occurs in it, and an empty text matches every entry.
  int Logged(std::string_view part) const {
    int n = 0;
    for (const auto& [level, text] : log) n += text.find(part) != std::string::npos;
    return n;
  }

  std::unique_ptr<engine::World> world;
  // Belongs to the object "Main" in the world, so it must not be used after the world is reset.
  ResManager* res = nullptr;
  std::vector<std::pair<LogLevel, std::string>> log;

 private:
  std::filesystem::path dir_;
  int listener_ = 0;
};

// Compares each component within eps, so a failure names the axis. A NaN component fails.
inline void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
inline void ExpectVec(const glm::vec2& a, const glm::vec2& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

}  // namespace sprites_test
