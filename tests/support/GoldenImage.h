/*
 * Turns a list of drawn pixels into a test verdict. Matches first looks at UPDATE_GOLDENS: when it
 * asks for an update, the stored PNG is rewritten and nothing is compared. Otherwise the stored
 * PNG is decoded, its size checked, and the pixels that differ too much are counted against an
 * allowed share. writeImage stores both the goldens and the failure images, so they go through the
 * same encoder and can be viewed side by side.
 */
#pragma once
// Golden-image checks for what a GPU backend drew: pixels are compared with a PNG kept beside the
// test, channel by channel within a tolerance. On a mismatch the drawn image and a diff (red where
// pixels differ) are written to build/tests/golden-failures/ and named in the failure.
// Regenerate after a deliberate change: UPDATE_GOLDENS=1 ctest --preset default -L gl
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace golden {

// Returns false when the texture cannot be made, does not take the pixels, or the stream has
// failed. Missing parent folders are created first.
inline bool writeImage(const std::filesystem::path& path, int width, int height, const std::vector<engine::Color32>& pixels) {
  auto texture = engine::Texture2D::Create(width, height);
  if (!texture || !texture->SetPixels32(pixels)) return false;
  auto png = texture->EncodeToPNG();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

// `pixels` bottom row first, as ReadPixels gives them.
inline ::testing::AssertionResult Matches(const std::string& goldenDir, const std::string& name, int width, int height,
                                          const std::vector<engine::Color32>& pixels, int tolerance = 6,
                                          double allowedFraction = 0.002) {
  namespace fs = std::filesystem;
  const fs::path goldenPath = fs::path(goldenDir) / (name + ".png");
  const char* update = std::getenv("UPDATE_GOLDENS");
  // Unset, empty and "0" mean compare; another value such as "1" means rewrite.
  if (update && *update && std::string(update) != "0") {
    if (!writeImage(goldenPath, width, height, pixels)) return ::testing::AssertionFailure() << "cannot write " << goldenPath;
    return ::testing::AssertionSuccess() << "rewrote " << goldenPath;
  }
  const fs::path failures = fs::path(PROJECT_BINARY_DIR) / "tests" / "golden-failures";
  std::ifstream in(goldenPath, std::ios::binary);
  // A missing golden is a failure, not a reason to create one, so a new test cannot pass before
  // someone has looked at its image.
  if (!in) {
    writeImage(failures / (name + ".actual.png"), width, height, pixels);
    return ::testing::AssertionFailure() << "no golden " << goldenPath << " (drawn image in " << failures
                                         << "; UPDATE_GOLDENS=1 makes it)";
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto expected = engine::Texture2D::Decode(bytes, name, &error);
  if (!expected) return ::testing::AssertionFailure() << goldenPath << ": " << error;
  // Sizes are compared first because the loop below reads both images with the same index;
  // `pixels` must hold width * height entries.
  if (expected->width() != width || expected->height() != height)
    return ::testing::AssertionFailure() << goldenPath << " is " << expected->width() << "x" << expected->height()
                                         << ", drawn " << width << "x" << height;
  const auto& want = expected->GetPixels32();
  std::vector<engine::Color32> diff(pixels.size());
  size_t bad = 0;
  int worst = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    int d = 0;
    // A pixel's distance is its largest channel difference, alpha included: {10, 20, 30, 255}
    // against {10, 28, 27, 255} gives 8, which is over the default tolerance of 6.
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(pixels[i][c]) - int(want[i][c])));
    worst = std::max(worst, d);
    if (d > tolerance) {
      ++bad;
      diff[i] = {255, 0, 0, 255};
    } else {
      // Matching pixels are dimmed to a third, so the red ones stand out while the picture stays
      // recognisable.
      diff[i] = {uint8_t(pixels[i].r / 3), uint8_t(pixels[i].g / 3), uint8_t(pixels[i].b / 3), 255};
    }
  }
  // The allowance is rounded down: at the default 0.002, 320x240 (76800 pixels) may have 153 bad
  // pixels, and a 10x10 image none.
  if (bad <= static_cast<size_t>(allowedFraction * static_cast<double>(pixels.size()))) return ::testing::AssertionSuccess();
  writeImage(failures / (name + ".actual.png"), width, height, pixels);
  writeImage(failures / (name + ".diff.png"), width, height, diff);
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ (worst by " << worst << "); see "
                                       << (failures / (name + ".diff.png")) << " and " << (failures / (name + ".actual.png"));
}

}  // namespace golden
