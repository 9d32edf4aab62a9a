#include "engine/text/TextShaper.h"

#include <algorithm>
#include <functional>

#include <hb.h>

#include "engine/text/FontFace.h"

namespace engine {

namespace {

// One buffer per thread, emptied for each run: making and destroying one per run was a good
// part of shaping a short label.
struct Buffer {
  hb_buffer_t* buffer = hb_buffer_create();
  ~Buffer() { hb_buffer_destroy(buffer); }
};

}  // namespace

std::vector<ShapedGlyph> TextShaper::Shape(const FontFace& face, std::u32string_view run) {
  std::vector<ShapedGlyph> out;
  ShapeInto(face, run, out);
  return out;
}

void TextShaper::ShapeInto(const FontFace& face, std::u32string_view run, std::vector<ShapedGlyph>& out) {
  if (run.empty()) return;
  thread_local Buffer held;
  hb_buffer_t* buffer = held.buffer;
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(run.data()), static_cast<int>(run.size()), 0,
                      static_cast<int>(run.size()));
  hb_buffer_guess_segment_properties(buffer);
  // Display-ordered right-to-left text holds presentation forms already: shape it as common
  // script, left to right, so it is neither joined nor reversed a second time.
  if (hb_script_get_horizontal_direction(hb_buffer_get_script(buffer)) == HB_DIRECTION_RTL)
    hb_buffer_set_script(buffer, HB_SCRIPT_COMMON);
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  hb_shape(face.hbFont(), buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  out.reserve(out.size() + count);
  for (unsigned i = 0; i < count; ++i) {
    out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) / 64.0f,
                   static_cast<float>(pos[i].x_offset) / 64.0f, static_cast<float>(pos[i].y_offset) / 64.0f});
  }
  hb_buffer_clear_contents(buffer);
}

void ShapeCache::Shape(const FontFace& face, std::u32string_view run, std::vector<ShapedGlyph>& out) {
  const int fontId = face.fontId(), pixelSize = face.pixelSize();
  const size_t hash = std::hash<std::u32string_view>{}(run);
  for (Entry& e : entries_) {
    if (e.hash == hash && e.fontId == fontId && e.pixelSize == pixelSize && e.run == run) {
      e.lastLayout = layout_;
      out.insert(out.end(), e.glyphs.begin(), e.glyphs.end());
      return;
    }
  }
  ++shaped_;
  const size_t start = out.size();
  TextShaper::ShapeInto(face, run, out);
  if (entries_.size() >= kMaxEntries) return;
  Entry& e = entries_.emplace_back();
  e.fontId = fontId;
  e.pixelSize = pixelSize;
  e.hash = hash;
  e.run = run;
  e.glyphs.assign(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
  e.lastLayout = layout_;
}

void ShapeCache::BeginLayout() {
  ++layout_;
  // Kept: what the layout before this one used.
  std::erase_if(entries_, [&](const Entry& e) { return e.lastLayout + 1 < layout_; });
}

}  // namespace engine
