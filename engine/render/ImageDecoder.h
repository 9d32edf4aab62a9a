#pragma once
// Decoding PNG (libpng) and JPEG (libjpeg-turbo) bytes into 8-bit RGBA pixels. The bytes come
// from bundles, so both decoders are bounded: an image wider or taller than the limit is refused
// after its header is read and before its pixels are allocated, and every failure says why.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4 bytes, the bottom row first
};

class ImageDecoder {
 public:
  // PNG or JPEG, told by the first bytes; none and the reason in *error for anything else.
  static std::optional<DecodedImage> Decode(std::span<const uint8_t> encoded, int maxSize, std::string* error);

  static std::optional<DecodedImage> DecodePng(std::span<const uint8_t> encoded, int maxSize, std::string* error);
  static std::optional<DecodedImage> DecodeJpeg(std::span<const uint8_t> encoded, int maxSize, std::string* error);
};

}  // namespace engine
