#pragma once
// The texture every label draws from: rasterised glyphs (white, coverage in alpha) and copies
// of emoji sprites, packed in rows. Entries are found by key; when the texture is full it is
// emptied and a new generation begins, so a layout that holds rectangles of an older
// generation lays itself out again. Changes reach the GPU once per `Apply`.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

class Texture2D;

class GlyphAtlas {
 public:
  // Where an entry lies: pixel rectangle with y from the bottom row, and its UV rectangle
  // (left, bottom, right, top).
  struct Entry {
    int x = 0, y = 0, width = 0, height = 0;
    glm::vec4 uv{0.0f};
    // Where the image sits against the pen: left of the origin, top above the baseline.
    int left = 0, top = 0;
  };

  // The atlas of the labels (made at first use, size from SetDefaultSize).
  static GlyphAtlas& Shared();
  // Size of the shared atlas when it is first made (default 1024, kept within 64 .. 8192).
  static void SetDefaultSize(int size);

  explicit GlyphAtlas(int size);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  int size() const { return size_; }
  uint64_t generation() const { return generation_; }

  const Entry* Find(uint64_t key) const;
  // Copies `pixels` (width x height RGBA, top row first) into a free place; none when it cannot
  // fit even an empty atlas. May start a new generation first.
  std::optional<Entry> Add(uint64_t key, int width, int height, const glm::u8vec4* pixels, int left = 0, int top = 0);
  // A small white square for lines (underline, strike), always present in a generation.
  const Entry& white() const { return white_; }

  // Marks the texture changed when something was added since the last call.
  void Apply();
  // Empties the atlas and starts a new generation.
  void Reset();

 private:
  std::optional<Entry> Place(int width, int height);

  int size_;
  std::shared_ptr<Texture2D> texture_;
  std::unordered_map<uint64_t, Entry> entries_;
  Entry white_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  uint64_t generation_ = 1;
  bool dirty_ = false;
};

}  // namespace engine
