#pragma once
// The bundle file layout, little-endian:
//   "EBDL", u32 version, u32 count,
//   count x (u16 path length, path bytes, u8 kind, u64 offset, u64 size),
//   then the payloads at their offsets (from the start of the file).
// Paths are full lower-case asset paths ("assets/hotres/ui/a.png").
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class AssetKind : uint8_t { Text = 0, Texture = 1, Audio = 2, Object = 3 };

struct BundleEntry {
  std::string path;
  AssetKind kind = AssetKind::Text;
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct BundleFile {
  static constexpr char kMagic[4] = {'E', 'B', 'D', 'L'};
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kHeaderSize = 12;
  static constexpr size_t kMinEntrySize = 2 + 1 + 8 + 8;
  // Bounds for what a file may announce, checked before anything is allocated.
  static constexpr uint32_t kMaxAssets = 1u << 20;
  static constexpr uint16_t kMaxPathLength = 1024;

  // The kind a file's extension stands for: .png/.jpg texture, .wav/.ogg audio, the JSON
  // documents (.prefab, .scene, .mat, .shader, .atlas, .json, .controller, .skel) object,
  // anything else text.
  static AssetKind KindForPath(std::string_view path);
  // An asset path is non-empty, lower case, relative, without "." or ".." parts, "\" or NUL.
  static bool IsValidPath(std::string_view path);
  static std::string ToLower(std::string_view text);
};

}  // namespace engine
