/*
 * Holds RGBA pixels in memory and converts them from and to encoded images. Create and Decode
 * build an object and then run Reinitialize or LoadImage on it, returning null if that fails.
 * Those two bump the version themselves, whereas SetPixel, SetPixels32 and Fill only change
 * memory, so Apply must follow them before a backend sees a difference.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "engine/render/ImageDecoder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace engine {
namespace {

// The limit also keeps byte counts within an int: 8192 x 8192 x 4 is 268,435,456.
bool validSize(int w, int h) { return w >= 1 && h >= 1 && w <= Texture2D::kMaxSize && h <= Texture2D::kMaxSize; }

// The stb writers may call this several times for one image, so each chunk is appended to the
// vector passed as context.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Files hold the top row first, the texture the bottom row first.
std::vector<Color32> flipRows(const Color32* pixels, int w, int h) {
  std::vector<Color32> out(static_cast<size_t>(w) * h);
  // With h = 3, output rows 0, 1 and 2 come from input rows 2, 1 and 0.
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

bool Texture2D::LoadImage(std::span<const uint8_t> encoded, std::string* error) {
  if (encoded.empty()) {
    if (error) *error = "no image data";
    return false;
  }
  // Decoding goes into a separate image first, so a failure leaves the current size and pixels
  // untouched.
  auto image = ImageDecoder::Decode(encoded, kMaxSize, error);
  if (!image) return false;
  // Rows are copied in the order the decoder delivers them, with no flip here. The vector must
  // have its new size before the raw copy.
  pixels_.resize(static_cast<size_t>(image->width) * image->height);
  std::memcpy(pixels_.data(), image->rgba.data(), image->rgba.size());
  width_ = image->width;
  height_ = image->height;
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
  // Without pixels the upper bound below would be -1, and std::clamp is undefined when the upper
  // bound is under the lower one.
  if (pixels_.empty()) return Color32(0);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 colour) {
  // Writes outside the texture are dropped, while GetPixel clamps. Inside, with width 4, pixel (1,
  // 2) is at index 2 * 4 + 1 = 9.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
}

bool Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * height_) return false;
  pixels_ = std::move(pixels);
  return true;
}

void Texture2D::Fill(Color32 colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (pixels_.empty()) return out;
  auto rows = flipRows(pixels_.data(), width_, height_);
  // The stride is width x 4 bytes because rows are packed without padding. A failed write may have
  // appended some bytes already, so they are discarded.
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
