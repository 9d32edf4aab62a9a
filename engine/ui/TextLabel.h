#pragma once
// A text widget. Besides its text, font and colour it carries the two switches of the extended
// text layout: right-to-left shaping (per label, and the global `Arabic` switch) and emoji
// drawing. Its text is wrapped to the label (engine/text), then handed to the text processor
// (`SetTextProcessor`, where the right-to-left conversion lives above the engine), then laid
// out into glyph quads of the shared glyph atlas, with emoji from the symbol source.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextLayout.h"
#include "engine/text/TextShaper.h"
#include "engine/ui/AtlasFont.h"
#include "engine/ui/Widget.h"

namespace engine {

class TrueTypeFont;  // the font asset (engine/assets)

class TextLabel : public Widget {
 public:
  enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
  enum class Alignment { Automatic, Left, Center, Right, Justified };
  enum class Effect { None, Shadow, Outline, Outline8 };

  // Called for every label as it wakes, with the bitmap font it woke with (may be null).
  using AwakeHook = std::function<void(TextLabel& label, const std::shared_ptr<AtlasFont>& font)>;
  // Turns a label's wrapped text (lines separated by line feeds) into the text to lay out.
  using TextProcessor = std::function<std::string(const TextLabel& label, const std::string& text)>;

  // The global right-to-left switch: every label shapes its text for right-to-left display.
  // Set it through SetArabic so that labels already drawn lay themselves out again.
  static bool Arabic;
  static void SetArabic(bool on);
  static void SetAwakeHook(AwakeHook hook);
  static void SetTextProcessor(TextProcessor processor);
  // Where labels with emoji support find the picture for a code point (none: no emoji).
  static void SetSymbolSource(SymbolSource source);
  // The font of labels that have none of their own (none: the built-in "Arial.ttf").
  static void SetDefaultFont(std::shared_ptr<TrueTypeFont> font);
  static std::shared_ptr<TrueTypeFont> defaultFont();
  static constexpr const char* kBuiltinFontName = "Arial.ttf";
  // Fonts for characters a label's font lacks (none set: the built-in "Fallback.ttf", if any).
  static void SetFallbackFonts(std::vector<std::shared_ptr<TrueTypeFont>> fonts);
  static std::vector<std::shared_ptr<TrueTypeFont>> fallbackFonts();
  static constexpr const char* kBuiltinFallbackFontName = "Fallback.ttf";
  // Something every label's layout depends on changed (the emoji table, the global switch):
  // every label lays itself out again when it is next drawn.
  static void TextSourcesChanged();

  std::string_view TypeName() const override { return "TextLabel"; }
  bool IsA(std::string_view typeName) const override { return typeName == "TextLabel" || Widget::IsA(typeName); }

  const std::string& text() const { return text_; }
  void SetText(std::string text);

  // The true-type font the label draws with (used when it has no bitmap font).
  const std::shared_ptr<TrueTypeFont>& trueTypeFont() const { return trueTypeFont_; }
  void SetTrueTypeFont(std::shared_ptr<TrueTypeFont> font);
  const std::shared_ptr<AtlasFont>& bitmapFont() const { return bitmapFont_; }
  void SetBitmapFont(std::shared_ptr<AtlasFont> font);

  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);  // kept within 1 .. 256

  Overflow overflow() const { return overflow_; }
  void SetOverflow(Overflow overflow);
  Alignment alignment() const { return alignment_; }
  void SetAlignment(Alignment alignment);
  int spacingX() const { return spacingX_; }
  int spacingY() const { return spacingY_; }
  void SetSpacing(int x, int y);
  int maxLineCount() const { return maxLineCount_; }  // 0: no limit
  void SetMaxLineCount(int lines);

  // This label shapes its text for right-to-left display even when the global switch is off.
  bool isArabic() const { return isArabic_; }
  void SetIsArabic(bool on);
  // Emoji code points are drawn as sprites of the emoji atlas.
  bool supportEmoji() const { return supportEmoji_; }
  void SetSupportEmoji(bool on);
  // Whether this label's text is shaped right to left (its own switch or the global one).
  bool rightToLeft() const { return isArabic_ || Arabic; }

  // Markup tags in the text ("[ff0000]", "[-]", "[b]", ...) are read rather than drawn.
  bool supportEncoding() const { return supportEncoding_; }
  void SetSupportEncoding(bool on);
  Effect effectStyle() const { return effectStyle_; }
  void SetEffectStyle(Effect effect);
  const glm::vec4& effectColor() const { return effectColor_; }
  void SetEffectColor(const glm::vec4& colour);
  const glm::vec2& effectDistance() const { return effectDistance_; }
  void SetEffectDistance(const glm::vec2& distance);

  // The font the layout uses: the label's own, else the default font.
  std::shared_ptr<TrueTypeFont> drawFont() const;
  // The text as laid out: wrapped, then the processor's result.
  std::string processedText() const;
  // The size of the laid-out text in pixels, and the font size it was fitted at.
  glm::vec2 printedSize() const;
  int finalFontSize() const;
  // Lays the text out now; labels that resize to their text take its size.
  void ProcessText();

