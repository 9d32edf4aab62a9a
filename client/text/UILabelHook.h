#pragma once
// Gives every new label the resource manager's preferred font, except labels with a bitmap font
// or tagged "InPack", which keep theirs.
#include <functional>
#include <memory>

namespace engine {
class TrueTypeFont;
class AtlasFont;
class TextLabel;
}  // namespace engine

class UILabelHook {
 public:
  // The preferred font, or null when there is no resource manager or it has none.
  using FontSource = std::function<std::shared_ptr<engine::TrueTypeFont>()>;

  static constexpr const char* kInPackTag = "InPack";

  static UILabelHook& Instance();
  // Makes every label created from now on call OnLabelAwake.
  static void Install();
  static void SetPreferredFontSource(FontSource source);

  // The font argument is the label's bitmap font as it wakes; the decision reads the label.
  void OnLabelAwake(engine::TextLabel& label, const std::shared_ptr<engine::AtlasFont>& font);

 private:
  UILabelHook() = default;
};
