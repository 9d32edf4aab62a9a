#pragma once
// A texture held in memory as 8-bit RGBA pixels, rows from the bottom up (row 0 is the bottom),
// loaded from PNG or JPEG bytes and encodable back to both.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

using Color32 = glm::u8vec4;

class Texture2D : public Texture {
 public:
  // A texture of the given size, every pixel opaque white. Sizes outside 1..kMaxSize give none.
  static std::shared_ptr<Texture2D> Create(int width, int height, std::string name = {});
  // Decodes PNG or JPEG bytes; none (and the reason in *error) for anything else.
  static std::shared_ptr<Texture2D> Decode(std::span<const uint8_t> encoded, std::string name = {},
                                           std::string* error = nullptr);

  static constexpr int kMaxSize = 8192;

  explicit Texture2D(std::string name = {}) : Texture(std::move(name)) {}

  // Replaces size and pixels with the decoded image; false (and nothing changed) when the bytes
  // are no image.
  bool LoadImage(std::span<const uint8_t> encoded, std::string* error = nullptr);
  // New size, contents cleared to white; false when the size is out of range.
  bool Reinitialize(int width, int height);

  Color32 GetPixel(int x, int y) const;  // clamped to the edges
  void SetPixel(int x, int y, Color32 colour);
  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  // Needs exactly width x height pixels; false otherwise.
  bool SetPixels32(std::vector<Color32> pixels);
  // Every pixel set to one colour, in place.
  void Fill(Color32 colour);
  // Marks pixel changes as final, so a backend uploads them.
  void Apply() { Bump(); }

  // Encoded images, top row first as files store them; empty on failure.
  std::vector<uint8_t> EncodeToPNG() const;
  std::vector<uint8_t> EncodeToJPG(int quality = 75) const;

 private:
  std::vector<Color32> pixels_;
};

}  // namespace engine
