/*
 * Checks the UI widgets without drawing anything: objects are built in a local World, changed
 * through their setters, and then asked for their order, rectangles, alpha, sprites or text.
 * Panels collect the widgets below them, atlas sprites look their image up by name in an
 * ImageAtlas, and labels pass their text through a processor shared by all labels. That processor,
 * the awake hook and the Arabic flag are static, so the label test puts each back once it is done
 * with it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetTypes.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/ui/WidgetGeometry.h"

using namespace engine;

namespace {

TEST(WidgetTest, PanelsOrderWidgetsByDepthAndMultiplyAlpha) {
  World world;
  auto* root = world.CreateGameObject("root");
  auto* panel = root->AddComponent<WidgetPanel>();
  panel->SetAlpha(0.5f);
  auto* a = world.CreateGameObject("a", root->transform())->AddComponent<AtlasSprite>();
  auto* b = world.CreateGameObject("b", root->transform())->AddComponent<TextLabel>();
  auto* c = world.CreateGameObject("c", root->transform())->AddComponent<AtlasSprite>();
  a->SetDepth(5);
  b->SetDepth(1);
  c->SetDepth(5);
  // The order goes by rising depth, and a and c, both at 5, keep the order they were created in.
  EXPECT_EQ(panel->widgets(), (std::vector<Widget*>{b, a, c}));
  EXPECT_FLOAT_EQ(a->finalAlpha(), 0.5f);
  // An inactive object's widget leaves the list without being destroyed.
  c->gameObject()->SetActive(false);
  EXPECT_EQ(panel->widgets(), (std::vector<Widget*>{b, a}));

  // A nested panel takes its own widgets; panel depth decides before widget depth.
  auto* inner = world.CreateGameObject("inner", root->transform());
  auto* innerPanel = inner->AddComponent<WidgetPanel>();
  innerPanel->SetDepth(1);
  auto* d = world.CreateGameObject("d", inner->transform())->AddComponent<AtlasSprite>();
  d->SetDepth(-10);
  EXPECT_EQ(panel->widgets().size(), 2u);
  EXPECT_EQ(d->panel(), innerPanel);
  // d has depth -10 against 5 for a, but its panel has depth 1 against the outer panel's 0, so d
  // still sorts later.
  EXPECT_GT(Widget::CompareDepth(d, a), 0);
  // The outer panel's 0.5 reaches d through the nested panel, which was given no alpha of its own.
  EXPECT_FLOAT_EQ(d->finalAlpha(), 0.5f);
  EXPECT_EQ(WidgetPanel::SortedPanels(world), (std::vector<WidgetPanel*>{panel, innerPanel}));
}

TEST(WidgetTest, RectFollowsPivotAndScale) {
  World world;
  auto* go = world.CreateGameObject("w");
  auto* w = go->AddComponent<Widget>();
  w->SetDimensions(200, 100);
  // The rectangle is left, bottom, right, top around the pivot, which starts at the centre: 200 by
  // 100 gives -100, -50, 100, 50.
  EXPECT_EQ(w->localRect(), glm::vec4(-100, -50, 100, 50));
  w->SetPivot(Widget::Pivot::BottomLeft);
  EXPECT_EQ(w->localRect(), glm::vec4(0, 0, 200, 100));
  go->transform()->SetLocalPosition({10, 0, 0});
  go->transform()->SetLocalScale({0.5f, 0.5f, 1});
  // At half scale and moved by 10, the widget covers x from 10 to 110 and y from 0 to 50, so 109,
  // 49 is inside and x 111 is not.
  EXPECT_TRUE(w->ContainsWorldPoint({109, 49, 0}));
  EXPECT_FALSE(w->ContainsWorldPoint({111, 10, 0}));
  // Sizes have a floor: a width of 0 becomes 2.
  w->SetWidth(0);
  EXPECT_EQ(w->width(), 2);
}

TEST(WidgetTest, AtlasSpritesParseAndSpriteFindsThem) {
  auto json = nlohmann::json::parse(R"([
    {"name":"back_bk","x":0,"y":0,"width":128,"height":64,"paddingLeft":2,"paddingRight":4},
    {"name":"btn","x":128,"y":0,"width":32,"height":32,"left":1,"bottom":3}])");
  std::string error;
  auto sprites = ImageAtlas::ParseSprites(json, &error);
  ASSERT_TRUE(sprites) << error;
  // The short keys "left" and "bottom" fill the same padding fields as "paddingLeft" and
  // "paddingBottom" do.
  EXPECT_EQ((*sprites)[1].paddingLeft, 1);
  EXPECT_EQ((*sprites)[1].paddingBottom, 3);
  EXPECT_EQ(ImageAtlas::ParseSprites(ImageAtlas::SpritesToJson(*sprites)), sprites);

  World world;
  auto* atlas = world.CreateGameObject("atlas")->AddComponent<ImageAtlas>();
  atlas->SetSpriteList(*sprites);
  auto* sprite = world.CreateGameObject("s")->AddComponent<AtlasSprite>();
  sprite->SetAtlas(atlas);
  sprite->SetSpriteName("back_bk");
  ASSERT_TRUE(sprite->isValid());
  sprite->MakePixelPerfect();
  // The padding counts towards the full size: 128 + 2 + 4 = 134, while the height has none and
  // stays 64.
  EXPECT_EQ(sprite->width(), 134);
  EXPECT_EQ(sprite->height(), 64);
  sprite->SetSpriteName("Back_bk");  // names keep their case
  EXPECT_FALSE(sprite->isValid());
  sprite->SetSpriteName("back_bk");
  // Another atlas given, then the first again: the sprite draws from the one it holds now.
  auto* other = world.CreateGameObject("other")->AddComponent<ImageAtlas>();
  sprite->SetAtlas(other);
  EXPECT_FALSE(sprite->isValid());
  sprite->SetAtlas(atlas);
  ASSERT_TRUE(sprite->isValid());
  // The atlas gone (its sprite found just before): the sprite finds nothing and fills a plain
  // rectangle, also once another atlas took the freed place.
  world.DestroyImmediate(atlas->gameObject());
  EXPECT_EQ(sprite->atlas(), nullptr);
  EXPECT_FALSE(sprite->isValid());
  auto* after = world.CreateGameObject("after")->AddComponent<ImageAtlas>();
  after->SetSpriteList(*sprites);
  EXPECT_FALSE(sprite->isValid());
  WidgetGeometry plain;
  sprite->FillGeometry(plain);
  EXPECT_EQ(plain.texture, nullptr);
  EXPECT_EQ(plain.material, nullptr);
  ASSERT_EQ(plain.vertexCount(), 4u);
  EXPECT_EQ(plain.positions[0].x, sprite->localRect().x);  // not shrunk by the sprite's padding

  // In turn: an object instead of an array, an entry without a name, a negative position, a width
  // given as text, and an entry that is no object. One bad entry fails the whole parse.
  for (const char* bad : {R"({"name":"a"})", R"([{"x":0,"y":0,"width":1,"height":1}])",
                          R"([{"name":"a","x":-1,"y":0,"width":1,"height":1}])",
                          R"([{"name":"a","x":0,"y":0,"width":"1","height":1}])", R"([3])"}) {
    EXPECT_FALSE(ImageAtlas::ParseSprites(nlohmann::json::parse(bad), &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(WidgetTest, LabelFlagsHookAndProcessor) {
  World world;
  int hooked = 0;
  // The hook runs inside AddComponent, before the caller has the label, and can hand it a font. It
  // is cleared right after because it holds references to this test's locals.
  TextLabel::SetAwakeHook([&](TextLabel& label, const std::shared_ptr<AtlasFont>& font) {
    ++hooked;
    EXPECT_EQ(font, nullptr);
    label.SetBitmapFont(std::make_shared<AtlasFont>("given"));
  });
  auto* label = world.CreateGameObject("l")->AddComponent<TextLabel>();
  TextLabel::SetAwakeHook(nullptr);
  EXPECT_EQ(hooked, 1);
  ASSERT_TRUE(label->bitmapFont());
  EXPECT_EQ(label->bitmapFont()->name(), "given");

  label->SetText("abc");
  EXPECT_EQ(label->processedText(), "abc");
  // The processor is applied to text that was set earlier, and the result follows the label's
  // direction without another SetText.
  TextLabel::SetTextProcessor([](const TextLabel& l, const std::string& t) { return l.rightToLeft() ? "<" + t : t; });
  EXPECT_EQ(label->processedText(), "abc");
  label->SetIsArabic(true);
  EXPECT_EQ(label->processedText(), "<abc");
  label->SetIsArabic(false);
  // The static flag turns labels right to left even when their own flag is off.
  TextLabel::Arabic = true;
  EXPECT_EQ(label->processedText(), "<abc");
  TextLabel::Arabic = false;
  TextLabel::SetTextProcessor(nullptr);
  // A changed setting has to raise the version, which is how a change can be noticed from outside.
  unsigned v = label->version();
  label->SetSupportEmoji(true);
  EXPECT_TRUE(label->supportEmoji());
  EXPECT_GT(label->version(), v);
}

TEST(WidgetTest, TypesAreRegisteredByName) {
  // Registration comes first, since AddComponent by name can only build types that the registry
  // knows.
  WidgetTypes::RegisterComponentTypes();
  World world;
  auto* go = world.CreateGameObject("x");
  for (const char* name : {"TextLabel", "AtlasSprite", "ImageAtlas", "WidgetPanel", "WidgetButton", "WidgetEvents",
                           "ScaleTween", "WidgetCamera"}) {
    Component* c = go->AddComponent(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->TypeName(), name);
  }
  // Only derived types were added, so finding these two shows that lookup by name also matches
  // base types.
  EXPECT_NE(go->GetComponent("Widget"), nullptr);
  EXPECT_NE(go->GetComponent("TweenBase"), nullptr);
}

}  // namespace
