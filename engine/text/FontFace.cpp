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
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_pair(font->GetInstanceID(), pixelSize);
  auto& cache = Cache();
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  FT_Face face = nullptr;
  const auto& bytes = font->bytes();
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

FontFace::FontFace(std::shared_ptr<TrueTypeFont> font, FT_FaceRec_* face, int pixelSize)
    : font_(std::move(font)), face_(face), pixelSize_(pixelSize) {
  hbFont_ = hb_ft_font_create_referenced(face_);
  ascender_ = static_cast<float>(face_->size->metrics.ascender) / 64.0f;
  descender_ = static_cast<float>(-face_->size->metrics.descender) / 64.0f;
}

FontFace::~FontFace() {
  hb_font_destroy(hbFont_);
  FT_Done_Face(face_);
}

int FontFace::fontId() const { return font_->GetInstanceID(); }

bool FontFace::HasGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

}  // namespace engine
