/*
 * Makes the UI components known by name and describes how their fields travel between JSON and
 * live objects. Each field is added under a type name with a way to read it into the component and
 * a way to write it back. RegisterComponentTypes is the one entry point: it registers the types
 * first, then calls the Add... helpers, which fill the shared ComponentFields table. The type name
 * string is what ties the two together, so both places must spell it the same.
 */
#include "engine/ui/WidgetTypes.h"

#include <memory>

#include "engine/assets/ComponentFields.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ScaleTween.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetButton.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/DocumentFields.h"
#include "engine/ui/DropContainer.h"
#include "engine/ui/DragItem.h"
#include "engine/ui/WidgetEvents.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

using F = DocumentFields;

// Adds the fields that widget classes have in common under the name of one class. It runs once for
// each of Widget, TextLabel and AtlasSprite, so a field added here appears on all three. Calls go
// through W, so where W declares a setter of its own, that one is used.
template <class W>
void AddWidgetFields(ComponentFields& f, std::string_view type) {
  // The cast is unchecked: `type` must name a component that really is a W. The lambdas capture
  // nothing and get the component on each call, so one entry serves all instances of the type.
  f.Add(type, {"depth", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetDepth(ComponentFields::FromJson<int>(j));
               },
               [](const Component& c, const FieldWriter&) { return Json(static_cast<const W&>(c).depth()); }});
  f.Add(type, {"width", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetWidth(ComponentFields::FromJson<int>(j));
               },
               [](const Component& c, const FieldWriter&) { return Json(static_cast<const W&>(c).width()); }});
  f.Add(type, {"height", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetHeight(ComponentFields::FromJson<int>(j));
               },
               [](const Component& c, const FieldWriter&) { return Json(static_cast<const W&>(c).height()); }});
  // Named through Widget and not W, so the same getter and setter pair serves whichever class is
  // being described.
  f.Add(type, F::EnumValue<Widget>("pivot", &Widget::pivot, &Widget::SetPivot, Widget::Pivot::BottomRight));
  f.Add(type, {"color", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetColor(ComponentFields::FromJson<glm::vec4>(j));
               },
               [](const Component& c, const FieldWriter&) { return ComponentFields::ToJson(static_cast<const W&>(c).color()); }});
  f.Add(type, {"raycastTarget", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetRaycastTarget(ComponentFields::FromJson<bool>(j));
               },
               [](const Component& c, const FieldWriter&) { return Json(static_cast<const W&>(c).raycastTarget()); }});
}

