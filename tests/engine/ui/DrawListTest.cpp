#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextureWidget.h"
#include "engine/ui/WidgetPanel.h"

using namespace engine;

namespace {

std::shared_ptr<TrueTypeFont> SampleFont() {
  static std::shared_ptr<TrueTypeFont> font = [] {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_shared<TrueTypeFont>("Arial.ttf", std::move(bytes));
  }();
  return font;
}

// A panel of sprites and labels, one of them a level below the panel (so that it is placed from
// its matrix rather than from its own position).
struct Scene {
  World world;
  WidgetPanel* panel = nullptr;
  std::vector<AtlasSprite*> sprites;
  std::vector<TextLabel*> labels;

  Scene() {
    auto* atlas = world.CreateGameObject("atlas")->AddComponent<ImageAtlas>();
    atlas->SetTexture(Texture2D::Create(64, 64));
    atlas->AddSprite({"box", 0, 0, 32, 32, 8, 8, 8, 8});
    atlas->AddSprite({"icon", 32, 0, 32, 32});
    auto* panelObject = world.CreateGameObject("panel");
    panel = panelObject->AddComponent<WidgetPanel>();
    auto* group = world.CreateGameObject("group", panelObject->transform());
    group->transform()->SetLocalPosition({5, -3, 0});
    for (int i = 0; i < 4; ++i) {
      auto* go = world.CreateGameObject("s", i == 3 ? group->transform() : panelObject->transform());
      go->transform()->SetLocalPosition({i * 30.0f - 40, 10, 0});
      auto* s = go->AddComponent<AtlasSprite>();
      s->SetAtlas(atlas);
      s->SetSpriteName(i % 2 ? "icon" : "box");
      s->SetType(i == 2 ? AtlasSprite::Type::Sliced : AtlasSprite::Type::Simple);
      s->SetDimensions(24, 20);
      s->SetDepth(i);
      sprites.push_back(s);
    }
    for (int i = 0; i < 3; ++i) {
      auto* go = world.CreateGameObject("l", i == 2 ? group->transform() : panelObject->transform());
      go->transform()->SetLocalPosition({i * 40.0f - 40, -20, 0});
      auto* l = go->AddComponent<TextLabel>();
      l->SetTrueTypeFont(SampleFont());
      l->SetFontSize(14);
      l->SetDimensions(60, 18);
      l->SetDepth(10 + i);
      l->SetText(i == 1 ? "A[ff0000]b[-]c" : "Label " + std::to_string(i));
      labels.push_back(l);
    }
  }
};

struct Step {
  const char* what;
  std::function<void(Scene&)> change;
  bool fillsAll = false;  // every widget said it changed
};

const Step kSteps[] = {
    {"a sprite recoloured", [](Scene& s) { s.sprites[1]->SetColor({1, 0, 0, 0.5f}); }},
    {"labels recoloured", [](Scene& s) { for (auto* l : s.labels) l->SetColor({0.2f, 1, 0.4f, 0.8f}); }},
    {"a sprite moved", [](Scene& s) { s.sprites[0]->transform()->SetLocalPosition({-37, 12, 0}); }},
    {"a nested sprite moved", [](Scene& s) { s.sprites[3]->transform()->SetLocalPosition({50, 11, 0}); }},
    {"a label moved and recoloured", [](Scene& s) {
       s.labels[0]->transform()->SetLocalPosition({-45, -22, 0});
       s.labels[0]->SetColor({1, 1, 0, 1});
     }},
    {"a sprite turned", [](Scene& s) { s.sprites[1]->transform()->SetLocalEulerAngles({0, 0, 20}); }},
    {"a sprite resized", [](Scene& s) { s.sprites[2]->SetDimensions(40, 30); }},
    {"a label given new text", [](Scene& s) { s.labels[1]->SetText("Longer text"); }},
    {"every widget marked changed", [](Scene& s) {
       for (auto* w : s.sprites) w->MarkAsChanged();
       for (auto* l : s.labels) l->MarkAsChanged();
     }, true},
    {"a label's pivot changed", [](Scene& s) { s.labels[0]->SetPivot(Widget::Pivot::Left); }},
    {"a label resized", [](Scene& s) { s.labels[2]->SetDimensions(40, 30); }},
    {"a label's font size changed", [](Scene& s) { s.labels[1]->SetFontSize(11); }},
    {"a label realigned", [](Scene& s) { s.labels[2]->SetAlignment(TextLabel::Alignment::Right); }},
    // Widgets filled straight into their ranges keep only their positions: what follows reads the
    // rest back from the ranges, or fills them the general way.
    {"a label recoloured after a fill in place", [](Scene& s) { s.labels[0]->SetColor({0.5f, 0.5f, 1, 1}); }},
    {"a label moved after a fill in place", [](Scene& s) { s.labels[1]->transform()->SetLocalPosition({2, -24, 0}); }},
    {"a label marked changed and moved at once", [](Scene& s) {
       s.labels[0]->MarkAsChanged();
       s.labels[0]->transform()->SetLocalPosition({-44, -21, 0});
     }},
    {"a label given a longer text after a fill in place", [](Scene& s) { s.labels[0]->SetText("Label zero"); }},
    {"a label given other glyphs, as many", [](Scene& s) { s.labels[0]->SetText("Label nine"); }},
    {"that label moved", [](Scene& s) { s.labels[0]->transform()->SetLocalPosition({-43, -20, 0}); }},
    {"a label's glyphs given colours of their own", [](Scene& s) { s.labels[1]->SetText("Lo[00ff00]nger[-] text"); }},
    // Slanted glyphs are not rectangles: the layout holds their corners one by one.
    {"a label given slanted text", [](Scene& s) { s.labels[1]->SetText("[i]Slanted[/i] text"); }},
    {"every widget marked changed with slanted text", [](Scene& s) {
       for (auto* w : s.sprites) w->MarkAsChanged();
       for (auto* l : s.labels) l->MarkAsChanged();
     }, true},
    {"the slanted label moved", [](Scene& s) { s.labels[1]->transform()->SetLocalPosition({3, -25, 0}); }},
    {"a sprite recoloured and marked changed", [](Scene& s) {
       s.sprites[1]->SetColor({0.3f, 0.6f, 0.9f, 1});
       s.sprites[1]->MarkAsChanged();
     }},
    {"a sprite sliced after a fill in place", [](Scene& s) { s.sprites[0]->SetType(AtlasSprite::Type::Sliced); }},
    // A widget filled again while nothing moved lies where its kept placement says, so long as
    // that placement is still the one by its position alone: after a turn it is not.
    {"a turned sprite marked changed alone", [](Scene& s) { s.sprites[1]->MarkAsChanged(); }},
    {"that sprite straightened", [](Scene& s) { s.sprites[1]->transform()->SetLocalEulerAngles({0, 0, 0}); }},
    {"that sprite marked changed alone", [](Scene& s) { s.sprites[1]->MarkAsChanged(); }},
    {"that sprite marked changed and turned at once", [](Scene& s) {
       s.sprites[1]->MarkAsChanged();
       s.sprites[1]->transform()->SetLocalEulerAngles({0, 0, 25});
     }},
    {"that sprite marked changed again", [](Scene& s) { s.sprites[1]->MarkAsChanged(); }},
    {"that sprite straightened and marked changed", [](Scene& s) {
       s.sprites[1]->transform()->SetLocalEulerAngles({0, 0, 0});
       s.sprites[1]->MarkAsChanged();
     }},
    {"that sprite turned alone", [](Scene& s) { s.sprites[1]->transform()->SetLocalEulerAngles({0, 0, -15}); }},
    {"that sprite marked changed once more", [](Scene& s) { s.sprites[1]->MarkAsChanged(); }},
    {"the panel faded", [](Scene& s) { s.panel->SetAlpha(0.5f); }},
    {"a sprite recoloured while faded", [](Scene& s) { s.sprites[2]->SetColor({0, 0, 1, 1}); }},
    {"every widget marked changed while faded", [](Scene& s) {
       for (auto* w : s.sprites) w->MarkAsChanged();
       for (auto* l : s.labels) l->MarkAsChanged();
     }, true},
    {"the panel unfaded", [](Scene& s) { s.panel->SetAlpha(1.0f); }},
    {"every widget marked changed, unfaded", [](Scene& s) {
       for (auto* w : s.sprites) w->MarkAsChanged();
       for (auto* l : s.labels) l->MarkAsChanged();
     }, true},
    {"a sprite recoloured as the panel fades", [](Scene& s) {
       s.sprites[1]->SetColor({0, 1, 1, 1});
       s.panel->SetAlpha(0.75f);
     }},
    {"the panel unfaded and every widget marked changed", [](Scene& s) {
       s.panel->SetAlpha(1.0f);
       for (auto* w : s.sprites) w->MarkAsChanged();
       for (auto* l : s.labels) l->MarkAsChanged();
     }, true},
    {"the panel clipped", [](Scene& s) {
       s.panel->SetClipping(WidgetPanel::Clipping::Clip);
       s.panel->SetClipRegion({0, 0, 90, 60});
     }},
    {"a label recoloured while clipped", [](Scene& s) { s.labels[2]->SetColor({1, 0, 1, 1}); }},
    {"a sprite moved while clipped", [](Scene& s) { s.sprites[0]->transform()->SetLocalPosition({-20, 0, 0}); }},
    {"the panel unclipped and moved", [](Scene& s) {
       s.panel->SetClipping(WidgetPanel::Clipping::None);
       s.panel->transform()->SetLocalPosition({3, 4, 0});
     }},
    {"the panel moved and turned", [](Scene& s) {
       s.panel->transform()->SetLocalPosition({-2, 6, 0});
       s.panel->transform()->SetLocalEulerAngles({0, 0, 10});
     }},
    {"a nested sprite moved with the panel turned", [](Scene& s) {
       s.sprites[3]->transform()->SetLocalPosition({48, 9, 0});
     }},
    {"a sprite drawn above the labels", [](Scene& s) { s.sprites[0]->SetDepth(20); }},
    {"a label hidden", [](Scene& s) { s.labels[0]->gameObject()->SetActive(false); }},
    {"every widget marked changed with the panel turned", [](Scene& s) {
       for (auto* w : s.sprites) w->MarkAsChanged();
       for (auto* l : s.labels) l->MarkAsChanged();
     }, true},
    {"the panel clipped again", [](Scene& s) { s.panel->SetClipping(WidgetPanel::Clipping::Clip); }},
    {"the panel unclipped and a label recoloured", [](Scene& s) {
       s.panel->SetClipping(WidgetPanel::Clipping::None);
       s.labels[1]->SetColor({1, 1, 1, 0.6f});
     }},
};

void ExpectSameCalls(const PanelDrawList& got, const PanelDrawList& want, const std::string& after) {
  ASSERT_EQ(got.calls().size(), want.calls().size()) << after;
  for (size_t k = 0; k < want.calls().size(); ++k) {
    const Mesh& a = *got.calls()[k].mesh;
    const Mesh& b = *want.calls()[k].mesh;
    EXPECT_EQ(a.vertices(), b.vertices()) << after << ", call " << k;
    EXPECT_EQ(a.uv(), b.uv()) << after << ", call " << k;
    EXPECT_EQ(a.colors32(), b.colors32()) << after << ", call " << k;
    EXPECT_EQ(a.triangles(), b.triangles()) << after << ", call " << k;
  }
}

}  // namespace

