#include "client/text/UILabelHook.h"

#include "client/text/LocalizationManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"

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
  engine::UILabel::SetAwakeHook([](engine::UILabel& label, const std::shared_ptr<engine::UIFont>& font) {
    Instance().OnLabelAwake(label, font);
  });
}

void UILabelHook::SetPreferredFontSource(FontSource source) { fontSource() = std::move(source); }

void UILabelHook::OnLabelAwake(engine::UILabel& label, const std::shared_ptr<engine::UIFont>& font) {
  (void)font;
  bool takesFont = (!label.bitmapFont() && !label.CompareTag(kInPackTag)) ||
                   LocalizationManager::GetLanguage() != LocalizationManager::kChineseSimplified;
  if (!takesFont || !fontSource()) return;
  if (auto preferred = fontSource()()) label.SetTrueTypeFont(std::move(preferred));
}
