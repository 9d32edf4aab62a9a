/*
 * Keeps a label's text, fonts and layout settings, and calls MarkAsChanged whenever a setter
 * stores something new. Two process-wide callbacks plug in from outside: one runs as a label
 * wakes, the other rewrites the text each time processedText is called, with no result kept.
 * Drawing is still empty: no quads are appended and the texture is null.
 */
#include "engine/ui/UILabel.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

bool UILabel::Arabic = false;

namespace {
// A function-local static is built on first use, so the hook can be installed even from another
// file's static initialiser.
UILabel::AwakeHook& awakeHook() {
  static UILabel::AwakeHook hook;
  return hook;
}
UILabel::TextProcessor& textProcessor() {
  static UILabel::TextProcessor processor;
  return processor;
}
}  // namespace

void UILabel::SetAwakeHook(AwakeHook hook) { awakeHook() = std::move(hook); }
// There is one processor for the whole program, and installing one marks no label as changed.
void UILabel::SetTextProcessor(TextProcessor processor) { textProcessor() = std::move(processor); }

void UILabel::Awake() {
  if (auto& hook = awakeHook()) hook(*this, bitmapFont_);
}

void UILabel::SetText(std::string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  MarkAsChanged();
}

void UILabel::SetTrueTypeFont(std::shared_ptr<TrueTypeFont> font) {
  trueTypeFont_ = std::move(font);
  MarkAsChanged();
}

void UILabel::SetBitmapFont(std::shared_ptr<UIFont> font) {
  bitmapFont_ = std::move(font);
  MarkAsChanged();
}

void UILabel::SetFontSize(int size) {
  // Clamping comes before the comparison: at size 256, a request for 300 becomes 256 and changes
  // nothing.
  size = std::clamp(size, 1, 256);
  if (size == fontSize_) return;
  fontSize_ = size;
  MarkAsChanged();
}

void UILabel::SetOverflow(Overflow overflow) {
  overflow_ = overflow;
  MarkAsChanged();
}

void UILabel::SetAlignment(Alignment alignment) {
  alignment_ = alignment;
  MarkAsChanged();
}

void UILabel::SetSpacing(int x, int y) {
  spacingX_ = x;
  spacingY_ = y;
  MarkAsChanged();
}

void UILabel::SetMaxLineCount(int lines) {
  maxLineCount_ = std::max(lines, 0);
  MarkAsChanged();
}

void UILabel::SetIsArabic(bool on) {
  if (isArabic_ == on) return;
  isArabic_ = on;
  MarkAsChanged();
}

void UILabel::SetSupportEmoji(bool on) {
  if (supportEmoji_ == on) return;
  supportEmoji_ = on;
  MarkAsChanged();
}

// Placeholder until the text layout draws glyphs: a label draws nothing yet.
void UILabel::FillGeometry(WidgetGeometry&) const {}
std::shared_ptr<Texture> UILabel::drawTexture() const { return nullptr; }

std::string UILabel::processedText() const {
  auto& processor = textProcessor();
  // Calling an empty std::function throws, so without a processor the raw text is returned.
  return processor ? processor(*this, text_) : text_;
}

}  // namespace engine