// Each change is written over the kept meshes; after each, they hold exactly what a panel that
// built everything at once from the same state holds. (The fresh scenes are all made first: making
// an atlas has every panel fill its widgets again, which would hide what a change alone does.)
TEST(DrawListTest, ChangesWrittenInPlaceGiveWhatAFreshBuildGives) {
  Scene kept;
  std::vector<std::unique_ptr<Scene>> fresh;
  for (size_t n = 0; n < std::size(kSteps); ++n) fresh.push_back(std::make_unique<Scene>());
  PanelDrawList& list = kept.panel->UpdateDrawList();
  for (size_t n = 0; n < std::size(kSteps); ++n) {
    const long long filled = list.counters().widgetsFilled;
    kSteps[n].change(kept);
    kept.panel->UpdateDrawList();
    if (!kSteps[n].fillsAll) {
      EXPECT_LT(list.counters().widgetsFilled - filled, 7) << "after " << kSteps[n].what << ": not all filled again";
    }
    for (size_t i = 0; i <= n; ++i) kSteps[i].change(*fresh[n]);
    fresh[n]->panel->UpdateDrawList();
    ExpectSameCalls(list, *fresh[n]->panel->drawList(), std::string("after ") + kSteps[n].what);
  }
}

// A texture widget, filled straight into its range, then moved, faded and filled again: after
// each change, what a panel built at once from the same state holds.
TEST(DrawListTest, ATextureWidgetFilledInPlaceGivesWhatAFreshBuildGives) {
  static const std::shared_ptr<Texture2D> texture = Texture2D::Create(16, 16);
  struct Picture {
    World world;
    WidgetPanel* panel = nullptr;
    TextureWidget* widget = nullptr;
    Picture() {
      auto* panelObject = world.CreateGameObject("panel");
      panel = panelObject->AddComponent<WidgetPanel>();
      auto* go = world.CreateGameObject("picture", panelObject->transform());
      go->transform()->SetLocalPosition({7, -5, 0});
      widget = go->AddComponent<TextureWidget>();
      widget->SetTexture(texture);
      widget->SetDimensions(30, 20);
    }
  };
  const std::pair<const char*, std::function<void(Picture&)>> steps[] = {
      {"its part of the texture changed", [](Picture& p) { p.widget->SetUVRect({0.25f, 0, 0.75f, 0.5f}); }},
      {"moved", [](Picture& p) { p.widget->transform()->SetLocalPosition({9, -4, 0}); }},
      {"recoloured and marked changed", [](Picture& p) {
         p.widget->SetColor({1, 0.5f, 0.5f, 1});
         p.widget->MarkAsChanged();
       }},
      {"the panel faded", [](Picture& p) { p.panel->SetAlpha(0.5f); }},
      {"the panel unfaded and the widget resized", [](Picture& p) {
         p.panel->SetAlpha(1.0f);
         p.widget->SetDimensions(31, 20);
       }},
      {"moved again", [](Picture& p) { p.widget->transform()->SetLocalPosition({-3, 2, 0}); }},
  };
  Picture kept;
  std::vector<std::unique_ptr<Picture>> fresh;
  for (size_t n = 0; n < std::size(steps); ++n) fresh.push_back(std::make_unique<Picture>());
  kept.panel->UpdateDrawList();
  for (size_t n = 0; n < std::size(steps); ++n) {
    steps[n].second(kept);
    kept.panel->UpdateDrawList();
    for (size_t i = 0; i <= n; ++i) steps[i].second(*fresh[n]);
    fresh[n]->panel->UpdateDrawList();
    ExpectSameCalls(*kept.panel->drawList(), *fresh[n]->panel->drawList(), std::string("after ") + steps[n].first);
  }
}

