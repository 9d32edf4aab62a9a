#pragma once
// LZMA-alone files as the content servers store them: a 13-byte header (properties, dictionary
// size, the real uncompressed size) and raw LZMA1 data without an end marker.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class LzmaAlone {
 public:
  // Packs `data`; none when the encoder fails.
  static std::optional<std::string> Pack(std::string_view data, uint32_t preset = 6);
  // Unpacks a file with a real or an unknown size; none when it is not a valid file or would
  // unpack to more than `maxBytes`.
  static std::optional<std::string> Unpack(std::string_view packed, uint64_t maxBytes = 512ull << 20);
};

}  // namespace devserver
