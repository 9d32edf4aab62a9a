/*
 * Registers the UI component types by name and describes their JSON fields, each with a way to
 * read it into a component and to write it back. RegisterComponentTypes is the entry point: it
 * registers the types, then calls the Add helpers, which fill the shared ComponentFields table.
 * Fields are keyed by type name as plain text, so the strings in the helpers have to match the
 * registered ones. A field read through a setter has the same effects on loading as a call from
 * code.
 */
#include "engine/ui/UIKit.h"

#include <memory>

#include "engine/assets/ComponentFields.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIDocumentFields.h"
#include "engine/ui/UIDragDropContainer.h"
#include "engine/ui/UIDragDropItem.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"

namespace engine {
namespace {

using F = UIDocumentFields;

// Registers the common widget fields under the given type name; UIWidget, UILabel and UISprite
// each get their own set this way. W has to fit that name: the casts to W are static, so a
// component of an unrelated class would be undefined behaviour.
template <class W>
void AddWidgetFields(ComponentFields& f, std::string_view type) {
  // The first function reads and the second writes. The FieldReader and FieldWriter go unused
  // here; they serve fields that refer to assets or other components.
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
  // The pivot accessors are given as members of UIWidget, so this line does not depend on W.
  f.Add(type, F::EnumValue<UIWidget>("pivot", &UIWidget::pivot, &UIWidget::SetPivot, UIWidget::Pivot::BottomRight));
  f.Add(type, {"color", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetColor(ComponentFields::FromJson<glm::vec4>(j));
               },
               [](const Component& c, const FieldWriter&) { return ComponentFields::ToJson(static_cast<const W&>(c).color()); }});
  f.Add(type, {"raycastTarget", [](Component& c, const Json& j, const FieldReader&) {
                 static_cast<W&>(c).SetRaycastTarget(ComponentFields::FromJson<bool>(j));
               },
               [](const Component& c, const FieldWriter&) { return Json(static_cast<const W&>(c).raycastTarget()); }});
}

void AddLabelFields(ComponentFields& f) {
  AddWidgetFields<UILabel>(f, "UILabel");
  f.Add("UILabel", {"text", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<UILabel&>(c).SetText(ComponentFields::FromJson<std::string>(j));
                    },
                    [](const Component& c, const FieldWriter&) { return Json(static_cast<const UILabel&>(c).text()); }});
  f.Add("UILabel", {"trueTypeFont",
                    [](Component& c, const Json& j, const FieldReader& r) {
                      // ResolveAsset returns a general asset pointer, and the cast yields null
                      // when it is not a TrueTypeFont, so the setter then receives null instead of
                      // a wrongly typed font.
                      static_cast<UILabel&>(c).SetTrueTypeFont(
                          std::dynamic_pointer_cast<TrueTypeFont>(r.ResolveAsset(j, AssetType::Font)));
                    },
                    [](const Component& c, const FieldWriter& w) {
                      return w.AssetRef(static_cast<const UILabel&>(c).trueTypeFont());
                    }});
  // Bitmap fonts are known by name.
  f.Add("UILabel", {"bitmapFont",
                    [](Component& c, const Json& j, const FieldReader&) {
                      auto name = ComponentFields::FromJson<std::string>(j);
                      // An empty name passes null. Otherwise a new UIFont is made on each read, so
                      // two labels that name the same font hold separate UIFont objects.
                      static_cast<UILabel&>(c).SetBitmapFont(name.empty() ? nullptr : std::make_shared<UIFont>(name));
                    },
                    [](const Component& c, const FieldWriter&) {
                      auto& font = static_cast<const UILabel&>(c).bitmapFont();
                      return font ? Json(font->name()) : Json();
                    }});
  f.AddValue("UILabel", "fontSize", &UILabel::fontSize, &UILabel::SetFontSize);
  f.Add("UILabel", F::EnumValue<UILabel>("overflow", &UILabel::overflow, &UILabel::SetOverflow,
                                         UILabel::Overflow::ResizeHeight));
  f.Add("UILabel", F::EnumValue<UILabel>("alignment", &UILabel::alignment, &UILabel::SetAlignment,
                                         UILabel::Alignment::Justified));
  f.Add("UILabel", {"spacing", [](Component& c, const Json& j, const FieldReader&) {
                      // Read as floats and cut to whole numbers toward zero: 2.7 and -1.5 become 2
                      // and -1.
                      auto v = ComponentFields::FromJson<glm::vec2>(j);
                      static_cast<UILabel&>(c).SetSpacing(static_cast<int>(v.x), static_cast<int>(v.y));
                    },
                    [](const Component& c, const FieldWriter&) {
                      auto& l = static_cast<const UILabel&>(c);
                      return Json::array({l.spacingX(), l.spacingY()});
                    }});
  f.AddValue("UILabel", "maxLineCount", &UILabel::maxLineCount, &UILabel::SetMaxLineCount);
  f.AddValue("UILabel", "isArabic", &UILabel::isArabic, &UILabel::SetIsArabic);
  f.AddValue("UILabel", "supportEmoji", &UILabel::supportEmoji, &UILabel::SetSupportEmoji);
  f.AddValue("UILabel", "supportEncoding", &UILabel::supportEncoding, &UILabel::SetSupportEncoding);
  f.Add("UILabel", F::EnumValue<UILabel>("effectStyle", &UILabel::effectStyle, &UILabel::SetEffectStyle,
                                         UILabel::Effect::Outline8));
  f.Add("UILabel", {"effectColor", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<UILabel&>(c).SetEffectColor(ComponentFields::FromJson<glm::vec4>(j));
                    },
                    [](const Component& c, const FieldWriter&) {
                      return ComponentFields::ToJson(static_cast<const UILabel&>(c).effectColor());
                    }});
  f.Add("UILabel", {"effectDistance", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<UILabel&>(c).SetEffectDistance(ComponentFields::FromJson<glm::vec2>(j));
                    },
                    [](const Component& c, const FieldWriter&) {
                      return ComponentFields::ToJson(static_cast<const UILabel&>(c).effectDistance());
                    }});
}