// A change of colour alone rewrites only the colours of the meshes, a move only their positions:
// the other arrays keep their versions, so a backend sends nothing of them.
TEST(DrawListTest, AColourChangeWritesColoursAndAMovePositionsOnly) {
  Scene scene;
  PanelDrawList& list = scene.panel->UpdateDrawList();
  ASSERT_EQ(list.calls().size(), 2u);  // the atlas's sprites, then the labels' glyphs
  auto versions = [&](size_t call) {
    const Mesh& m = *list.calls()[call].mesh;
    return std::vector<uint64_t>{m.partVersion(0), m.partVersion(1), m.partVersion(3)};  // positions, uv, colours
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    size_t call;
    std::vector<bool> rewritten;  // positions, uv, colours
  };
  const Case cases[] = {
      {"sprite colour", [&] { scene.sprites[0]->SetColor({0, 1, 0, 1}); }, 0, {false, false, true}},
      {"label colour", [&] { scene.labels[1]->SetColor({0, 1, 0, 1}); }, 1, {false, false, true}},
      {"sprite move", [&] { scene.sprites[1]->transform()->SetLocalPosition({1, 2, 0}); }, 0, {true, false, false}},
      {"label move", [&] { scene.labels[0]->transform()->SetLocalPosition({1, 2, 0}); }, 1, {true, false, false}},
      {"sprite size", [&] { scene.sprites[0]->SetDimensions(30, 30); }, 0, {true, true, true}},
      {"label marked changed", [&] { scene.labels[0]->MarkAsChanged(); }, 1, {true, true, true}},
      {"label colour after a fill in place", [&] { scene.labels[0]->SetColor({1, 0, 0, 1}); }, 1, {false, false, true}},
      {"label move after a fill in place", [&] { scene.labels[0]->transform()->SetLocalPosition({3, 2, 0}); }, 1,
       {true, false, false}},
  };
  for (const Case& c : cases) {
    const auto before = versions(c.call), other = versions(1 - c.call);
    c.change();
    scene.panel->UpdateDrawList();
    const auto after = versions(c.call);
    for (int part = 0; part < 3; ++part)
      EXPECT_EQ(after[part] != before[part], c.rewritten[part]) << c.what << " " << part;
    EXPECT_EQ(versions(1 - c.call), other) << c.what << ": the other call is untouched";
  }
}