// A label gets the shared widget fields under its own name, then its own fields. Plain getter and
// setter pairs go through AddValue; the fonts and the spacing have lambdas because their JSON form
// differs from what the setter takes.
void AddLabelFields(ComponentFields& f) {
  AddWidgetFields<TextLabel>(f, "TextLabel");
  f.Add("TextLabel", {"text", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<TextLabel&>(c).SetText(ComponentFields::FromJson<std::string>(j));
                    },
                    [](const Component& c, const FieldWriter&) { return Json(static_cast<const TextLabel&>(c).text()); }});
  f.Add("TextLabel", {"trueTypeFont",
                    [](Component& c, const Json& j, const FieldReader& r) {
                      // An asset that resolves to something other than a TrueTypeFont becomes null
                      // in the cast, so the label is then given no font instead of a wrongly typed
                      // one.
                      static_cast<TextLabel&>(c).SetTrueTypeFont(
                          std::dynamic_pointer_cast<TrueTypeFont>(r.ResolveAsset(j, AssetType::Font)));
                    },
                    [](const Component& c, const FieldWriter& w) {
                      return w.AssetRef(static_cast<const TextLabel&>(c).trueTypeFont());
                    }});
  // Bitmap fonts are known by name.
  f.Add("TextLabel", {"bitmapFont",
                    [](Component& c, const Json& j, const FieldReader&) {
                      auto name = ComponentFields::FromJson<std::string>(j);
                      // An empty name clears the font. Any other name makes a new AtlasFont, so
                      // two labels that name the same font hold separate AtlasFont objects.
                      static_cast<TextLabel&>(c).SetBitmapFont(name.empty() ? nullptr : std::make_shared<AtlasFont>(name));
                    },
                    [](const Component& c, const FieldWriter&) {
                      auto& font = static_cast<const TextLabel&>(c).bitmapFont();
                      // Without a bitmap font the field is written as JSON null, not as an empty
                      // name.
                      return font ? Json(font->name()) : Json();
                    }});
  f.AddValue("TextLabel", "fontSize", &TextLabel::fontSize, &TextLabel::SetFontSize);
  f.Add("TextLabel", F::EnumValue<TextLabel>("overflow", &TextLabel::overflow, &TextLabel::SetOverflow,
                                         TextLabel::Overflow::ResizeHeight));
  f.Add("TextLabel", F::EnumValue<TextLabel>("alignment", &TextLabel::alignment, &TextLabel::SetAlignment,
                                         TextLabel::Alignment::Justified));
  f.Add("TextLabel", {"spacing", [](Component& c, const Json& j, const FieldReader&) {
                      // Read as two floats and cut to whole numbers towards zero: [2.7, -1.5] sets
                      // 2 and -1. The writer gives back the two stored integers, so the fractions
                      // do not survive a round trip.
                      auto v = ComponentFields::FromJson<glm::vec2>(j);
                      static_cast<TextLabel&>(c).SetSpacing(static_cast<int>(v.x), static_cast<int>(v.y));
                    },
                    [](const Component& c, const FieldWriter&) {
                      auto& l = static_cast<const TextLabel&>(c);
                      return Json::array({l.spacingX(), l.spacingY()});
                    }});
  f.AddValue("TextLabel", "maxLineCount", &TextLabel::maxLineCount, &TextLabel::SetMaxLineCount);
  f.AddValue("TextLabel", "isArabic", &TextLabel::isArabic, &TextLabel::SetIsArabic);
  f.AddValue("TextLabel", "supportEmoji", &TextLabel::supportEmoji, &TextLabel::SetSupportEmoji);
  f.AddValue("TextLabel", "supportEncoding", &TextLabel::supportEncoding, &TextLabel::SetSupportEncoding);
  f.Add("TextLabel", F::EnumValue<TextLabel>("effectStyle", &TextLabel::effectStyle, &TextLabel::SetEffectStyle,
                                         TextLabel::Effect::Outline8));
  f.Add("TextLabel", {"effectColor", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<TextLabel&>(c).SetEffectColor(ComponentFields::FromJson<glm::vec4>(j));
                    },
                    [](const Component& c, const FieldWriter&) {
                      return ComponentFields::ToJson(static_cast<const TextLabel&>(c).effectColor());
                    }});
  // Handed on whole as a vec2, without the cut to integers that spacing gets.
  f.Add("TextLabel", {"effectDistance", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<TextLabel&>(c).SetEffectDistance(ComponentFields::FromJson<glm::vec2>(j));
                    },
                    [](const Component& c, const FieldWriter&) {
                      return ComponentFields::ToJson(static_cast<const TextLabel&>(c).effectDistance());
                    }});
}

// A sprite repeats the widget fields under its own name and adds its atlas, sprite name and fill
// settings. The atlas is the one field with two JSON forms; the reader tells them apart by the
// shape of the value, the writer by whether the sprite has an atlas owner.
void AddSpriteFields(ComponentFields& f) {
  AddWidgetFields<AtlasSprite>(f, "AtlasSprite");
  // An atlas of the same document by reference, or an atlas prefab by asset path.
  f.Add("AtlasSprite", {"atlas",
                     [](Component& c, const Json& j, const FieldReader& r) {
                       auto& sprite = static_cast<AtlasSprite&>(c);
                       // An object with a "ref" key points at a component of the same document. If
                       // that component is not an ImageAtlas, the cast gives null and the sprite
                       // ends up without an atlas. The early return keeps the value from being
                       // tried as an asset as well.
                       if (j.is_object() && j.contains("ref")) {
                         sprite.SetAtlas(dynamic_cast<ImageAtlas*>(r.ResolveComponent(j)));
                         return;
                       }
                       auto prefab = std::dynamic_pointer_cast<Prefab>(r.ResolveAsset(j, AssetType::GameObject));
                       // Each step allows for a miss: no prefab, no template object or no
                       // ImageAtlas on it all end in a null atlas.
                       GameObject* holder = prefab ? prefab->Template() : nullptr;
                       // The prefab goes in beside the atlas that lives inside it, and
                       // atlasOwner() is what the writer asks to choose the asset form.
                       sprite.SetAtlas(holder ? holder->GetComponent<ImageAtlas>() : nullptr, prefab);
                     },
                     [](const Component& c, const FieldWriter& w) {
                       auto& sprite = static_cast<const AtlasSprite&>(c);
                       // The owner is asked first: an atlas out of a prefab is not a component of
                       // this document, so it is written as a reference to the prefab asset.
                       if (sprite.atlasOwner()) return w.AssetRef(sprite.atlasOwner());
                       return w.RefTo(static_cast<const Component*>(sprite.atlas()));
                     }});
  f.Add("AtlasSprite", {"spriteName", [](Component& c, const Json& j, const FieldReader&) {
                       static_cast<AtlasSprite&>(c).SetSpriteName(ComponentFields::FromJson<std::string>(j));
                     },
                     [](const Component& c, const FieldWriter&) {
                       return Json(static_cast<const AtlasSprite&>(c).spriteName());
                     }});
  f.Add("AtlasSprite", F::EnumValue<AtlasSprite>("type", &AtlasSprite::type, &AtlasSprite::SetType, AtlasSprite::Type::Filled));
  f.Add("AtlasSprite", F::EnumValue<AtlasSprite>("fillDirection", &AtlasSprite::fillDirection, &AtlasSprite::SetFillDirection,
                                           AtlasSprite::FillDirection::Radial360));
  f.AddValue("AtlasSprite", "fillAmount", &AtlasSprite::fillAmount, &AtlasSprite::SetFillAmount);
  f.AddValue("AtlasSprite", "invert", &AtlasSprite::invert, &AtlasSprite::SetInvert);
}

