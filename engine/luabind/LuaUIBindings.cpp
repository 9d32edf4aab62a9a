// The widget kit as scripts see it.
#include "engine/luabind/LuaEngineBindings.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/GameObject.h"
#include "engine/ui/AnimationOrTween.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"

namespace engine {
namespace {

LuaColor WidgetColor(UIWidget* w) {
  const glm::vec4& c = w->color();
  return {c.r, c.g, c.b, c.a};
}
void SetWidgetColor(UIWidget* w, LuaColor c) { w->SetColor({c.r, c.g, c.b, c.a}); }
int WidgetPivot(UIWidget* w) { return static_cast<int>(w->pivot()); }
void SetWidgetPivot(UIWidget* w, int p) { w->SetPivot(static_cast<UIWidget::Pivot>(p)); }
std::string LabelText(UILabel* l) { return l->text(); }
void SetLabelText(UILabel* l, std::string t) { l->SetText(std::move(t)); }
bool GetArabic() { return UILabel::Arabic; }
void SetArabicAll(bool on) { UILabel::SetArabic(on); }
int LabelAlignment(UILabel* l) { return static_cast<int>(l->alignment()); }
int LabelOverflow(UILabel* l) { return static_cast<int>(l->overflow()); }
void SetLabelOverflow(UILabel* l, int o) { l->SetOverflow(static_cast<UILabel::Overflow>(o < 0 || o > 3 ? 0 : o)); }
int LabelEffect(UILabel* l) { return static_cast<int>(l->effectStyle()); }
void SetLabelEffect(UILabel* l, int e) { l->SetEffectStyle(static_cast<UILabel::Effect>(e < 0 || e > 3 ? 0 : e)); }
LuaColor LabelEffectColor(UILabel* l) {
  const glm::vec4& c = l->effectColor();
  return {c.r, c.g, c.b, c.a};
}
void SetLabelEffectColor(UILabel* l, LuaColor c) { l->SetEffectColor({c.r, c.g, c.b, c.a}); }
glm::vec2 LabelEffectDistance(UILabel* l) { return l->effectDistance(); }
void SetLabelEffectDistance(UILabel* l, glm::vec2 d) { l->SetEffectDistance(d); }
int LabelSpacingX(UILabel* l) { return l->spacingX(); }
void SetLabelSpacingX(UILabel* l, int x) { l->SetSpacing(x, l->spacingY()); }
int LabelSpacingY(UILabel* l) { return l->spacingY(); }
void SetLabelSpacingY(UILabel* l, int y) { l->SetSpacing(l->spacingX(), y); }
std::shared_ptr<TrueTypeFont> LabelFont(UILabel* l) { return l->trueTypeFont(); }
void SetLabelFont(UILabel* l, std::shared_ptr<TrueTypeFont> f) { l->SetTrueTypeFont(std::move(f)); }
void SetLabelAlignment(UILabel* l, int a) { l->SetAlignment(static_cast<UILabel::Alignment>(a)); }
std::string SpriteName(UISprite* s) { return s->spriteName(); }
void SetSpriteName(UISprite* s, std::string n) { s->SetSpriteName(std::move(n)); }
void SetSpriteAtlas(UISprite* s, UIAtlas* a) { s->SetAtlas(a); }
void AddButtonClick(UIButton* b, std::function<void()> f) {
  if (f) b->AddOnClick(std::move(f));
}
void ClearButtonClicks(UIButton* b) { b->onClick.clear(); }
void SetListenerClick(UIEventListener* l, std::function<void(GameObject*)> f) { l->onClick = std::move(f); }
void SetListenerPress(UIEventListener* l, std::function<void(GameObject*, bool)> f) { l->onPress = std::move(f); }
void SetListenerDrag(UIEventListener* l, std::function<void(GameObject*, glm::vec2)> f) { l->onDrag = std::move(f); }
void SetListenerDragStart(UIEventListener* l, std::function<void(GameObject*)> f) { l->onDragStart = std::move(f); }
void SetListenerDragEnd(UIEventListener* l, std::function<void(GameObject*)> f) { l->onDragEnd = std::move(f); }
float Duration(UITweener* t) { return t->duration; }
void SetDuration(UITweener* t, float d) { t->duration = d; }
float Delay(UITweener* t) { return t->delay; }
void SetDelay(UITweener* t, float d) { t->delay = d; }
int Style(UITweener* t) { return static_cast<int>(t->style); }
void SetStyle(UITweener* t, int s) { t->style = static_cast<UITweener::Style>(s); }
int TweenMethod(UITweener* t) { return static_cast<int>(t->method); }
void SetTweenMethod(UITweener* t, int m) { t->method = static_cast<UITweener::Method>(m); }
void SetOnFinished(UITweener* t, std::function<void()> f) { t->SetOnFinished(std::move(f)); }
void AddOnFinished(UITweener* t, std::function<void()> f) {
  if (f) t->AddOnFinished(std::move(f));
}
void PlayDefault(UITweener* t) { t->Play(true); }
int Direction(UITweener* t) { return static_cast<int>(t->direction()); }
glm::vec3 ScaleFrom(TweenScale* t) { return t->from; }
void SetScaleFrom(TweenScale* t, const glm::vec3& v) { t->from = v; }
glm::vec3 ScaleTo(TweenScale* t) { return t->to; }
void SetScaleTo(TweenScale* t, const glm::vec3& v) { t->to = v; }

}  // namespace

void LuaEngineBindings::RegisterUI(LuaRegistrar& reg) {
  reg.Enum("AnimationOrTween.Direction", {{"Reverse", -1}, {"Toggle", 0}, {"Forward", 1}});
  reg.Enum("UIWidget.Pivot", {{"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4}, {"Right", 5},
                              {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}});

  reg.Class<UIWidget>("UIWidget")
      .Base<Behaviour>()
      .Property<&UIWidget::depth, &UIWidget::SetDepth>("depth")
      .Property<&UIWidget::width, &UIWidget::SetWidth>("width")
      .Property<&UIWidget::height, &UIWidget::SetHeight>("height")
      .Property<&WidgetColor, &SetWidgetColor>("color")
      .Property<&UIWidget::alpha, &UIWidget::SetAlpha>("alpha")
      .Property<&WidgetPivot, &SetWidgetPivot>("pivot")
      .Getter<&UIWidget::isVisible>("isVisible")
      .Method<&UIWidget::SetDimensions>("SetDimensions")
      .Method<&UIWidget::MarkAsChanged>("MarkAsChanged");
  reg.Enum("UILabel.Overflow", {{"ShrinkContent", 0}, {"ClampContent", 1}, {"ResizeFreely", 2}, {"ResizeHeight", 3}});
  reg.Enum("UILabel.Effect", {{"None", 0}, {"Shadow", 1}, {"Outline", 2}, {"Outline8", 3}});
  reg.Enum("UILabel.Alignment", {{"Automatic", 0}, {"Left", 1}, {"Center", 2}, {"Right", 3}, {"Justified", 4}});
  reg.Class<UILabel>("UILabel")
      .Base<UIWidget>()
      .Property<&LabelText, &SetLabelText>("text")
      .Property<&UILabel::fontSize, &UILabel::SetFontSize>("fontSize")
      .Property<&LabelAlignment, &SetLabelAlignment>("alignment")
      .Property<&UILabel::maxLineCount, &UILabel::SetMaxLineCount>("maxLineCount")
      .Property<&UILabel::isArabic, &UILabel::SetIsArabic>("isArabic")
      .Property<&UILabel::supportEmoji, &UILabel::SetSupportEmoji>("supportEmoji")
      .Property<&UILabel::supportEncoding, &UILabel::SetSupportEncoding>("supportEncoding")
      .Property<&LabelFont, &SetLabelFont>("trueTypeFont")
      .Property<&LabelOverflow, &SetLabelOverflow>("overflowMethod")
      .Property<&LabelSpacingX, &SetLabelSpacingX>("spacingX")
      .Property<&LabelSpacingY, &SetLabelSpacingY>("spacingY")
      .Property<&LabelEffect, &SetLabelEffect>("effectStyle")
      .Property<&LabelEffectColor, &SetLabelEffectColor>("effectColor")
      .Property<&LabelEffectDistance, &SetLabelEffectDistance>("effectDistance")
      .StaticProperty<&GetArabic, &SetArabicAll>("Arabic")
      .Getter<&UILabel::processedText>("processedText")
      .Getter<&UILabel::printedSize>("printedSize")
      .Getter<&UILabel::finalFontSize>("finalFontSize")
      .Method<&UILabel::ProcessText>("ProcessText");
  reg.Class<UIAtlas>("UIAtlas").Base<Component>();
  reg.Class<UISprite>("UISprite")
      .Base<UIWidget>()
      .Property<&SpriteName, &SetSpriteName>("spriteName")
      .Property<&UISprite::atlas, &SetSpriteAtlas>("atlas")
      .Property<&UISprite::fillAmount, &UISprite::SetFillAmount>("fillAmount")
      .Property<&UISprite::invert, &UISprite::SetInvert>("invert")
      .Getter<&UISprite::isValid>("isValid")
      .Method<&UISprite::MakePixelPerfect>("MakePixelPerfect");
  reg.Class<UIPanel>("UIPanel").Base<Behaviour>();
  reg.Class<UIButton>("UIButton")
      .Base<Behaviour>()
      .Property<&UIButton::isEnabled, &UIButton::SetIsEnabled>("isEnabled")
      .Method<&AddButtonClick>("AddOnClick")
      .Method<&ClearButtonClicks>("ClearOnClick");
  reg.Class<UIEventListener>("UIEventListener")
      .Base<Behaviour>()
      .Static<&UIEventListener::Get>("Get")
      .Setter<&SetListenerClick>("onClick")
      .Setter<&SetListenerPress>("onPress")
      .Setter<&SetListenerDrag>("onDrag")
      .Setter<&SetListenerDragStart>("onDragStart")
      .Setter<&SetListenerDragEnd>("onDragEnd");
  reg.Enum("UITweener.Method", {{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}, {"BounceIn", 4}, {"BounceOut", 5}});
  reg.Enum("UITweener.Style", {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});
  reg.Class<UITweener>("UITweener")
      .Base<Behaviour>()
      .Property<&Duration, &SetDuration>("duration")
      .Property<&Delay, &SetDelay>("delay")
      .Property<&Style, &SetStyle>("style")
      .Property<&TweenMethod, &SetTweenMethod>("method")
      .Property<&UITweener::tweenFactor, &UITweener::SetTweenFactor>("tweenFactor")
      .Getter<&Direction>("direction")
      .Method<&SetOnFinished>("SetOnFinished")
      .Method<&AddOnFinished>("AddOnFinished")
      .Method<&PlayDefault>("Play")
      .Method<&UITweener::Play>("Play")
      .Method<&UITweener::PlayForward>("PlayForward")
      .Method<&UITweener::PlayReverse>("PlayReverse")
      .Method<&UITweener::Toggle>("Toggle")
      .Method<&UITweener::ResetToBeginning>("ResetToBeginning");
  reg.Class<TweenScale>("TweenScale")
      .Base<UITweener>()
      .Property<&ScaleFrom, &SetScaleFrom>("from")
      .Property<&ScaleTo, &SetScaleTo>("to")
      .Static<&TweenScale::Begin>("Begin");
}

}  // namespace engine