namespace {

// Sprites that lie right below their panel, so that a refill writes them in place, from an atlas
// with a trimmed sprite and from a second atlas (made here, so that the steps make none).
struct SpriteScene {
  World world;
  WidgetPanel* panel = nullptr;
  ImageAtlas* atlas = nullptr;
  ImageAtlas* other = nullptr;
  std::vector<AtlasSprite*> sprites;

  SpriteScene() {
    atlas = world.CreateGameObject("atlas")->AddComponent<ImageAtlas>();
    atlas->SetTexture(Texture2D::Create(64, 64, "first"));
    atlas->SetSpriteList({{"icon", 32, 0, 32, 32}, {"trimmed", 0, 32, 20, 16, 0, 0, 0, 0, 3, 1, 2, 4}});
    other = world.CreateGameObject("other")->AddComponent<ImageAtlas>();
    other->SetTexture(Texture2D::Create(128, 32, "second"));
    other->SetSpriteList({{"icon", 64, 8, 16, 16}, {"trimmed", 8, 0, 30, 20, 0, 0, 0, 0, 1, 5, 1, 2}});
    panel = world.CreateGameObject("panel")->AddComponent<WidgetPanel>();
    for (int i = 0; i < 3; ++i) {
      auto* go = world.CreateGameObject("s", panel->transform());
      go->transform()->SetLocalPosition({i * 40.0f - 40, 5, 0});
      auto* s = go->AddComponent<AtlasSprite>();
      s->SetAtlas(atlas);
      s->SetSpriteName("icon");
      s->SetDimensions(24, 20);
      s->SetDepth(i);
      sprites.push_back(s);
    }
  }
  void MarkAllChanged() {
    for (auto* s : sprites) s->MarkAsChanged();
  }
};

// Everything a panel draws, the material and texture of each call by name.
struct Drawn {
  std::vector<std::vector<glm::vec3>> positions;
  std::vector<std::vector<glm::vec2>> uvs;
  std::vector<std::vector<glm::u8vec4>> colours;
  std::vector<std::string> styles;
  bool operator==(const Drawn&) const = default;
};

Drawn DrawnBy(const PanelDrawList& list) {
  Drawn d;
  for (const PanelDrawCall& call : list.calls()) {
    d.positions.push_back(call.mesh->vertices());
    d.uvs.push_back(call.mesh->uv());
    d.colours.push_back(call.mesh->colors32());
    const auto texture = call.material->mainTexture();
    d.styles.push_back(call.material->name() + " / " + (texture ? texture->name() : "none"));
  }
  return d;
}

}  // namespace