// An atlas is its sprite list plus what the sprites draw with: a texture, a material, a texture
// name and a pixel size.
void AddAtlasFields(ComponentFields& f) {
  f.Add("ImageAtlas", {"sprites",
                    [](Component& c, const Json& j, const FieldReader&) {
                      std::string error;
                      auto sprites = ImageAtlas::ParseSprites(j, &error);
                      // A failed parse gives no list and leaves its reason in `error`. Throwing
                      // here comes before SetSpriteList, so the atlas keeps the sprites it had,
                      // and the caller that is loading the document has to deal with the
                      // exception.
                      if (!sprites) throw std::runtime_error(error);
                      // The parsed list is not needed again, so it is moved out instead of copied.
                      static_cast<ImageAtlas&>(c).SetSpriteList(std::move(*sprites));
                    },
                    [](const Component& c, const FieldWriter&) {
                      return ImageAtlas::SpritesToJson(static_cast<const ImageAtlas&>(c).spriteList());
                    }});
  f.Add("ImageAtlas", {"texture",
                    [](Component& c, const Json& j, const FieldReader& r) {
                      static_cast<ImageAtlas&>(c).SetTexture(
                          std::dynamic_pointer_cast<Texture2D>(r.ResolveAsset(j, AssetType::Texture2D)));
                    },
                    [](const Component& c, const FieldWriter& w) { return w.AssetRef(static_cast<const ImageAtlas&>(c).texture()); }});
  f.Add("ImageAtlas", {"material",
                    [](Component& c, const Json& j, const FieldReader& r) {
                      // As with the texture, an asset of another kind turns into null in the cast
                      // and is passed on as no material.
                      static_cast<ImageAtlas&>(c).SetSpriteMaterial(
                          std::dynamic_pointer_cast<Material>(r.ResolveAsset(j, AssetType::Material)));
                    },
                    [](const Component& c, const FieldWriter& w) {
                      return w.AssetRef(static_cast<const ImageAtlas&>(c).spriteMaterial());
                    }});
  f.Add("ImageAtlas", {"textureName", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<ImageAtlas&>(c).SetTextureName(ComponentFields::FromJson<std::string>(j));
                    },
                    [](const Component& c, const FieldWriter&) { return Json(static_cast<const ImageAtlas&>(c).textureName()); }});
  f.AddValue("ImageAtlas", "pixelSize", &ImageAtlas::pixelSize, &ImageAtlas::SetPixelSize);
}