void AddSpriteFields(ComponentFields& f) {
  AddWidgetFields<UISprite>(f, "UISprite");
  // An atlas of the same document by reference, or an atlas prefab by asset path.
  f.Add("UISprite", {"atlas",
                     [](Component& c, const Json& j, const FieldReader& r) {
                       auto& sprite = static_cast<UISprite&>(c);
                       // Only an object with a "ref" key takes the component path; any other JSON
                       // goes on to ResolveAsset as a prefab.
                       if (j.is_object() && j.contains("ref")) {
                         // A reference to a component that is not a UIAtlas casts to null, so the
                         // setter receives no atlas. No prefab is passed, as the atlas belongs to
                         // this document.
                         sprite.SetAtlas(dynamic_cast<UIAtlas*>(r.ResolveComponent(j)));
                         return;
                       }
                       auto prefab = std::dynamic_pointer_cast<Prefab>(r.ResolveAsset(j, AssetType::GameObject));
                       // Both steps may come up empty: the asset may not be a Prefab, and its
                       // template may be null. Either way holder is null and the sprite is given a
                       // null atlas.
                       GameObject* holder = prefab ? prefab->Template() : nullptr;
                       // The atlas is a component of the prefab's template, so the prefab is
                       // handed over with it; the writer below asks for it through atlasOwner.
                       sprite.SetAtlas(holder ? holder->GetComponent<UIAtlas>() : nullptr, prefab);
                     },
                     [](const Component& c, const FieldWriter& w) {
                       auto& sprite = static_cast<const UISprite&>(c);
                       // The owner is tested first: an atlas taken from a prefab is written as an
                       // asset reference, and only one without an owner as a reference within the
                       // document.
                       if (sprite.atlasOwner()) return w.AssetRef(sprite.atlasOwner());
                       return w.RefTo(static_cast<const Component*>(sprite.atlas()));
                     }});
  f.Add("UISprite", {"spriteName", [](Component& c, const Json& j, const FieldReader&) {
                       static_cast<UISprite&>(c).SetSpriteName(ComponentFields::FromJson<std::string>(j));
                     },
                     [](const Component& c, const FieldWriter&) {
                       return Json(static_cast<const UISprite&>(c).spriteName());
                     }});
  f.Add("UISprite", F::EnumValue<UISprite>("type", &UISprite::type, &UISprite::SetType, UISprite::Type::Filled));
  f.Add("UISprite", F::EnumValue<UISprite>("fillDirection", &UISprite::fillDirection, &UISprite::SetFillDirection,
                                           UISprite::FillDirection::Radial360));
  f.AddValue("UISprite", "fillAmount", &UISprite::fillAmount, &UISprite::SetFillAmount);
  f.AddValue("UISprite", "invert", &UISprite::invert, &UISprite::SetInvert);
}

