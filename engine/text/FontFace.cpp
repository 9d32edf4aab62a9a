/*
 * Opens a font asset at one pixel size as a FreeType face with two HarfBuzz fonts layered on it,
 * and shares the result through a process-wide cache. Get looks there first and builds a face only
 * on a miss. Shaping with the upper HarfBuzz font calls back into NominalGlyph, which answers from
 * a small table or asks the lower font.
 */
#include "engine/text/FontFace.h"

#include <algorithm>
#include <map>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>

#include "engine/assets/TrueTypeFont.h"
#include "engine/log/EngineLog.h"

namespace engine {

namespace {

// The library and the faces made with it live and die together: faces first.
struct Library {
  FT_Library library = nullptr;
  std::map<std::pair<int, int>, std::shared_ptr<FontFace>> faces;
  Library() { FT_Init_FreeType(&library); }
  // Members are destroyed only after this body, so without the clear the cached faces would be
  // released into a library that is already gone.
  ~Library() {
    faces.clear();
    FT_Done_FreeType(library);
  }
};

Library& State() {
  static Library lib;
  return lib;
}

FT_Library FreeType() { return State().library; }
std::map<std::pair<int, int>, std::shared_ptr<FontFace>>& Cache() { return State().faces; }

}  // namespace

std::shared_ptr<FontFace> FontFace::Get(const std::shared_ptr<TrueTypeFont>& font, int pixelSize) {
  if (!font || font->bytes().empty()) return nullptr;
  // Clamping comes before the key is made, so sizes 600 and 512 share one face.
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_pair(font->GetInstanceID(), pixelSize);
  auto& cache = Cache();
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  FT_Face face = nullptr;
  const auto& bytes = font->bytes();
  // FreeType reads these bytes in place without copying them; the FontFace made below holds the
  // font asset and so keeps them alive.
  if (FT_New_Memory_Face(FreeType(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
    EngineLog::Warning("Font " + font->name() + " is no font FreeType can read");
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    EngineLog::Warning("Font " + font->name() + " has no size " + std::to_string(pixelSize));
    FT_Done_Face(face);
    return nullptr;
  }
  auto made = std::make_shared<FontFace>(font, face, pixelSize);
  cache.emplace(key, made);
  return made;
}

void FontFace::Trim() {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();)
    it = it->second->font_.use_count() == 1 ? cache.erase(it) : std::next(it);
}

namespace {

hb_bool_t KeptNominalGlyph(hb_font_t*, void* face, hb_codepoint_t code, hb_codepoint_t* glyph, void*) {
  return static_cast<const FontFace*>(face)->NominalGlyph(code, glyph);
}

// Everything but the character lookup falls through to the parent font (same scale: the
// parent's numbers unchanged).
hb_font_funcs_t* KeptLookupFuncs() {
  static hb_font_funcs_t* funcs = [] {
    hb_font_funcs_t* f = hb_font_funcs_create();
    hb_font_funcs_set_nominal_glyph_func(f, KeptNominalGlyph, nullptr, nullptr);
    hb_font_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

FontFace::FontFace(std::shared_ptr<TrueTypeFont> font, FT_FaceRec_* face, int pixelSize)
    : font_(std::move(font)), face_(face), pixelSize_(pixelSize) {
  // HarfBuzz takes its scale from the face here, so the pixel size must already be set.
  ftFont_ = hb_ft_font_create_referenced(face_);
  hbFont_ = hb_font_create_sub_font(ftFont_);
  hb_font_set_funcs(hbFont_, KeptLookupFuncs(), this, nullptr);
  // FreeType gives these metrics in 64ths of a pixel: 1216 becomes 19.
  ascender_ = static_cast<float>(face_->size->metrics.ascender) / 64.0f;
  descender_ = static_cast<float>(-face_->size->metrics.descender) / 64.0f;
}

FontFace::~FontFace() {
  hb_font_destroy(hbFont_);
  hb_font_destroy(ftFont_);
  FT_Done_Face(face_);
}

bool FontFace::NominalGlyph(uint32_t code, uint32_t* glyph) const {
  // The low eight bits pick the slot, so U+0041 and U+0141 displace each other. Failed lookups are
  // kept too. A miss must ask ftFont_, since hbFont_ would call back into this method.
  Nominal& kept = nominals_[code & (nominals_.size() - 1)];
  if (kept.code != code) {
    hb_codepoint_t found = 0;
    kept.found = hb_font_get_nominal_glyph(ftFont_, code, &found);
    kept.glyph = found;
    kept.code = code;
  }
  *glyph = kept.glyph;
  return kept.found;
}

int FontFace::fontId() const { return font_->GetInstanceID(); }

// Index 0 is FreeType's answer for a character the font lacks.
bool FontFace::HasGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

}  // namespace engine
