// The widget kit as scripts see it.
#include "engine/luabind/LuaEngineBindings.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/GameObject.h"
#include "engine/ui/AnimationOrTween.h"
#include "engine/ui/ScaleTween.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetButton.h"
#include "engine/ui/WidgetEvents.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/ui/TweenBase.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

LuaColor WidgetColor(Widget* w) {
  const glm::vec4& c = w->color();
  return {c.r, c.g, c.b, c.a};
}
void SetWidgetColor(Widget* w, LuaColor c) { w->SetColor({c.r, c.g, c.b, c.a}); }
// Enums cross to scripts as plain ints, so the numbers in the Widget.Pivot table below have to
// match the C++ enumerators.
int WidgetPivot(Widget* w) { return static_cast<int>(w->pivot()); }
void SetWidgetPivot(Widget* w, int p) { w->SetPivot(static_cast<Widget::Pivot>(p)); }
std::string LabelText(TextLabel* l) { return l->text(); }
void SetLabelText(TextLabel* l, std::string t) { l->SetText(std::move(t)); }
bool GetArabic() { return TextLabel::Arabic; }
// Reads come straight from the static flag while writes go through SetArabic; the setting belongs
// to the class, not to one label.
void SetArabicAll(bool on) { TextLabel::SetArabic(on); }
int LabelAlignment(TextLabel* l) { return static_cast<int>(l->alignment()); }
int LabelOverflow(TextLabel* l) { return static_cast<int>(l->overflow()); }
// Values outside 0 to 3 fall back to 0, ShrinkContent: both -1 and 7 become 0, while 3 stays
// ResizeHeight. The limit has to move with the enum table if an overflow mode is added.
void SetLabelOverflow(TextLabel* l, int o) { l->SetOverflow(static_cast<TextLabel::Overflow>(o < 0 || o > 3 ? 0 : o)); }
int LabelEffect(TextLabel* l) { return static_cast<int>(l->effectStyle()); }
// Same fallback as for the overflow mode: 4 or -1 turns into 0, None, and 3, Outline8, is the
// highest accepted value.
void SetLabelEffect(TextLabel* l, int e) { l->SetEffectStyle(static_cast<TextLabel::Effect>(e < 0 || e > 3 ? 0 : e)); }
LuaColor LabelEffectColor(TextLabel* l) {
  const glm::vec4& c = l->effectColor();
  return {c.r, c.g, c.b, c.a};
}
void SetLabelEffectColor(TextLabel* l, LuaColor c) { l->SetEffectColor({c.r, c.g, c.b, c.a}); }
glm::vec2 LabelEffectDistance(TextLabel* l) { return l->effectDistance(); }
void SetLabelEffectDistance(TextLabel* l, glm::vec2 d) { l->SetEffectDistance(d); }
int LabelSpacingX(TextLabel* l) { return l->spacingX(); }
// SetSpacing takes both axes, so the other one is read back and passed unchanged: with spacing (2,
// 5), setting x to 4 calls SetSpacing(4, 5).
void SetLabelSpacingX(TextLabel* l, int x) { l->SetSpacing(x, l->spacingY()); }
int LabelSpacingY(TextLabel* l) { return l->spacingY(); }
void SetLabelSpacingY(TextLabel* l, int y) { l->SetSpacing(l->spacingX(), y); }
std::shared_ptr<TrueTypeFont> LabelFont(TextLabel* l) { return l->trueTypeFont(); }
void SetLabelFont(TextLabel* l, std::shared_ptr<TrueTypeFont> f) { l->SetTrueTypeFont(std::move(f)); }
void SetLabelAlignment(TextLabel* l, int a) { l->SetAlignment(static_cast<TextLabel::Alignment>(a)); }
std::string SpriteName(AtlasSprite* s) { return s->spriteName(); }
void SetSpriteName(AtlasSprite* s, std::string n) { s->SetSpriteName(std::move(n)); }
void SetSpriteAtlas(AtlasSprite* s, ImageAtlas* a) { s->SetAtlas(a); }
// An empty function is skipped, because calling an empty std::function throws
// std::bad_function_call.
void AddButtonClick(WidgetButton* b, std::function<void()> f) {
  if (f) b->AddOnClick(std::move(f));
}
// Empties the button's whole onClick container, whoever put the handlers there, not just those
// added by scripts.
void ClearButtonClicks(WidgetButton* b) { b->onClick.clear(); }
// The WidgetEvents setters assign, so a new handler replaces the previous one and an empty
// function removes it.
void SetListenerClick(WidgetEvents* l, std::function<void(GameObject*)> f) { l->onClick = std::move(f); }
void SetListenerPress(WidgetEvents* l, std::function<void(GameObject*, bool)> f) { l->onPress = std::move(f); }
void SetListenerDrag(WidgetEvents* l, std::function<void(GameObject*, glm::vec2)> f) { l->onDrag = std::move(f); }
void SetListenerDragStart(WidgetEvents* l, std::function<void(GameObject*)> f) { l->onDragStart = std::move(f); }
void SetListenerDragEnd(WidgetEvents* l, std::function<void(GameObject*)> f) { l->onDragEnd = std::move(f); }
// duration, delay, style and method are public fields of the tween; these small functions give
// Property the getter and setter it takes as template arguments.
float Duration(TweenBase* t) { return t->duration; }
void SetDuration(TweenBase* t, float d) { t->duration = d; }
float Delay(TweenBase* t) { return t->delay; }
void SetDelay(TweenBase* t, float d) { t->delay = d; }
int Style(TweenBase* t) { return static_cast<int>(t->style); }
void SetStyle(TweenBase* t, int s) { t->style = static_cast<TweenBase::Style>(s); }
int TweenMethod(TweenBase* t) { return static_cast<int>(t->method); }
void SetTweenMethod(TweenBase* t, int m) { t->method = static_cast<TweenBase::Method>(m); }
// Passes an empty function on to the tween, whereas AddOnFinished below drops one before it gets
// there.
void SetOnFinished(TweenBase* t, std::function<void()> f) { t->SetOnFinished(std::move(f)); }
void AddOnFinished(TweenBase* t, std::function<void()> f) {
  if (f) t->AddOnFinished(std::move(f));
}
// Supplies the argument true for scripts that call Play with none.
void PlayDefault(TweenBase* t) { t->Play(true); }
int Direction(TweenBase* t) { return static_cast<int>(t->direction()); }
glm::vec3 ScaleFrom(ScaleTween* t) { return t->from; }
// Writes the field and calls no method of the tween, so nothing here applies the new value to the
// object.
void SetScaleFrom(ScaleTween* t, const glm::vec3& v) { t->from = v; }
glm::vec3 ScaleTo(ScaleTween* t) { return t->to; }
void SetScaleTo(ScaleTween* t, const glm::vec3& v) { t->to = v; }

}  // namespace