void AddAtlasFields(ComponentFields& f) {
  f.Add("UIAtlas", {"sprites",
                    [](Component& c, const Json& j, const FieldReader&) {
                      std::string error;
                      // ParseSprites reports failure by an empty result and a message. The throw
                      // comes before SetSpriteList, so a bad list leaves the atlas's present
                      // sprites alone.
                      auto sprites = UIAtlas::ParseSprites(j, &error);
                      if (!sprites) throw std::runtime_error(error);
                      static_cast<UIAtlas&>(c).SetSpriteList(std::move(*sprites));
                    },
                    [](const Component& c, const FieldWriter&) {
                      return UIAtlas::SpritesToJson(static_cast<const UIAtlas&>(c).spriteList());
                    }});
  f.Add("UIAtlas", {"texture",
                    [](Component& c, const Json& j, const FieldReader& r) {
                      static_cast<UIAtlas&>(c).SetTexture(
                          std::dynamic_pointer_cast<Texture2D>(r.ResolveAsset(j, AssetType::Texture2D)));
                    },
                    [](const Component& c, const FieldWriter& w) { return w.AssetRef(static_cast<const UIAtlas&>(c).texture()); }});
  f.Add("UIAtlas", {"material",
                    [](Component& c, const Json& j, const FieldReader& r) {
                      static_cast<UIAtlas&>(c).SetSpriteMaterial(
                          std::dynamic_pointer_cast<Material>(r.ResolveAsset(j, AssetType::Material)));
                    },
                    [](const Component& c, const FieldWriter& w) {
                      return w.AssetRef(static_cast<const UIAtlas&>(c).spriteMaterial());
                    }});
  f.Add("UIAtlas", {"textureName", [](Component& c, const Json& j, const FieldReader&) {
                      static_cast<UIAtlas&>(c).SetTextureName(ComponentFields::FromJson<std::string>(j));
                    },
                    [](const Component& c, const FieldWriter&) { return Json(static_cast<const UIAtlas&>(c).textureName()); }});
  f.AddValue("UIAtlas", "pixelSize", &UIAtlas::pixelSize, &UIAtlas::SetPixelSize);
}