  // The glyph quads of the laid-out text and the glyph atlas they sample (see Widget).
  void FillGeometry(WidgetGeometry& out) const override;
  // The glyphs' colours again from the kept layout, when the colour alone changed.
  bool FillColors(glm::u8vec4* colors, size_t count) const override;
  // Straight from the layout's own vertices, while the text keeps its count of glyphs.
  bool FillInPlace(PlacedRange& range) const override;

  // Frame call: a label that resizes to its text follows a change of its text.
  void Update() override;

 protected:
  void Awake() override;

 private:
  std::string text_;
  std::shared_ptr<TrueTypeFont> trueTypeFont_;

  // Everything a layout depends on except the colour, which is applied when filling. The
  // plain fields are made and compared apart from the text and the fallbacks, so that checking
  // an unchanged label copies no string.
  struct LayoutFields {
    const TrueTypeFont* font = nullptr;
    int fontSize = 0, width = 0, height = 0, spacingX = 0, spacingY = 0, maxLines = 0;
    Pivot pivot = Pivot::Center;
    Overflow overflow = Overflow::ShrinkContent;
    Alignment alignment = Alignment::Automatic;
    bool rightToLeft = false, emoji = false, encoding = true;
    Effect effect = Effect::None;
    glm::vec4 effectColor{0.0f};
    glm::vec2 effectDistance{0.0f};
    uint64_t sources = 0;
    bool operator==(const LayoutFields&) const = default;
  };
  struct LayoutKey {
    std::string text;
    std::vector<const TrueTypeFont*> fallbacks;
    LayoutFields fields;
  };
  // The change counts a layout was last found current with: all the same, it still is.
  struct InputsStamp {
    unsigned shape = 0, settings = 0;
    bool arabic = false;
    uint64_t sources = 0, folder = 0;
    bool operator==(const InputsStamp&) const = default;
  };
  struct Layout {
    // What every fill reads first, side by side (a panel fills many labels in a row).
    InputsStamp stamp;
    uint64_t atlasGeneration = 0;
    unsigned geometryVersion = 0;   // the widget's when the layout was last found current
    bool uniform = false;           // every quad has the same colour and is tinted alike
    // A uniform layout's colour as tinted by the widget colour `tintOf` (bit for bit), kept for
    // the next fill with the same colour.
    mutable bool tintHeld = false;
    mutable glm::u8vec4 tinted{0};
    bool rectangles = false;        // its quads are held as rectangles (see rects)
    uint32_t vertexCount = 0;
    uint64_t serial = 0;            // which layout this is, among all labels' (0: none)
    mutable glm::vec4 tintOf{0.0f};
    // The quads, made once per layout and copied at each fill: when every one is an
    // axis-aligned rectangle sampling a rectangle of the atlas (as glyphs, emoji and their
    // shadows are), each as its rectangle and its UV rectangle (left, bottom, right, top) side
    // by side in `rects`, a quarter of the bytes; otherwise their corners (in the label's
    // plane, where z is 0) and UVs as vertices, four a quad.
    std::vector<glm::vec4> rects;
    std::vector<glm::vec2> corners;
    std::vector<glm::vec2> uvs;
    LayoutKey key;
    std::string processed;
    TextMesh mesh;
    int pixelSize = 0;
  };
  // A setter changed something the layout may read.
  void SettingChanged() {
    ++settingsVersion_;
    MarkAsChanged();
  }
  unsigned settingsVersion_ = 0;
  InputsStamp CurrentStamp() const;
  // The one colour of a uniform layout's glyphs, tinted by the widget's colour.
  static glm::u8vec4 UniformColor(const Layout& layout, const glm::vec4& colour);
  // Each quad's colour, tinted by the widget's colour, four vertices a quad.
  static void TintEach(const Layout& layout, const glm::vec4& colour, glm::u8vec4* colors);
  LayoutFields CurrentFields() const;
  void CurrentKey(LayoutKey& key) const;
  // Whether the key is that of the label's current state.
  bool KeyMatches(const LayoutKey& key) const;
  TextSettings Settings() const;
  // The layout for the current state, made again when anything it depends on changed.
  const Layout& EnsureLayout() const;
  // Makes it again.
  const Layout& LayOut() const;
  // The layout the last FillGeometry drew (its serial; 0: none).
  mutable uint64_t filledFrom_ = 0;
  mutable Layout layout_;  // none yet while its serial is 0
  mutable ShapeCache shapes_;  // the runs of the last layouts of this label's text
  // The settings, read only when laying out: after what every fill reads (the text, the font,
  // the change count, the fill mark and the layout's first lines, in four cache lines).
  std::shared_ptr<AtlasFont> bitmapFont_;
  int fontSize_ = 16;
  Overflow overflow_ = Overflow::ShrinkContent;
  Alignment alignment_ = Alignment::Automatic;
  int spacingX_ = 0;
  int spacingY_ = 0;
  int maxLineCount_ = 0;
  bool isArabic_ = false;
  bool supportEmoji_ = false;
  bool supportEncoding_ = true;
  Effect effectStyle_ = Effect::None;
  glm::vec4 effectColor_{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 effectDistance_{1.0f, 1.0f};
};

}  // namespace engine