// Registers the enums first used by a class ahead of it, and a base class ahead of the classes
// derived from it here: Widget before TextLabel and AtlasSprite, TweenBase before ScaleTween. The
// strings are the names scripts use, so renaming one breaks the scripts that mention it.
void LuaEngineBindings::RegisterUI(LuaRegistrar& reg) {
  reg.Enum("AnimationOrTween.Direction", {{"Reverse", -1}, {"Toggle", 0}, {"Forward", 1}});
  // The nine pivots run row by row from the top left: the value divided by 3 is the row and the
  // remainder is the column. Left is 3, row 1 and column 0; BottomRight is 8, row 2 and column 2.
  reg.Enum("Widget.Pivot", {{"TopLeft", 0}, {"Top", 1}, {"TopRight", 2}, {"Left", 3}, {"Center", 4}, {"Right", 5},
                              {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}});

  // Members bound straight to Widget methods need no wrapper; color and pivot go through the
  // functions above because their types are converted for scripts. isVisible is registered with a
  // getter alone.
  reg.Class<Widget>("Widget")
      .Base<Behaviour>()
      .Property<&Widget::depth, &Widget::SetDepth>("depth")
      .Property<&Widget::width, &Widget::SetWidth>("width")
      .Property<&Widget::height, &Widget::SetHeight>("height")
      .Property<&WidgetColor, &SetWidgetColor>("color")
      .Property<&Widget::alpha, &Widget::SetAlpha>("alpha")
      .Property<&WidgetPivot, &SetWidgetPivot>("pivot")
      .Getter<&Widget::isVisible>("isVisible")
      .Method<&Widget::SetDimensions>("SetDimensions")
      .Method<&Widget::MarkAsChanged>("MarkAsChanged");
  reg.Enum("TextLabel.Overflow", {{"ShrinkContent", 0}, {"ClampContent", 1}, {"ResizeFreely", 2}, {"ResizeHeight", 3}});
  reg.Enum("TextLabel.Effect", {{"None", 0}, {"Shadow", 1}, {"Outline", 2}, {"Outline8", 3}});
  reg.Enum("TextLabel.Alignment", {{"Automatic", 0}, {"Left", 1}, {"Center", 2}, {"Right", 3}, {"Justified", 4}});
  // Two similar names differ in scope: Arabic is a static property of the class, while isArabic
  // belongs to a single label. processedText, printedSize and finalFontSize are registered without
  // setters.
  reg.Class<TextLabel>("TextLabel")
      .Base<Widget>()
      .Property<&LabelText, &SetLabelText>("text")
      .Property<&TextLabel::fontSize, &TextLabel::SetFontSize>("fontSize")
      .Property<&LabelAlignment, &SetLabelAlignment>("alignment")
      .Property<&TextLabel::maxLineCount, &TextLabel::SetMaxLineCount>("maxLineCount")
      .Property<&TextLabel::isArabic, &TextLabel::SetIsArabic>("isArabic")
      .Property<&TextLabel::supportEmoji, &TextLabel::SetSupportEmoji>("supportEmoji")
      .Property<&TextLabel::supportEncoding, &TextLabel::SetSupportEncoding>("supportEncoding")
      .Property<&LabelFont, &SetLabelFont>("trueTypeFont")
      .Property<&LabelOverflow, &SetLabelOverflow>("overflowMethod")
      .Property<&LabelSpacingX, &SetLabelSpacingX>("spacingX")
      .Property<&LabelSpacingY, &SetLabelSpacingY>("spacingY")
      .Property<&LabelEffect, &SetLabelEffect>("effectStyle")
      .Property<&LabelEffectColor, &SetLabelEffectColor>("effectColor")
      .Property<&LabelEffectDistance, &SetLabelEffectDistance>("effectDistance")
      .StaticProperty<&GetArabic, &SetArabicAll>("Arabic")
      .Getter<&TextLabel::processedText>("processedText")
      .Getter<&TextLabel::printedSize>("printedSize")
      .Getter<&TextLabel::finalFontSize>("finalFontSize")
      .Method<&TextLabel::ProcessText>("ProcessText");
  // Registered without members of its own, which still gives scripts a type to hold and to assign
  // to a sprite's atlas property.
  reg.Class<ImageAtlas>("ImageAtlas").Base<Component>();
  reg.Class<AtlasSprite>("AtlasSprite")
      .Base<Widget>()
      .Property<&SpriteName, &SetSpriteName>("spriteName")
      .Property<&AtlasSprite::atlas, &SetSpriteAtlas>("atlas")
      .Property<&AtlasSprite::fillAmount, &AtlasSprite::SetFillAmount>("fillAmount")
      .Property<&AtlasSprite::invert, &AtlasSprite::SetInvert>("invert")
      .Getter<&AtlasSprite::isValid>("isValid")
      .Method<&AtlasSprite::MakePixelPerfect>("MakePixelPerfect");
  reg.Class<WidgetPanel>("WidgetPanel").Base<Behaviour>();
  reg.Class<WidgetButton>("WidgetButton")
      .Base<Behaviour>()
      .Property<&WidgetButton::isEnabled, &WidgetButton::SetIsEnabled>("isEnabled")
      .Method<&AddButtonClick>("AddOnClick")
      .Method<&ClearButtonClicks>("ClearOnClick");
  // The five events have setters and no getters, so a script can install a handler but has no
  // property to read it back. Get is static and is called on the class.
  reg.Class<WidgetEvents>("WidgetEvents")
      .Base<Behaviour>()
      .Static<&WidgetEvents::Get>("Get")
      .Setter<&SetListenerClick>("onClick")
      .Setter<&SetListenerPress>("onPress")
      .Setter<&SetListenerDrag>("onDrag")
      .Setter<&SetListenerDragStart>("onDragStart")
      .Setter<&SetListenerDragEnd>("onDragEnd");
  reg.Enum("TweenBase.Method", {{"Linear", 0}, {"EaseIn", 1}, {"EaseOut", 2}, {"EaseInOut", 3}, {"BounceIn", 4}, {"BounceOut", 5}});
  reg.Enum("TweenBase.Style", {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});
  // Play is registered twice, once through PlayDefault without an argument and once with
  // TweenBase::Play's own signature, so both call forms share one name.
  reg.Class<TweenBase>("TweenBase")
      .Base<Behaviour>()
      .Property<&Duration, &SetDuration>("duration")
      .Property<&Delay, &SetDelay>("delay")
      .Property<&Style, &SetStyle>("style")
      .Property<&TweenMethod, &SetTweenMethod>("method")
      .Property<&TweenBase::tweenFactor, &TweenBase::SetTweenFactor>("tweenFactor")
      .Getter<&Direction>("direction")
      .Method<&SetOnFinished>("SetOnFinished")
      .Method<&AddOnFinished>("AddOnFinished")
      .Method<&PlayDefault>("Play")
      .Method<&TweenBase::Play>("Play")
      .Method<&TweenBase::PlayForward>("PlayForward")
      .Method<&TweenBase::PlayReverse>("PlayReverse")
      .Method<&TweenBase::Toggle>("Toggle")
      .Method<&TweenBase::ResetToBeginning>("ResetToBeginning");
  // Adds the two end points and the static Begin; timing and playback come from the TweenBase
  // registration above.
  reg.Class<ScaleTween>("ScaleTween")
      .Base<TweenBase>()
      .Property<&ScaleFrom, &SetScaleFrom>("from")
      .Property<&ScaleTo, &SetScaleTo>("to")
      .Static<&ScaleTween::Begin>("Begin");
}

}  // namespace engine