// Fields given with AddValue go through a getter and a setter, while those given with Member name
// a data member. A field whose change must trigger other work needs the first form.
void AddBehaviourFields(ComponentFields& f) {
  f.AddValue("UIPanel", "depth", &UIPanel::depth, &UIPanel::SetDepth);
  f.AddValue("UIPanel", "sortingOrder", &UIPanel::sortingOrder, &UIPanel::SetSortingOrder);
  f.AddValue("UIPanel", "alpha", &UIPanel::alpha, &UIPanel::SetAlpha);

  // SetIsEnabled ends in SetState. Before Start no default colour has been taken, so loading false
  // only records the Disabled state, and Start applies disabledColor later.
  f.AddValue("UIButton", "isEnabled", &UIButton::isEnabled, &UIButton::SetIsEnabled);
  f.Add("UIButton", {"tweenTarget",
                     [](Component& c, const Json& j, const FieldReader& r) {
                       // A reference that is not a UIWidget becomes null, and the button then
                       // falls back to the widget on its own GameObject.
                       static_cast<UIButton&>(c).SetTweenTarget(dynamic_cast<UIWidget*>(r.ResolveComponent(j)));
                     },
                     [](const Component& c, const FieldWriter& w) {
                       // tweenTarget returns the resolved widget, so a button with no explicit
                       // target writes the one it falls back to.
                       return w.RefTo(static_cast<const Component*>(static_cast<const UIButton&>(c).tweenTarget()));
                     }});
  // The colours are plain members, so a new value is not painted until the next SetState.
  f.Add("UIButton", F::Member("defaultColor", &UIButton::defaultColor));
  f.Add("UIButton", F::Member("hover", &UIButton::hover));
  f.Add("UIButton", F::Member("pressed", &UIButton::pressed));
  f.Add("UIButton", F::Member("disabledColor", &UIButton::disabledColor));

  f.Add("TweenScale", F::Member("from", &TweenScale::from));
  f.Add("TweenScale", F::Member("to", &TweenScale::to));
  // From duration to style the members are those of UITweener, so that class is spelled out; they
  // are still filed under TweenScale, the registered type.
  f.Add("TweenScale", F::Member<UITweener>("duration", &UITweener::duration));
  f.Add("TweenScale", F::Member<UITweener>("delay", &UITweener::delay));
  f.Add("TweenScale", F::Member<UITweener>("ignoreTimeScale", &UITweener::ignoreTimeScale));
  f.Add("TweenScale", F::Member<UITweener>("tweenGroup", &UITweener::tweenGroup));
  f.Add("TweenScale", F::EnumMember<UITweener>("method", &UITweener::method, UITweener::Method::BounceOut));
  f.Add("TweenScale", F::EnumMember<UITweener>("style", &UITweener::style, UITweener::Style::PingPong));

  // OnDragStart reads cloneOnDrag and interactable, so a change to them counts from the next drag;
  // restriction is read on every move and takes effect at once.
  f.Add("UIDragDropItem", F::Member("cloneOnDrag", &UIDragDropItem::cloneOnDrag));
  f.Add("UIDragDropItem", F::Member("interactable", &UIDragDropItem::interactable));
  f.Add("UIDragDropItem", F::EnumMember("restriction", &UIDragDropItem::restriction,
                                        UIDragDropItem::Restriction::Vertical));
  // Left unset, dropped items go under the container's own transform.
  f.Add("UIDragDropContainer", F::ComponentRef("reparentTarget", &UIDragDropContainer::reparentTarget));

  f.AddValue("UICamera", "depth", &UICamera::depth, &UICamera::SetDepth);
  f.Add("UICamera", F::Member("eventReceiverMask", &UICamera::eventReceiverMask));
  f.Add("UICamera", F::Member("orthographicSize", &UICamera::orthographicSize));
  f.Add("UICamera", F::Member("dragThreshold", &UICamera::dragThreshold));
}

}  // namespace

// Later calls return at once, since the work sits in the initialiser of a function-local static,
// which C++ runs a single time even when several threads arrive together. If it throws, the static
// stays uninitialised and the next call starts over.
void UIKit::RegisterComponentTypes() {
  static const bool done = [] {
    ComponentFields::RegisterBuiltins();
    auto& r = ComponentRegistry::Instance();
    // The string is the type name the field helpers use too. A new component needs a line here,
    // and matching fields below if its values are to be stored.
    r.Register<UIWidget>("UIWidget");
    r.Register<UILabel>("UILabel");
    r.Register<UISprite>("UISprite");
    r.Register<TextureWidget>("TextureWidget");
    r.Register<UIAtlas>("UIAtlas");
    r.Register<UIPanel>("UIPanel");
    r.Register<UIButton>("UIButton");
    r.Register<UIEventListener>("UIEventListener");
    r.Register<TweenScale>("TweenScale");
    r.Register<UICamera>("UICamera");
    r.Register<UIDragDropItem>("UIDragDropItem");
    r.Register<UIDragDropContainer>("UIDragDropContainer");

    auto& f = ComponentFields::Instance();
    AddWidgetFields<UIWidget>(f, "UIWidget");
    AddLabelFields(f);
    AddSpriteFields(f);
    AddAtlasFields(f);
    AddBehaviourFields(f);
    return true;
  }();
  (void)done;
}

}  // namespace engine
