#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/ScaleTween.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"
#include "tests/engine/gl/GlFixture.h"

using namespace engine;

namespace {

// A 32 x 32 atlas: "frame" (16 x 16, a 4-pixel dark border round a light middle) at the top-left,
// "dot" (a 16 x 16 disc) at the top-right, "stripes" (16 x 16) below the frame.
std::shared_ptr<Texture2D> atlasTexture() {
  auto t = Texture2D::Create(32, 32, "atlas");
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) t->SetPixel(x, y, Color32(0, 0, 0, 0));
  for (int y = 16; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      bool border = x < 4 || x >= 12 || y < 20 || y >= 28;
      t->SetPixel(x, y, border ? Color32(40, 50, 110, 255) : Color32(230, 230, 210, 255));
    }
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 32; ++x) {
      float dx = x - 23.5f, dy = y - 23.5f;
      if (dx * dx + dy * dy <= 49.0f) t->SetPixel(x, y, Color32(255, 255, 255, 255));
    }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) t->SetPixel(x, y, (x / 4) % 2 ? Color32(200, 60, 60, 255) : Color32(250, 200, 60, 255));
  t->SetFilterMode(FilterMode::Point);
  t->Apply();
  return t;
}

class UiDrawTest : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    root = world.CreateGameObject("ui");
    auto* cameraObject = world.CreateGameObject("camera", root->transform());
    cameraObject->transform()->SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kSize / 2.0f);  // one world unit is one pixel
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0.12f, 0.12f, 0.14f, 1});
    cameraObject->AddComponent<WidgetCamera>();
    atlas = world.CreateGameObject("atlas")->AddComponent<ImageAtlas>();
    atlas->SetTexture(atlasTexture());
    atlas->AddSprite({"frame", 0, 0, 16, 16, 4, 4, 4, 4});
    atlas->AddSprite({"dot", 16, 0, 16, 16});
    atlas->AddSprite({"stripes", 0, 16, 16, 16});
    panelObject = world.CreateGameObject("panel", root->transform());
    panel = panelObject->AddComponent<WidgetPanel>();
  }

  AtlasSprite* Sprite(const char* name, const char* sprite, glm::vec2 at, glm::ivec2 size, int depth = 0,
                   Transform* parent = nullptr) {
    auto* go = world.CreateGameObject(name, parent ? parent : panelObject->transform());
    go->transform()->SetLocalPosition({at, 0});
    auto* s = go->AddComponent<AtlasSprite>();
    s->SetAtlas(atlas);
    s->SetSpriteName(sprite);
    s->SetDimensions(size.x, size.y);
    s->SetDepth(depth);
    return s;
  }

  World world;
  GameObject* root = nullptr;
  ImageAtlas* atlas = nullptr;
  GameObject* panelObject = nullptr;
  WidgetPanel* panel = nullptr;
};

TEST_F(UiDrawTest, SlicedTiledAndFilledSprites) {
  Sprite("sliced", "frame", {-24, 30}, {72, 48}, 0)->SetType(AtlasSprite::Type::Sliced);
  Sprite("tiled", "stripes", {-24, -30}, {72, 40}, 1)->SetType(AtlasSprite::Type::Tiled);
  auto* bar = Sprite("bar", "frame", {40, 30}, {30, 48}, 2);
  bar->SetType(AtlasSprite::Type::Filled);
  bar->SetFillDirection(AtlasSprite::FillDirection::Vertical);
  bar->SetFillAmount(0.5f);
  auto* clock = Sprite("clock", "dot", {40, -30}, {40, 40}, 3);
  clock->SetType(AtlasSprite::Type::Filled);
  clock->SetFillDirection(AtlasSprite::FillDirection::Radial360);
  clock->SetFillAmount(0.7f);
  clock->SetColor({0.4f, 1.0f, 0.5f, 1.0f});
  world.Step(0.02f);
  EXPECT_TRUE(MatchesGolden("sliced_sprite"));
  // One atlas, one material: one draw call for the whole panel.
  EXPECT_EQ(panel->drawList()->calls().size(), 1u);
  // The sliced frame keeps its 4-pixel border at its bottom-left corner while it stretches.
  auto pixels = Screen();
  const int left = 64 - 24 - 36, bottom = 64 + 30 - 24;
  EXPECT_EQ(pixels[static_cast<size_t>(bottom + 2) * kSize + left + 2], Color32(40, 50, 110, 255));
  EXPECT_EQ(pixels[static_cast<size_t>(bottom + 6) * kSize + left + 6], Color32(230, 230, 210, 255));
}