// Fields of the components that are not widgets. AddValue takes a getter and a setter, so the
// setter's own rules apply on load: a panel alpha of 1.5 is clamped to 1 by SetAlpha. F::Member
// takes a pointer to a public data member, which has no setter to run.
void AddBehaviourFields(ComponentFields& f) {
  f.AddValue("WidgetPanel", "depth", &WidgetPanel::depth, &WidgetPanel::SetDepth);
  f.AddValue("WidgetPanel", "sortingOrder", &WidgetPanel::sortingOrder, &WidgetPanel::SetSortingOrder);
  f.AddValue("WidgetPanel", "alpha", &WidgetPanel::alpha, &WidgetPanel::SetAlpha);

  f.AddValue("WidgetButton", "isEnabled", &WidgetButton::isEnabled, &WidgetButton::SetIsEnabled);
  f.Add("WidgetButton", {"tweenTarget",
                     [](Component& c, const Json& j, const FieldReader& r) {
                       // The reference may name any component that is a Widget; one that is not
                       // leaves the button without a tween target.
                       static_cast<WidgetButton&>(c).SetTweenTarget(dynamic_cast<Widget*>(r.ResolveComponent(j)));
                     },
                     [](const Component& c, const FieldWriter& w) {
                       return w.RefTo(static_cast<const Component*>(static_cast<const WidgetButton&>(c).tweenTarget()));
                     }});
  f.Add("WidgetButton", F::Member("defaultColor", &WidgetButton::defaultColor));
  f.Add("WidgetButton", F::Member("hover", &WidgetButton::hover));
  f.Add("WidgetButton", F::Member("pressed", &WidgetButton::pressed));
  f.Add("WidgetButton", F::Member("disabledColor", &WidgetButton::disabledColor));

  f.Add("ScaleTween", F::Member("from", &ScaleTween::from));
  f.Add("ScaleTween", F::Member("to", &ScaleTween::to));
  // These members are declared in TweenBase, so the owning class is spelled out: a pointer to an
  // inherited member has the base class in its type, even though the field is added under
  // ScaleTween.
  f.Add("ScaleTween", F::Member<TweenBase>("duration", &TweenBase::duration));
  f.Add("ScaleTween", F::Member<TweenBase>("delay", &TweenBase::delay));
  f.Add("ScaleTween", F::Member<TweenBase>("ignoreTimeScale", &TweenBase::ignoreTimeScale));
  f.Add("ScaleTween", F::Member<TweenBase>("tweenGroup", &TweenBase::tweenGroup));
  f.Add("ScaleTween", F::EnumMember<TweenBase>("method", &TweenBase::method, TweenBase::Method::BounceOut));
  f.Add("ScaleTween", F::EnumMember<TweenBase>("style", &TweenBase::style, TweenBase::Style::PingPong));

  f.Add("DragItem", F::Member("cloneOnDrag", &DragItem::cloneOnDrag));
  f.Add("DragItem", F::Member("interactable", &DragItem::interactable));
  f.Add("DragItem", F::EnumMember("restriction", &DragItem::restriction,
                                        DragItem::Restriction::Vertical));
  f.Add("DropContainer", F::ComponentRef("reparentTarget", &DropContainer::reparentTarget));

  // The depth goes through its setter because the engine camera on the same object has to follow
  // it. The mask, size and threshold below are plain members with nothing else to keep in step.
  f.AddValue("WidgetCamera", "depth", &WidgetCamera::depth, &WidgetCamera::SetDepth);
  f.Add("WidgetCamera", F::Member("eventReceiverMask", &WidgetCamera::eventReceiverMask));
  f.Add("WidgetCamera", F::Member("orthographicSize", &WidgetCamera::orthographicSize));
  f.Add("WidgetCamera", F::Member("dragThreshold", &WidgetCamera::dragThreshold));
}

}  // namespace

// Safe to call repeatedly: the work sits in the initialiser of a local static, which the language
// runs once, while other threads arriving meanwhile wait for it to finish. If something inside
// throws, the static stays uninitialised and the next call runs the whole initialiser again from
// the top.
void WidgetTypes::RegisterComponentTypes() {
  static const bool done = [] {
    ComponentFields::RegisterBuiltins();
    auto& r = ComponentRegistry::Instance();
    // A type to be created by name needs its line here, and its fields need an entry below under
    // the same string. WidgetEvents has only the first: its content is callbacks, which a document
    // cannot hold.
    r.Register<Widget>("Widget");
    r.Register<TextLabel>("TextLabel");
    r.Register<AtlasSprite>("AtlasSprite");
    r.Register<TextureWidget>("TextureWidget");
    r.Register<ImageAtlas>("ImageAtlas");
    r.Register<WidgetPanel>("WidgetPanel");
    r.Register<WidgetButton>("WidgetButton");
    r.Register<WidgetEvents>("WidgetEvents");
    r.Register<ScaleTween>("ScaleTween");
    r.Register<WidgetCamera>("WidgetCamera");
    r.Register<DragItem>("DragItem");
    r.Register<DropContainer>("DropContainer");

    auto& f = ComponentFields::Instance();
    // This covers entries named "Widget" only. The label and sprite helpers call the same template
    // for their own names, so it must not be added for them here again.
    AddWidgetFields<Widget>(f, "Widget");
    AddLabelFields(f);
    AddSpriteFields(f);
    AddAtlasFields(f);
    AddBehaviourFields(f);
    // The value carries no meaning; it only gives the static something to be initialised with.
    return true;
  }();
  (void)done;
}

}  // namespace engine