// A sprite refilled in place keeps what it derived from its inputs only while none of them
// changed: after a change of each, marked or not by the change itself, the panel draws exactly
// what a panel built at once from the same state draws, and each change shows.
TEST(DrawListTest, ASpriteFilledInPlaceFollowsEachOfItsInputs) {
  using Type = AtlasSprite::Type;
  struct SpriteStep {
    const char* what;
    std::function<void(SpriteScene&)> change;
    bool shows = true;  // changes what is drawn
  };
  const SpriteStep steps[] = {
      {"resized", [](SpriteScene& s) { s.sprites[1]->SetDimensions(30, 18); }},
      {"its pivot changed", [](SpriteScene& s) { s.sprites[1]->SetPivot(Widget::Pivot::BottomLeft); }},
      {"given a trimmed sprite", [](SpriteScene& s) { s.sprites[1]->SetSpriteName("trimmed"); }},
      {"resized while trimmed", [](SpriteScene& s) { s.sprites[1]->SetDimensions(40, 24); }},
      // Filled the general way while faded; what that fill derived is what the next fill in place
      // keeps.
      {"the panel faded, every sprite marked changed", [](SpriteScene& s) {
         s.panel->SetAlpha(0.5f);
         s.MarkAllChanged();
       }},
      {"the panel unfaded, every sprite marked changed", [](SpriteScene& s) {
         s.panel->SetAlpha(1.0f);
         s.MarkAllChanged();
       }},
      {"given another atlas", [](SpriteScene& s) { s.sprites[1]->SetAtlas(s.other); }},
      {"recoloured and marked changed", [](SpriteScene& s) {
         s.sprites[1]->SetColor({1, 0.5f, 0.25f, 1});
         s.sprites[1]->MarkAsChanged();
       }},
      {"its atlas's texture resized, every sprite marked changed", [](SpriteScene& s) {
         s.other->texture()->Reinitialize(256, 64);
         s.MarkAllChanged();
       }},
      {"its fill amount halved, drawn simple", [](SpriteScene& s) { s.sprites[1]->SetFillAmount(0.5f); }, false},
      {"filled", [](SpriteScene& s) { s.sprites[1]->SetType(Type::Filled); }},
      {"filled upwards", [](SpriteScene& s) {
         s.sprites[1]->SetFillDirection(AtlasSprite::FillDirection::Vertical);
       }},
      {"filled from the other end", [](SpriteScene& s) { s.sprites[1]->SetInvert(true); }},
      {"simple again", [](SpriteScene& s) { s.sprites[1]->SetType(Type::Simple); }},
      {"its atlas's sprite replaced", [](SpriteScene& s) {
         s.other->AddSprite({"trimmed", 40, 4, 24, 24, 0, 0, 0, 0, 2, 2, 0, 6});
       }},
      {"its atlas's texture replaced", [](SpriteScene& s) { s.other->SetTexture(Texture2D::Create(64, 128, "third")); }},
      {"its atlas's material set", [](SpriteScene& s) {
         s.other->SetSpriteMaterial(std::make_shared<Material>(nullptr, "own sprites"));
       }},
      {"its atlas destroyed, every sprite marked changed", [](SpriteScene& s) {
         s.world.DestroyImmediate(s.other->gameObject());
         s.MarkAllChanged();
       }},
      {"given the first atlas back", [](SpriteScene& s) { s.sprites[1]->SetAtlas(s.atlas); }},
  };
  // Every fresh scene is made and built first: making one changes atlases, which has every panel
  // fill its widgets again and would hide what a step alone does.
  SpriteScene kept, before;
  std::vector<std::unique_ptr<SpriteScene>> fresh;
  for (size_t n = 0; n < std::size(steps); ++n) {
    fresh.push_back(std::make_unique<SpriteScene>());
    for (size_t i = 0; i <= n; ++i) steps[i].change(*fresh[n]);
    fresh[n]->panel->UpdateDrawList();
  }
  Drawn last = DrawnBy(before.panel->UpdateDrawList());
  PanelDrawList& list = kept.panel->UpdateDrawList();
  // Filled in place once before the steps, so that each sprite has derived what it keeps.
  kept.MarkAllChanged();
  kept.panel->UpdateDrawList();
  ASSERT_EQ(DrawnBy(list), last);
  for (size_t n = 0; n < std::size(steps); ++n) {
    const std::string after = std::string("after ") + steps[n].what;
    steps[n].change(kept);
    kept.panel->UpdateDrawList();
    const Drawn want = DrawnBy(*fresh[n]->panel->drawList());
    EXPECT_EQ(want != last, steps[n].shows) << after << ": the step changes what is drawn, or not, as it should";
    ExpectSameCalls(list, *fresh[n]->panel->drawList(), after);
    EXPECT_EQ(DrawnBy(list).styles, want.styles) << after;
    last = want;
  }
}

