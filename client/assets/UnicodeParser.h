#pragma once
// The emoji table: which atlas sprite is drawn for a code point, built from the atlas
// "EmojiAtlas.png" whose sprites are named by their code points in hexadecimal.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/ui/AtlasEntry.h"

namespace engine {
class Texture2D;
class ImageAtlas;
}

namespace HelpLuaCommon::Emoji {

class UnicodeParser {
 public:
  // A symbol drawn in place of a glyph: the atlas sprite it shows, the sequence it stands for
  // and its scale against the font.
  struct Symbol {
    std::string spriteName;
    std::string sequence;
    float scale = 1.0f;
    engine::AtlasEntry sprite;  // the validated sprite's rectangle and margins
  };

  static constexpr float kEmojiScale = 1.7f;

  // A new table from every sprite whose name is a hexadecimal number (surrounding white space
  // allowed); a later sprite of the same number replaces an earlier one. Labels with emoji
  // support draw from this table from then on.
  static void Initiate(const engine::ImageAtlas& atlas);
  // The symbol for the code, or none (also before Initiate).
  static const Symbol* GetSymbol(int32_t code);
  static bool HasTable() { return emojiTable.has_value(); }
  static void Reset();

 private:
  static inline std::optional<std::unordered_map<int32_t, Symbol>> emojiTable;
  static inline std::shared_ptr<engine::Texture2D> atlasTexture;
};

}  // namespace HelpLuaCommon::Emoji
