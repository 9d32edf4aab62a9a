#pragma once
// A video asset: the encoded file, either a path on disk (built-in resources, streamed when
// played) or the bytes themselves (an asset of a bundle). A video player decodes it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class VideoClip : public Object {
 public:
  VideoClip(std::string name, std::string path) : Object(std::move(name)), path_(std::move(path)) {}
  VideoClip(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& path() const { return path_; }  // empty for a clip held in memory
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // File extensions that name video files.
  static bool IsVideoPath(std::string_view path);

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
};

}  // namespace engine
