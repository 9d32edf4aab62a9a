#pragma once
// Fonts for the text tests: the sample content's "Arial.ttf" (a DejaVu Sans Mono copy, with
// Arabic) and Debian's DejaVu Sans (proportional, kerning and ligatures).
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TrueTypeFont.h"

namespace texttest {

inline std::shared_ptr<engine::TrueTypeFont> LoadFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return nullptr;
  return std::make_shared<engine::TrueTypeFont>(path, std::move(bytes));
}

inline std::shared_ptr<engine::TrueTypeFont> SampleFont() {
  static auto font = LoadFont(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf");
  return font;
}

inline std::shared_ptr<engine::TrueTypeFont> ProportionalFont() {
  static auto font = LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return font;
}

}  // namespace texttest
