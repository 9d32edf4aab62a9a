/*
 * Reads one square-bracketed tag at a given position; the UTF-32 and UTF-16 entry points share the
 * Parse template. An empty result means that no known tag starts there and the bracket can be
 * treated as text, while a found tag's length tells the caller how many characters to skip. Parse
 * tries a link first, then the fixed words, then a hex colour.
 */
#include "engine/text/TextMarkup.h"

namespace engine {

namespace {

int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

template <typename Char>
bool Equals(std::basic_string_view<Char> body, std::string_view word) {
  if (body.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (body[i] != static_cast<Char>(word[i])) return false;
  return true;
}

// "ff8000" gives 1, 128/255 and 0, and alpha keeps its preset 1, since only eight digits set it.
// One character that is not a hex digit rejects the whole body.
template <typename Char>
std::optional<glm::vec4> HexColor(std::basic_string_view<Char> body) {
  if (body.size() != 6 && body.size() != 8) return std::nullopt;
  glm::vec4 colour{1.0f};
  for (size_t k = 0; k < body.size() / 2; ++k) {
    int hi = HexDigit(body[2 * k]), lo = HexDigit(body[2 * k + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    colour[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return colour;
}

template <typename Char>
std::optional<MarkupTag> Parse(std::basic_string_view<Char> text, size_t pos) {
  using K = MarkupTag::Kind;
  if (pos >= text.size() || text[pos] != '[') return std::nullopt;
  // Tags are short; a long bracketed run is text (links are the exception and end at ']').
  size_t close = text.find(static_cast<Char>(']'), pos + 1);
  if (close == std::basic_string_view<Char>::npos) return std::nullopt;
  // In "[b]x" at position 0 the bracket closes at 2, so the body is "b" and the length 3, both
  // brackets included.
  auto body = text.substr(pos + 1, close - pos - 1);
  MarkupTag tag;
  tag.length = close - pos + 1;
  // Tested before the length limit, which an address would exceed. The tag does not keep the
  // address.
  if (body.size() >= 4 && Equals(body.substr(0, 4), std::string_view("url="))) {
    tag.kind = K::Link;
    return tag;
  }
  if (body.size() > 8) return std::nullopt;
  static constexpr std::pair<std::string_view, K> kWords[] = {
      {"-", K::PopColor},      {"b", K::Bold},           {"/b", K::EndBold},         {"i", K::Italic},
      {"/i", K::EndItalic},    {"u", K::Underline},      {"/u", K::EndUnderline},    {"s", K::Strike},
      {"/s", K::EndStrike},    {"sub", K::Subscript},    {"/sub", K::EndSubscript},  {"sup", K::Superscript},
      {"/sup", K::EndSuperscript}, {"/url", K::EndLink}, {"c", K::IgnoreColor},      {"/c", K::EndIgnoreColor}};
  for (const auto& [word, kind] : kWords) {
    if (Equals(body, word)) {
      tag.kind = kind;
      return tag;
    }
  }
  if (auto colour = HexColor(body)) {
    tag.kind = K::Color;
    tag.color = *colour;
    return tag;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MarkupTag> ParseMarkupTag(std::u32string_view text, size_t pos) { return Parse(text, pos); }
std::optional<MarkupTag> ParseMarkupTag(std::u16string_view text, size_t pos) { return Parse(text, pos); }

}  // namespace engine
