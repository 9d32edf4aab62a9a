#pragma once
// What every texture has: a size, sampling settings and a version that a backend compares to
// know when its copy is stale.
#include <cstdint>
#include <memory>

#include "engine/core/Object.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

// Textures live in shared pointers; whoever was handed a plain pointer can take a hold of its own.
class Texture : public Object, public std::enable_shared_from_this<Texture> {
 public:
  using Object::Object;

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
  // Grows whenever the contents change; a backend re-uploads when it differs from its copy's.
  uint64_t version() const { return version_; }

 protected:
  void Bump() { ++version_; }
  int width_ = 0;
  int height_ = 0;

 private:
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
  uint64_t version_ = 1;
};

}  // namespace engine
