// Tints over a tree of renderers, and the choice of pre-drawn view by screen height.
#include <limits>

#include "client/sprites/ColorSetter.h"
#include "client/sprites/FakeSprite3d.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/client/sprites/SpriteTestSupport.h"

namespace sprites_test {
namespace {

using HelpLuaCommon::Sprites::ColorSetter;
using HelpLuaCommon::Sprites::FakeSprite3d;

class TintAndViewTest : public SpriteFixture {
 protected:
  // Tests hand the same material to several renderers. A tint written into the shared material
  // instead of a copy would then show up on the others.
  engine::MeshRenderer* RendererOn(engine::GameObject* go, const std::shared_ptr<engine::Material>& shared) {
    go->AddComponent<engine::MeshFilter>();
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(shared);
    return r;
  }
};

// The tree is root, child, avoid, with the tag on the deepest object. An alpha of 0.5 sets the
// blend pair to 5 and 10, and an alpha of 1 sets it to 1 and 0.
TEST_F(TintAndViewTest, TintsTheTreeSwitchesBlendingAndSkipsTaggedRenderers) {
  auto shared = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"), "shared");
  auto* root = world->CreateGameObject("root");
  auto* child = world->CreateGameObject("child", root->transform());
  auto* avoid = world->CreateGameObject("avoid", child->transform());
  avoid->SetTag("AvoidColorSetter");
  auto* r0 = RendererOn(root, shared);
  auto* r1 = RendererOn(child, shared);
  auto* r2 = RendererOn(avoid, shared);
  auto* setter = root->AddComponent<ColorSetter>();
  setter->SetColor({1, 1, 1, 1});
  EXPECT_FALSE(setter->collected());  // white is the current colour: nothing at all
  setter->SetColor({1, 0, 0, 0.5f});
  // Two materials for three renderers: the tagged one is left out and keeps the shared material.
  ASSERT_EQ(setter->Materials().size(), 2u);
  for (auto* r : {r0, r1}) {
    EXPECT_NE(r->sharedMaterial(), shared);
    EXPECT_EQ(r->sharedMaterial()->color(), glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(r->sharedMaterial()->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(r->sharedMaterial()->GetInt("_DstBlend"), 10);
  }
  EXPECT_EQ(r2->sharedMaterial(), shared);
  // The shared material is still white, so the tint went into copies.
  EXPECT_EQ(shared->color(), glm::vec4(1));
  setter->SetColor({0, 1, 0, 1});
  EXPECT_EQ(r0->sharedMaterial()->GetInt("_SrcBlend"), 1);
  EXPECT_EQ(r0->sharedMaterial()->GetInt("_DstBlend"), 0);
}

TEST_F(TintAndViewTest, DestroyingTheSetterLeavesLiveRenderersTheirMaterials) {
  auto shared = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"), "shared");
  auto* root = world->CreateGameObject("root");
  auto* r = RendererOn(root, shared);
  auto* setter = root->AddComponent<ColorSetter>();
  setter->SetColor({0, 0, 1, 1});
  // Holding the pointer keeps the material object readable after the setter is gone, so
  // IsDestroyed can still be asked.
  auto tinted = r->sharedMaterial();
  world->DestroyImmediate(setter);
  // A frame runs before the checks, so clean-up put off until the next step would be noticed too.
  Frame();
  EXPECT_EQ(r->sharedMaterial(), tinted);
  EXPECT_FALSE(tinted->IsDestroyed());
  EXPECT_EQ(tinted->color(), glm::vec4(0, 0, 1, 1));
}

// View 0 is the top slice and view 3 the bottom one. Four views over 0.1 to 0.9 make slices of
// 0.2: for 0.35, (0.35 - 0.1) / 0.2 is 1.25, so slice 1 from below, which is view 2. Heights on or
// outside the ends take the nearest view.
TEST_F(TintAndViewTest, ViewsCoverEqualSlicesOfTheBand) {
  struct Case {
    float y;
    int view;
  };
  for (auto c : {Case{0.1f, 3}, Case{0.35f, 2}, Case{0.9f, 0}, Case{0.0f, 3}, Case{0.5f, 1}})
    EXPECT_EQ(FakeSprite3d::ViewFor(c.y, 0.1f, 0.9f, 4), c.view) << c.y;
  // A band of no height, or a height that is no number, gives a defined view.
  EXPECT_EQ(FakeSprite3d::ViewFor(0.2f, 0.5f, 0.5f, 4), 3);
  // With both ends at 0.5, a height below gives the last view and one above gives view 0.
  EXPECT_EQ(FakeSprite3d::ViewFor(0.7f, 0.5f, 0.5f, 4), 0);
  EXPECT_EQ(FakeSprite3d::ViewFor(std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.9f, 4), 0);
  // Such a height is far beyond the range of int, so it has to be limited before it is converted.
  EXPECT_EQ(FakeSprite3d::ViewFor(1e30f, 0.1f, 0.9f, 4), 0);
}

TEST_F(TintAndViewTest, FakeSpriteFollowsTheCameraAndStopsAfterClear) {
  RegisterImages({{"v0", 4, 4, false}, {"v1", 4, 4, false}, {"v2", 4, 4, false}, {"v3", 4, 4, false}});
  auto* camera = NewCamera();
  // Size 5 shows heights from -5 to 5, so y -5 is the bottom edge and 4.5 lies at 0.95 of the
  // screen height.
  camera->SetOrthographicSize(5);
  MySprite* s = NewSprite();
  s->SetPixelRateX(0.1f);
  auto* fake = s->gameObject()->AddComponent<FakeSprite3d>();
  // A name that isn't found is logged and the sprite still shows the first view. The second
  // Initiate replaces the list with four names that exist.
  fake->Initiate(s, {"v0", "v1", "v2", "v3", "missing"});
  EXPECT_EQ(Logged("ImageRes doesn't exist: missing"), 1);
  EXPECT_EQ(s->res()->resName, "v0");
  fake->Initiate(s, {"v0", "v1", "v2", "v3"});
  s->transform()->SetPosition({0, -5, 0});  // bottom of the screen
  // The view is chosen during the step, so moving the sprite has no effect on the image until a
  // frame has run.
  Frame();
  EXPECT_EQ(s->res()->resName, "v3");
  s->transform()->SetPosition({0, 4.5f, 0});  // near the top
  Frame();
  EXPECT_EQ(s->res()->resName, "v0");
  fake->Clear();
  s->transform()->SetPosition({0, -5, 0});
  Frame();
  // At the bottom v3 would be due. That v0 stays shows that Clear ended the updates.
  EXPECT_EQ(s->res()->resName, "v0");
}

}  // namespace
}  // namespace sprites_test
