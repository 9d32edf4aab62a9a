#pragma once
// A true-type font asset as labels refer to it: its name and, when it came from a file, the path.
// Glyph rasterising belongs to the drawing backend.
#include <string>

namespace engine {

class Font {
 public:
  Font() = default;
  explicit Font(std::string name, std::string path = {}) : name_(std::move(name)), path_(std::move(path)) {}

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

 private:
  std::string name_;
  std::string path_;
};

}  // namespace engine
