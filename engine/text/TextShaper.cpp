#include "engine/text/TextShaper.h"

#include <hb.h>

#include "engine/text/FontFace.h"

namespace engine {

std::vector<ShapedGlyph> TextShaper::Shape(const FontFace& face, std::u32string_view run) {
  std::vector<ShapedGlyph> out;
  if (run.empty()) return out;
  hb_buffer_t* buffer = hb_buffer_create();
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
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) / 64.0f,
                   static_cast<float>(pos[i].x_offset) / 64.0f, static_cast<float>(pos[i].y_offset) / 64.0f});
  }
  hb_buffer_destroy(buffer);
  return out;
}

}  // namespace engine
