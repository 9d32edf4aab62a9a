/*
 * Each test starts with a Desktop33 backend in place, and can call Install again for another
 * flavour. Drawing goes through engine::Graphics, while the pixels come back through the raw
 * backend_ pointer.
 */
#pragma once
// A headless GL backend of a fixed size installed as the engine's backend for one test, and the
// null backend back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gl/GlRenderBackend.h"
#include "engine/gl/HeadlessSurface.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"
#include "tests/support/GoldenImage.h"

class GlFixture : public ::testing::Test {
 protected:
  static constexpr int kSize = 128;

  void SetUp() override { Install(engine::GlFlavour::Desktop33); }
  void TearDown() override {
    engine::Graphics::SetBackend(nullptr);
    engine::Screen::SetResolution(1080, 1920);
  }

  void Install(engine::GlFlavour flavour) {
    std::string error;
    auto surface = engine::HeadlessSurface::Create(kSize, kSize, flavour, &error);
    // On failure the ASSERT leaves Install here, so the backend and resolution set before stay as
    // they were.
    ASSERT_TRUE(surface) << error;
    auto backend = std::make_unique<engine::GlRenderBackend>(std::move(surface));
    // Taken before the move below, which leaves backend empty.
    backend_ = backend.get();
    engine::Graphics::SetBackend(std::move(backend));
    engine::Screen::SetResolution(kSize, kSize);
  }

  // Rows are kSize long, bottom row first: pixel (x, y) is at y * kSize + x.
  std::vector<engine::Color32> Screen() { return backend_->ReadPixels(nullptr, 0, 0, kSize, kSize); }
  ::testing::AssertionResult MatchesGolden(const std::string& name) {
    return golden::Matches(std::string(TEST_SOURCE_DIR) + "/golden", name, kSize, kSize, Screen());
  }

  engine::GlRenderBackend* backend_ = nullptr;
};
