#include "engine/render/Texture2D.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace engine {
namespace {

bool validSize(int w, int h) { return w >= 1 && h >= 1 && w <= Texture2D::kMaxSize && h <= Texture2D::kMaxSize; }

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Files hold the top row first, the texture the bottom row first.
std::vector<Color32> flipRows(const Color32* pixels, int w, int h) {
  std::vector<Color32> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels + static_cast<size_t>(h - 1 - y) * w, w, out.begin() + static_cast<size_t>(y) * w);
  return out;
}

}  // namespace

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, std::string name) {
  auto texture = std::make_shared<Texture2D>(std::move(name));
  if (!texture->Reinitialize(width, height)) return nullptr;
  return texture;
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::span<const uint8_t> encoded, std::string name, std::string* error) {
  auto texture = std::make_shared<Texture2D>(std::move(name));
  if (!texture->LoadImage(encoded, error)) return nullptr;
  return texture;
}

namespace {

// The JPEG decoder writes one entry per code of a Huffman table into a 257-entry list without
// checking the count. It reads tables wherever it meets a DHT marker (it steps over stray bytes to
// find markers, and a table may run past its segment), so every FF C4 in the file is read the way
// the decoder would read it, and a table that declares more than 256 codes refuses the file.
bool jpegHuffmanTablesFit(std::span<const uint8_t> d) {
  size_t i = 0;
  while (i < d.size() && d[i] == 0xFF) ++i;
  if (i == 0 || i >= d.size() || d[i] != 0xD8) return true;  // not a JPEG
  auto at = [&](size_t k) -> size_t { return k < d.size() ? d[k] : 0; };  // the decoder reads 0 past the end
  for (size_t j = i; j + 1 < d.size(); ++j) {
    if (d[j] != 0xFF || d[j + 1] != 0xC4) continue;
    int64_t left = static_cast<int64_t>((at(j + 2) << 8) | at(j + 3)) - 2;
    for (size_t p = j + 4; left > 0 && p < d.size();) {
      size_t codes = 0;
      for (size_t k = 1; k <= 16; ++k) codes += at(p + k);
      if (codes > 256) return false;
      left -= static_cast<int64_t>(17 + codes);
      p += 17 + codes;
    }
  }
  return true;
}

}  // namespace

bool Texture2D::LoadImage(std::span<const uint8_t> encoded, std::string* error) {
  if (encoded.empty() || encoded.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = "no image data";
    return false;
  }
  if (!jpegHuffmanTablesFit(encoded)) {
    if (error) *error = "bad Huffman table in JPEG";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  const int len = static_cast<int>(encoded.size());
  // stb's reason can be empty (it quotes a chunk type of zero bytes) or left from an earlier image.
  auto reason = [](const char* fallback) {
    const char* r = stbi_failure_reason();
    return std::string(r && *r ? r : fallback);
  };
  if (!stbi_info_from_memory(encoded.data(), len, &w, &h, &channels)) {
    if (error) *error = reason("not an image");
    return false;
  }
  if (!validSize(w, h)) {
    if (error) *error = "image size out of range";
    return false;
  }
  stbi_uc* data = stbi_load_from_memory(encoded.data(), len, &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = reason("cannot decode image");
    return false;
  }
  pixels_ = flipRows(reinterpret_cast<const Color32*>(data), w, h);
  stbi_image_free(data);
  width_ = w;
  height_ = h;
  Bump();
  return true;
}

bool Texture2D::Reinitialize(int width, int height) {
  if (!validSize(width, height)) return false;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, Color32(255, 255, 255, 255));
  Bump();
  return true;
}

Color32 Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty()) return Color32(0);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

bool Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * height_) return false;
  pixels_ = std::move(pixels);
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (pixels_.empty()) return out;
  auto rows = flipRows(pixels_.data(), width_, height_);
  if (!stbi_write_png_to_func(appendBytes, &out, width_, height_, 4, rows.data(), width_ * 4)) out.clear();
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
  std::vector<uint8_t> out;
  if (pixels_.empty()) return out;
  auto rows = flipRows(pixels_.data(), width_, height_);
  if (!stbi_write_jpg_to_func(appendBytes, &out, width_, height_, 4, rows.data(), std::clamp(quality, 1, 100)))
    out.clear();
  return out;
}

}  // namespace engine
