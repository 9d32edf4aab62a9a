/*
 * Builds a small UI tree from a JSON document and checks that every kind of field arrives in its
 * component: numbers, colours, enums, flags, and references to other objects. It then captures the
 * built tree, builds that capture in a second world and captures again, so that writing and
 * reading are tested against each other. Component types have to be registered first, because the
 * document names them only by text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/SceneDocument.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScaleTween.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetButton.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/WidgetTypes.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"

using namespace engine;

namespace {

// One root, Box, with three children. A reference gives an object's path from the root and the
// component wanted there, such as "Box/Button" and AtlasSprite. Enums are written as numbers, so
// changing the order of their values would change what documents mean.
const char* kDocument = R"({"type":"Prefab","objects":[{"name":"Box","components":[
    {"type":"WidgetPanel","fields":{"depth":3,"alpha":0.5}},
    {"type":"ImageAtlas","fields":{"textureName":"ui.png","sprites":[
        {"name":"bk","x":0,"y":0,"width":64,"height":32,"left":1,"right":1}]}}],
  "children":[
    {"name":"Camera","components":[{"type":"Camera","fields":{"orthographic":true,"orthographicSize":640}},
                                  {"type":"WidgetCamera","fields":{"depth":7,"eventReceiverMask":1}}]},
    {"name":"Title","components":[{"type":"TextLabel","fields":{"text":"hello","depth":2,"width":400,"height":60,
        "fontSize":30,"color":[1,0,0,1],"isArabic":true,"supportEmoji":true,"bitmapFont":"numbers","pivot":3}}]},
    {"name":"Button","components":[
        {"type":"AtlasSprite","fields":{"atlas":{"ref":"Box","component":"ImageAtlas"},"spriteName":"bk","type":1,
                                     "raycastTarget":true,"fillAmount":0.25}},
        {"type":"WidgetButton","fields":{"tweenTarget":{"ref":"Box/Button","component":"AtlasSprite"},"hover":[0,1,0,1]}},
        {"type":"ScaleTween","enabled":false,"fields":{"from":[0,0,0],"to":[1,1,1],"duration":0.2,"delay":1.5,
                                                      "method":2,"style":0,"ignoreTimeScale":false}}]}]}]})";

TEST(DocumentTest, KitComponentsAndTheirFieldsComeFromDocuments) {
  WidgetTypes::RegisterComponentTypes();
  std::string error;
  auto doc = SceneDocument::Parse(kDocument, &error);
  ASSERT_TRUE(doc) << error;
  World world;
  auto roots = doc->Build(world, {});
  // An assertion, since the first root is used by everything below.
  ASSERT_EQ(roots.size(), 1u);
  GameObject* box = roots[0];
  EXPECT_EQ(box->GetComponent<WidgetPanel>()->depth(), 3);
  EXPECT_FLOAT_EQ(box->GetComponent<WidgetPanel>()->alpha(), 0.5f);
  auto* atlas = box->GetComponent<ImageAtlas>();
  ASSERT_NE(atlas->GetSprite("bk"), nullptr);
  // The width of 64 plus 1 on the left and 1 on the right.
  EXPECT_EQ(atlas->GetSprite("bk")->originWidth(), 66);

  auto* camera = box->transform()->Find("Camera")->gameObject();
  EXPECT_EQ(camera->GetComponent<WidgetCamera>()->depth(), 7);
  // The document gives this Camera no depth; the 7 comes from the WidgetCamera beside it.
  EXPECT_EQ(camera->GetComponent<Camera>()->depth(), 7);
  EXPECT_EQ(camera->GetComponent<WidgetCamera>()->eventReceiverMask, 1);

  auto* label = box->transform()->Find("Title")->gameObject()->GetComponent<TextLabel>();
  EXPECT_EQ(label->text(), "hello");
  EXPECT_EQ(label->depth(), 2);
  EXPECT_EQ(label->width(), 400);
  EXPECT_EQ(label->fontSize(), 30);
  EXPECT_EQ(label->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_TRUE(label->isArabic());
  EXPECT_TRUE(label->supportEmoji());
  // The document holds only the font's name, and the label answers with a font object of that
  // name.
  EXPECT_EQ(label->bitmapFont()->name(), "numbers");
  // Written as 3 in the document.
  EXPECT_EQ(label->pivot(), Widget::Pivot::Left);

  auto* button = box->transform()->Find("Button")->gameObject();
  auto* sprite = button->GetComponent<AtlasSprite>();
  // Compares pointers: the reference must lead to the atlas built on Box, not to a copy.
  EXPECT_EQ(sprite->atlas(), atlas);
  EXPECT_TRUE(sprite->isValid());
  EXPECT_EQ(sprite->type(), AtlasSprite::Type::Sliced);
  EXPECT_TRUE(sprite->raycastTarget());
  EXPECT_FLOAT_EQ(sprite->fillAmount(), 0.25f);
  // The button's reference names the object it sits on, by the full path from the root.
  EXPECT_EQ(button->GetComponent<WidgetButton>()->tweenTarget(), sprite);
  EXPECT_EQ(button->GetComponent<WidgetButton>()->hover, glm::vec4(0, 1, 0, 1));
  auto* tween = button->GetComponent<ScaleTween>();
  // The enabled flag stands beside the fields in the document, not among them, as it belongs to
  // the component itself.
  EXPECT_FALSE(tween->enabled());
  EXPECT_FLOAT_EQ(tween->delay, 1.5f);
  // Written as 2 in the document.
  EXPECT_EQ(tween->method, TweenBase::Method::EaseOut);
  EXPECT_FALSE(tween->ignoreTimeScale);

  // Written back and read again, the document stays the same.
  auto first = SceneDocument::Capture({box});
  // A world of its own keeps the second tree apart from the first, so its references can resolve
  // only to its own objects.
  World other;
  auto again = first.Build(other, {});
  ASSERT_EQ(again.size(), 1u);
  // Compared with the first capture and not with kDocument, so a capture may write fields that the
  // source text leaves out.
  EXPECT_EQ(SceneDocument::Capture({again[0]}).json(), first.json());
}

}  // namespace
