/*
 * Passes each label that wakes after Install to one shared hook object, which may replace the
 * label's font. The preferred font is asked for at every wake, so a source set later serves the
 * labels that wake after it.
 */
#include "client/text/UILabelHook.h"

#include "client/text/LocalizationManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/TextLabel.h"

namespace {

UILabelHook::FontSource& fontSource() {
  static UILabelHook::FontSource source;
  return source;
}

}  // namespace

UILabelHook& UILabelHook::Instance() {
  static UILabelHook hook;
  return hook;
}

void UILabelHook::Install() {
  engine::TextLabel::SetAwakeHook([](engine::TextLabel& label, const std::shared_ptr<engine::AtlasFont>& font) {
    Instance().OnLabelAwake(label, font);
  });
}

void UILabelHook::SetPreferredFontSource(FontSource source) { fontSource() = std::move(source); }

void UILabelHook::OnLabelAwake(engine::TextLabel& label, const std::shared_ptr<engine::AtlasFont>& font) {
  (void)font;
  // Only under language 40 do a bitmap font or the tag protect a label; in any other language both
  // are overridden.
  bool takesFont = (!label.bitmapFont() && !label.CompareTag(kInPackTag)) ||
                   LocalizationManager::GetLanguage() != LocalizationManager::kChineseSimplified;
  if (!takesFont || !fontSource()) return;
  if (auto preferred = fontSource()()) label.SetTrueTypeFont(std::move(preferred));
}
