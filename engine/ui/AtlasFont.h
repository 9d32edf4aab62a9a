#pragma once
// A bitmap font: glyphs drawn from sprites of an atlas. Labels that use one keep it.
#include <string>

namespace engine {

class AtlasFont {
 public:
  AtlasFont() = default;
  explicit AtlasFont(std::string name, int defaultSize = 16) : name_(std::move(name)), defaultSize_(defaultSize) {}

  const std::string& name() const { return name_; }
  int defaultSize() const { return defaultSize_; }

 private:
  std::string name_;
  int defaultSize_ = 16;
};

}  // namespace engine
