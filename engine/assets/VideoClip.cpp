/*
 * Recognises video files by their extension alone, ignoring case, without opening them.
 */
#include "engine/assets/VideoClip.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {

bool VideoClip::IsVideoPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot puts that dot in a directory name: "clips.v2/intro" has no
  // extension.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  std::string ext(path.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 6> kVideo{".mp4", ".m4v", ".mov", ".webm", ".mkv", ".ogv"};
  return std::find(kVideo.begin(), kVideo.end(), ext) != kVideo.end();
}

}  // namespace engine