TEST_F(UiDrawTest, APanelClipsToItsRegion) {
  panel->SetClipping(WidgetPanel::Clipping::Clip);
  panel->SetClipRegion({0, 0, 80, 80});
  Sprite("across", "frame", {-30, 20}, {60, 50})->SetType(AtlasSprite::Type::Sliced);
  auto* turned = Sprite("turned", "stripes", {30, -30}, {50, 50}, 1);
  turned->SetType(AtlasSprite::Type::Tiled);
  turned->transform()->SetLocalEulerAngles({0, 0, 30});
  Sprite("outside", "dot", {55, 55}, {16, 16}, 2);
  // A second panel behind it, unclipped, shows where the region ends.
  auto* back = world.CreateGameObject("back", root->transform());
  back->AddComponent<WidgetPanel>()->SetDepth(-1);
  auto* shade = Sprite("shade", "dot", {0, 0}, {120, 120}, 0, back->transform());
  shade->SetColor({0.3f, 0.3f, 0.3f, 0.5f});
  world.Step(0.02f);
  EXPECT_TRUE(MatchesGolden("clipped_panel"));
  auto pixels = Screen();
  // Nothing of the panel beyond x = 40 (pixel 104) or y = 40.
  for (int y = 0; y < kSize; ++y)
    for (int x = 105; x < kSize; ++x) {
      Color32 p = pixels[static_cast<size_t>(y) * kSize + x];
      EXPECT_LT(p.r, 120) << x << "," << y;
    }
}

TEST_F(UiDrawTest, WidgetsBatchByMaterialInDepthOrderAndOnlyChangesAreRebuilt) {
  std::vector<AtlasSprite*> sprites;
  for (int i = 0; i < 10; ++i) sprites.push_back(Sprite("s", "dot", {-50 + i * 10, 0}, {10, 10}, i));
  world.Step(0.02f);
  PanelDrawList* list = panel->drawList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->calls().size(), 1u);
  EXPECT_EQ(list->counters().widgetsFilled, 10);

  // Another material in the middle of the depth order splits the run in three.
  auto own = std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"));
  atlas->SetSpriteMaterial(own);
  auto* other = world.CreateGameObject("otherAtlas")->AddComponent<ImageAtlas>();
  other->SetTexture(atlasTexture());
  other->AddSprite({"dot", 16, 0, 16, 16});
  sprites[5]->SetAtlas(other);
  world.Step(0.02f);
  EXPECT_EQ(list->calls().size(), 3u);

  // Nothing changed: nothing refilled, no mesh rebuilt, nothing uploaded.
  world.Step(0.02f);
  auto before = list->counters();
  backend_->ResetCounters();
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsFilled, before.widgetsFilled);
  EXPECT_EQ(list->counters().meshesBuilt, before.meshesBuilt);
  EXPECT_EQ(backend_->counters().meshUploads, 0);
  EXPECT_EQ(backend_->counters().textureUploads, 0);
  EXPECT_EQ(backend_->counters().drawCalls, 3);

  // One colour change: one widget refilled, one call rebuilt and uploaded.
  sprites[8]->SetColor({1, 0, 0, 1});
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsFilled, before.widgetsFilled + 1);
  EXPECT_EQ(list->counters().meshesBuilt, before.meshesBuilt + 1);
  EXPECT_EQ(backend_->counters().meshUploads, 1);

  // A disabled widget leaves its call; the panel's alpha fades everything without refilling.
  sprites[0]->gameObject()->SetActive(false);
  panel->SetAlpha(0.5f);
  auto filled = list->counters().widgetsFilled;
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsFilled, filled);
  EXPECT_NEAR(Screen()[static_cast<size_t>(64) * kSize + 64 + 30].r, 255 * 0.5 + 0.12 * 255 * 0.5, 2);
}

