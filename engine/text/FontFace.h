#pragma once
// One true-type font at one pixel size, ready for shaping and rasterising: a FreeType face
// over the font asset's bytes and a HarfBuzz font on top of it. Faces are shared through
// `Get`, one per (font, size); a face whose font nothing else holds is dropped by `Trim`.
#include <array>
#include <cstdint>
#include <memory>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

class TrueTypeFont;

class FontFace {
 public:
  // The face of the font at the pixel size (1 .. 512), or null when the bytes are no font.
  static std::shared_ptr<FontFace> Get(const std::shared_ptr<TrueTypeFont>& font, int pixelSize);
  // Forgets faces whose font is held by nothing but this cache.
  static void Trim();

  FontFace(std::shared_ptr<TrueTypeFont> font, FT_FaceRec_* face, int pixelSize);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int pixelSize() const { return pixelSize_; }
  int fontId() const;
  // Pixels above and below the baseline (descender is positive), and their sum.
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }
  float lineHeight() const { return ascender_ + descender_; }
  bool HasGlyph(char32_t c) const;

  FT_FaceRec_* ftFace() const { return face_; }
  // The font to shape with: FreeType's metrics, with the character-to-glyph lookups kept.
  hb_font_t* hbFont() const { return hbFont_; }

  // The font's glyph for a character as FreeType's HarfBuzz font finds it (false: none), kept
  // for the characters asked last: a lookup in FreeType's character map is a good part of
  // shaping a short run.
  bool NominalGlyph(uint32_t code, uint32_t* glyph) const;

 private:
  std::shared_ptr<TrueTypeFont> font_;
  FT_FaceRec_* face_ = nullptr;
  hb_font_t* ftFont_ = nullptr;  // FreeType's HarfBuzz font
  hb_font_t* hbFont_ = nullptr;  // on top of it
  struct Nominal {
    uint32_t code = 0xFFFFFFFFu;  // none kept
    uint32_t glyph = 0;
    bool found = false;
  };
  mutable std::array<Nominal, 256> nominals_{};
  int pixelSize_ = 0;
  float ascender_ = 0;
  float descender_ = 0;
};

}  // namespace engine