// Sequences of changes drawn from a fixed generator (the same every run), a few at once, each
// followed by an update: after each, the kept meshes hold what a fresh build of the same state
// holds. The table above walks chosen paths; these mix them (a widget marked changed while
// turned, scaled or moved, fades and cuts in between), as a frame of a game does.
TEST(DrawListTest, MixedChangeSequencesGiveWhatAFreshBuildGives) {
  using Change = std::function<void(Scene&)>;
  auto change = [](unsigned kind, int who, float v) -> Change {
    switch (kind) {
      case 0: return [who](Scene& s) { s.sprites[who % 4]->MarkAsChanged(); };
      case 1: return [who](Scene& s) { s.labels[who % 3]->MarkAsChanged(); };
      case 2: return [who, v](Scene& s) { s.sprites[who % 4]->transform()->SetLocalPosition({v, v * 0.5f, 0}); };
      case 3: return [who, v](Scene& s) { s.labels[who % 3]->transform()->SetLocalPosition({v * 0.7f, -v, 0}); };
      case 4: return [who, v](Scene& s) {
        s.sprites[who % 4]->transform()->SetLocalEulerAngles({0, 0, (who & 1) ? 0.0f : v});
      };
      case 5: return [who](Scene& s) { s.sprites[who % 4]->transform()->SetLocalScale({(who & 1) ? 1.0f : 1.5f, 1, 1}); };
      case 6: return [who, v](Scene& s) { s.sprites[who % 4]->SetColor({1, (v + 25) / 50, 0.5f, 1}); };
      case 7: return [who, v](Scene& s) { s.labels[who % 3]->SetColor({(v + 25) / 50, 1, 0.5f, 1}); };
      case 8: return [who, v](Scene& s) { s.sprites[who % 4]->SetDimensions(20 + (static_cast<int>(v) & 7), 20); };
      case 9: return [who](Scene& s) { s.labels[who % 3]->SetText((who & 1) ? "Hi" : "Longer words"); };
      case 10: return [who](Scene& s) { s.sprites[who % 4]->SetDepth(who % 7); };
      case 11: return [who](Scene& s) { s.panel->SetAlpha((who & 1) ? 1.0f : 0.5f); };
      case 12: return [who](Scene& s) {
        s.panel->SetClipping((who & 1) ? WidgetPanel::Clipping::None : WidgetPanel::Clipping::Clip);
      };
      case 13: return [who, v](Scene& s) { s.panel->transform()->SetLocalPosition({(who & 1) ? 0.0f : v, 0, 0}); };
      default: return [](Scene& s) {
        for (auto* w : s.sprites) w->MarkAsChanged();
        for (auto* l : s.labels) l->MarkAsChanged();
      };
    }
  };
  constexpr int kSequences = 16, kSteps = 40;
  for (unsigned sequence = 1; sequence <= kSequences; ++sequence) {
    uint32_t x = sequence * 2654435761u;  // xorshift: the same numbers on every run
    auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      return x;
    };
    std::vector<Change> steps;
    for (int n = 0; n < kSteps; ++n) {
      std::vector<Change> together;
      for (uint32_t k = 1 + next() % 3; k > 0; --k)
        together.push_back(change(next() % 15, static_cast<int>(next() % 12), static_cast<float>(next() % 50) - 25));
      steps.push_back([together](Scene& s) {
        for (const Change& c : together) c(s);
      });
    }
    // (The fresh scenes are made first, as above.)
    Scene kept;
    std::vector<std::unique_ptr<Scene>> fresh;
    for (int n = 0; n < kSteps; ++n) fresh.push_back(std::make_unique<Scene>());
    kept.panel->UpdateDrawList();
    for (int n = 0; n < kSteps; ++n) {
      steps[n](kept);
      kept.panel->UpdateDrawList();
      for (int i = 0; i <= n; ++i) steps[i](*fresh[n]);
      fresh[n]->panel->UpdateDrawList();
      ExpectSameCalls(*kept.panel->drawList(), *fresh[n]->panel->drawList(),
                      "sequence " + std::to_string(sequence) + ", after step " + std::to_string(n));
      if (HasFailure()) return;
    }
  }
}