TEST_F(UiDrawTest, APanelLooksAtItsWidgetsOnlyWhenSomethingUnderItOrAboveItMoved) {
  auto* s = Sprite("s", "dot", {0, 0}, {10, 10});
  auto* mover = world.CreateGameObject("elsewhere");
  world.Step(0.02f);
  auto* otherPanel = world.CreateGameObject("other", root->transform());
  otherPanel->AddComponent<WidgetPanel>();
  auto* away = Sprite("away", "dot", {0, 0}, {10, 10}, 0, otherPanel->transform());
  world.Step(0.02f);
  PanelDrawList* list = panel->drawList();
  ASSERT_NE(list, nullptr);
  const auto before = list->counters();
  // Another object moving, or a widget in another panel changing, leaves the panel as it was.
  mover->transform()->SetLocalPosition({5, 0, 0});
  away->SetColor({1, 0, 0, 1});
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsPlaced, before.widgetsPlaced);
  EXPECT_EQ(list->counters().meshesBuilt, before.meshesBuilt);
  // Its widget moving, its widget changing and its parent moving all reach it.
  s->transform()->SetLocalPosition({10, 0, 0});
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsPlaced, before.widgetsPlaced + 1);
  s->SetColor({0, 1, 0, 1});
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsFilled, before.widgetsFilled + 1);
  root->transform()->SetLocalPosition({3, 0, 0});
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsPlaced, before.widgetsPlaced + 3);
}

TEST_F(UiDrawTest, WidgetsThatSayTheyChangedAreFoundAfterTheirOrderChangesAndOnceTheListIsGone) {
  auto* a = Sprite("a", "dot", {-40, 0}, {16, 16}, 0);
  auto* b = Sprite("b", "dot", {0, 0}, {16, 16}, 1);
  auto* c = Sprite("c", "dot", {40, 0}, {16, 16}, 2);
  world.Step(0.02f);
  PanelDrawList* list = panel->drawList();
  ASSERT_NE(list, nullptr);
  // Nothing moves: an update looks at the one widget that changed, not at the others.
  auto before = list->counters();
  b->SetColor({1, 0, 0, 1});
  world.Step(0.02f);
  EXPECT_EQ(list->counters().widgetsFilled, before.widgetsFilled + 1);
  EXPECT_EQ(list->counters().widgetsPlaced, before.widgetsPlaced + 1);
  // a now draws last: the list's order changes, and a later change of c still reaches c.
  a->SetDepth(5);
  world.Step(0.02f);
  c->SetColor({0, 0, 1, 1});
  world.Step(0.02f);
  auto pixels = Screen();
  auto at = [&](int x) { return pixels[static_cast<size_t>(64) * kSize + 64 + x]; };
  EXPECT_EQ(at(-40), Color32(255, 255, 255, 255));
  EXPECT_EQ(at(0), Color32(255, 0, 0, 255));
  EXPECT_EQ(at(40), Color32(0, 0, 255, 255));
  // The panel goes with its list; its widgets stay and may still change.
  world.DestroyImmediate(panel);
  b->SetColor({0, 1, 0, 1});
  world.Step(0.02f);
}

TEST_F(UiDrawTest, ATextureWidgetShowsItsTextureTintedAndFaded) {
  auto* go = world.CreateGameObject("picture", panelObject->transform());
  auto* picture = go->AddComponent<TextureWidget>();
  picture->SetDimensions(64, 64);
  picture->SetTexture(atlasTexture());
  picture->SetUVRect({0, 0, 0.5f, 0.5f});  // the stripes' quarter
  picture->SetColor({1, 1, 1, 0.5f});
  world.Step(0.02f);
  auto pixels = Screen();
  // A yellow stripe at half strength over the background.
  Color32 p = pixels[static_cast<size_t>(40) * kSize + 34];
  EXPECT_NEAR(p.r, (250 + 0.12 * 255) / 2, 2);
  EXPECT_NEAR(p.g, (200 + 0.12 * 255) / 2, 2);
  // Another texture is another draw call.
  Sprite("frame", "frame", {0, 0}, {20, 20}, 1);
  world.Step(0.02f);
  EXPECT_EQ(panel->drawList()->calls().size(), 2u);
}

TEST_F(UiDrawTest, ATweenMovesWhatIsDrawn) {
  auto* s = Sprite("grow", "frame", {0, 0}, {40, 40});
  s->SetType(AtlasSprite::Type::Sliced);
  ScaleTween::Begin(s->gameObject(), 1.0f, glm::vec3(2.0f));
  auto widthDrawn = [&] {
    auto pixels = Screen();
    int n = 0;
    for (int x = 0; x < kSize; ++x) n += pixels[static_cast<size_t>(64) * kSize + x].r > 35;
    return n;
  };
  world.Step(0.001f);
  const int start = widthDrawn();
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 30.0f);
  EXPECT_NEAR(start, 40, 1);
  EXPECT_NEAR(widthDrawn(), 80, 1);
}

}  // namespace
