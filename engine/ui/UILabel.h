#pragma once
// A text widget. Besides its text, font and colour it carries the two switches of the extended
// text layout: right-to-left shaping (per label, and the global `Arabic` switch) and emoji
// drawing. What the layout makes of the text is pluggable (`SetTextProcessor`), so the shaping
// and emoji code can live above the engine.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/UIFont.h"
#include "engine/ui/UIWidget.h"

namespace engine {

class TrueTypeFont;  // the font asset (engine/assets)

class UILabel : public UIWidget {
 public:
  enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
  enum class Alignment { Automatic, Left, Center, Right, Justified };

  // Called for every label as it wakes, with the bitmap font it woke with (may be null).
  using AwakeHook = std::function<void(UILabel& label, const std::shared_ptr<UIFont>& font)>;
  // Turns a label's text into the text to lay out.
  using TextProcessor = std::function<std::string(const UILabel& label, const std::string& text)>;

  // The global right-to-left switch: every label shapes its text for right-to-left display.
  static bool Arabic;
  static void SetAwakeHook(AwakeHook hook);
  static void SetTextProcessor(TextProcessor processor);

  std::string_view TypeName() const override { return "UILabel"; }
  bool IsA(std::string_view typeName) const override { return typeName == "UILabel" || UIWidget::IsA(typeName); }

  const std::string& text() const { return text_; }
  void SetText(std::string text);

  // The true-type font the label draws with (used when it has no bitmap font).
  const std::shared_ptr<TrueTypeFont>& trueTypeFont() const { return trueTypeFont_; }
  void SetTrueTypeFont(std::shared_ptr<TrueTypeFont> font);
  const std::shared_ptr<UIFont>& bitmapFont() const { return bitmapFont_; }
  void SetBitmapFont(std::shared_ptr<UIFont> font);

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

  // The text as laid out: the processor's result, or the text itself without a processor.
  std::string processedText() const;

  // The glyph quads of the laid-out text and the glyph atlas they sample (see UIWidget).
  void FillGeometry(WidgetGeometry& out) const override;
  std::shared_ptr<Texture> drawTexture() const override;

 protected:
  void Awake() override;

 private:
  std::string text_;
  std::shared_ptr<TrueTypeFont> trueTypeFont_;
  std::shared_ptr<UIFont> bitmapFont_;
  int fontSize_ = 16;
  Overflow overflow_ = Overflow::ShrinkContent;
  Alignment alignment_ = Alignment::Automatic;
  int spacingX_ = 0;
  int spacingY_ = 0;
  int maxLineCount_ = 0;
  bool isArabic_ = false;
  bool supportEmoji_ = false;
};

}  // namespace engine
