#pragma once
// The inline markup labels understand in their text: colours "[rrggbb]" and "[rrggbbaa]" (hex
// digits) with "[-]" going back to the previous colour, styles "[b]", "[i]", "[u]", "[s]",
// "[sub]", "[sup]" and their closing forms "[/b]" ..., links "[url=...]" .. "[/url]", and "[c]"
// .. "[/c]" (ignore colour tags inside). Tags take no room and are not drawn.
#include <cstddef>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

struct MarkupTag {
  enum class Kind {
    Color, PopColor, Bold, EndBold, Italic, EndItalic, Underline, EndUnderline, Strike, EndStrike,
    Subscript, EndSubscript, Superscript, EndSuperscript, Link, EndLink, IgnoreColor, EndIgnoreColor
  };
  Kind kind = Kind::Color;
  size_t length = 0;      // characters the tag spans, brackets included
  glm::vec4 color{1.0f};  // for Color
};

// The tag that starts at `pos`, or none when the text there is no tag.
std::optional<MarkupTag> ParseMarkupTag(std::u32string_view text, size_t pos);
std::optional<MarkupTag> ParseMarkupTag(std::u16string_view text, size_t pos);

}  // namespace engine
