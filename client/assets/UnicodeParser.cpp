/*
 * Builds a table from character codes to atlas sprites and plugs it into text labels as their
 * symbol source. Initiate reads each sprite's name as a hexadecimal code, stores the drawable ones
 * and registers a callback. For a given character, that callback looks up the shared table and
 * returns the sprite's pixel area with the atlas texture. Reset drops all three, after which
 * lookups find nothing.
 */
#include "client/assets/UnicodeParser.h"

#include <string_view>

#include "engine/render/Texture2D.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/TextLabel.h"

namespace HelpLuaCommon::Emoji {

namespace {

std::optional<int32_t> ParseHex(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  // Eight digits fill 32 bits exactly, so the sum below cannot overflow; "1F600" gives 128512.
  if (text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  // Table keys are signed, so values above 7FFFFFFF are refused.
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The symbol as the label layout draws it: the sprite's pixels in the atlas texture.
std::optional<engine::TextSymbol> LabelSymbol(char32_t code, const std::shared_ptr<engine::Texture2D>& texture) {
  const UnicodeParser::Symbol* symbol = UnicodeParser::GetSymbol(static_cast<int32_t>(code));
  if (!symbol || !texture) return std::nullopt;
  const engine::AtlasEntry& s = symbol->sprite;
  return engine::TextSymbol{texture,          s.x,           s.y,          s.width,        s.height,
                            s.paddingLeft,    s.paddingRight, s.paddingTop, s.paddingBottom, symbol->scale};
}

}  // namespace

void UnicodeParser::Reset() {
  emojiTable.reset();
  atlasTexture.reset();
  engine::TextLabel::SetSymbolSource(nullptr);
}

void UnicodeParser::Initiate(const engine::ImageAtlas& atlas) {
  std::unordered_map<int32_t, Symbol> table;
  for (const auto& sprite : atlas.spriteList()) {
    auto code = ParseHex(sprite.name);
    // Names that are not hexadecimal are skipped, but a word such as "face" counts as one and
    // becomes code 64206.
    if (!code) continue;
    // A symbol is valid only when its sprite is in the atlas and has an area to draw.
    const engine::AtlasEntry* found = atlas.GetSprite(sprite.name);
    if (!found || found->width <= 0 || found->height <= 0) continue;
    table[*code] = Symbol{sprite.name, "E", kEmojiScale, *found};
  }
  // Replaces the whole table, so pointers obtained earlier from GetSymbol are no longer valid.
  emojiTable = std::move(table);
  atlasTexture = atlas.texture();
  // The callback holds its own reference to the texture but reads the table at call time.
  engine::TextLabel::SetSymbolSource([texture = atlasTexture](char32_t code) { return LabelSymbol(code, texture); });
}

const UnicodeParser::Symbol* UnicodeParser::GetSymbol(int32_t code) {
  if (!emojiTable) return nullptr;
  auto found = emojiTable->find(code);
  return found == emojiTable->end() ? nullptr : &found->second;
}

}  // namespace HelpLuaCommon::Emoji
