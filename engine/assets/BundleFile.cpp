/*
 * Holds the path rules of bundle files: lowering case, choosing an asset's kind from its
 * extension, and checking that a path is in normal form.
 */
#include "engine/assets/BundleFile.h"

#include <algorithm>
#include <array>

namespace engine {

// Changes ASCII letters only, 'Q' (81) to 'q' (113); bytes of multi-byte UTF-8 characters pass
// through, whatever the locale.
std::string BundleFile::ToLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c); });
  return out;
}

// A dot in a folder name does not count, so "v1.2/readme" has no extension and is Text.
AssetKind BundleFile::KindForPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return AssetKind::Text;
  const std::string ext = ToLower(path.substr(dot));
  static constexpr std::array<std::string_view, 3> textures{".png", ".jpg", ".jpeg"};
  static constexpr std::array<std::string_view, 2> audio{".wav", ".ogg"};
  static constexpr std::array<std::string_view, 8> objects{".prefab", ".scene", ".mat", ".shader",
                                                           ".atlas", ".json", ".controller", ".skel"};
  auto in = [&](auto& list) { return std::find(list.begin(), list.end(), ext) != list.end(); };
  if (in(textures)) return AssetKind::Texture;
  if (in(audio)) return AssetKind::Audio;
  if (in(objects)) return AssetKind::Object;
  return AssetKind::Text;
}

// Capitals are refused because lookups lower the query and would never find them.
bool BundleFile::IsValidPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathLength || path.front() == '/' || path.back() == '/') return false;
  for (char c : path)
    if (c == '\0' || c == '\\' || (c >= 'A' && c <= 'Z')) return false;
  size_t start = 0;
  // Walks the parts between slashes: "ui/a.png" gives "ui", then "a.png". An empty part catches
  // "ui//a.png", and "." and ".." are refused, so an asset has one spelling.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace engine
