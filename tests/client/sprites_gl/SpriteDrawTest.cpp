// What the sprite layer looks like on the headless GPU backend: a batch of sprites in one
// shared mesh, a sliced grid, a path line with mitred joints and a tinted tree of mesh sprites,
// each compared with its golden image (regenerate: UPDATE_GOLDENS=1 ctest --preset default -L gl).
#include "client/sprites/ColorSetter.h"
#include "client/sprites/MySprite.h"
#include "client/sprites/PathLine.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/SpriteManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/gl/GlFixture.h"

namespace {

using HelpLuaCommon::AssetsRes::ImageRes;
using HelpLuaCommon::Sprites::ColorSetter;
using HelpLuaCommon::Sprites::MySprite;
using HelpLuaCommon::Sprites::PathLine;
using HelpLuaCommon::Sprites::RectsGroup;
using HelpLuaCommon::Sprites::SpriteManager;

// One texel per cell, blue where x + y is even and yellow where it is odd. Against the red corner,
// a flipped or turned image can be told from a correct one, which the plain pattern may hide.
std::shared_ptr<engine::Texture2D> Checker(int cells) {
  auto t = engine::Texture2D::Create(cells, cells, "checker");
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x)
      t->SetPixel(x, y, (x + y) % 2 ? engine::Color32(240, 200, 40, 255) : engine::Color32(30, 60, 200, 255));
  t->SetPixel(0, 0, engine::Color32(255, 0, 0, 255));  // bottom-left marks the orientation
  // Point filtering keeps the cell edges sharp when a few texels are stretched over many pixels.
  t->SetFilterMode(engine::FilterMode::Point);
  t->Apply();
  return t;
}

// Each test builds a small scene, runs the world and compares the picture with a golden image.
// Sizes, colours and positions here are part of those images, so changing one means regenerating
// them.
class SpriteDrawTest : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    world.MakeCurrent();
    // The manager is shared by the tests in a process. Without clearing, groups and materials from
    // an earlier test could end up in this one.
    SpriteManager::Instance()->Clear();
  }
  void TearDown() override {
    // Sprites go first, while the GPU fixture is still up. The world is a member and lives until
    // the fixture itself is destroyed, after TearDown.
    SpriteManager::Instance()->Clear();
    GlFixture::TearDown();
  }
  // The size is half the height in view: Camera(2) shows y from -2 to 2. The fixed background
  // colour is part of each golden image.
  engine::Camera* Camera(float size, glm::vec3 position = {0, 0, -10}, glm::vec3 euler = {0, 0, 0}) {
    auto* go = world.CreateGameObject("camera");
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(size);
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0.1f, 0.1f, 0.12f, 1});
    return camera;
  }
  // The width is in world units, so a 4 x 4 image given width 1 covers one unit whatever its pixel
  // size.
  MySprite* Sprite(const std::shared_ptr<ImageRes>& image, glm::vec3 position, float width) {
    MySprite* s = SpriteManager::Instance()->CreateSprite();
    s->SetRes(image);
    s->SetWidthConstrain(width);
    s->transform()->SetPosition(position);
    return s;
  }
  // The shared material of the image's group, given the test's texture.
  void Texture(const ImageRes& image, const std::string& shader, std::shared_ptr<engine::Texture2D> texture) {
    // The shader must be the one the sprites will use, or the texture lands on the material of
    // another group. Here transparent images go with Custom/SpriteTransparent and opaque ones with
    // Unlit/Texture.
    SpriteManager::Instance()->GetGroup(image, shader, 0)->Material()->SetMainTexture(std::move(texture));
  }
  engine::World world;
};

TEST_F(SpriteDrawTest, ABatchOfSpritesIsOneDraw) {
  Camera(2);
  // Transparent, so the sprites take the shader that multiplies in their vertex colours.
  auto image = std::make_shared<ImageRes>("batch.png", 4, 4, true, true);
  Texture(*image, "Custom/SpriteTransparent", Checker(4));
  for (int i = 0; i < 9; ++i) {
    // Column is i % 3 and row is i / 3. Sprite 5 is in column 2, row 1, so it sits at (1.2, 0)
    // with red 1.0 and green 0.75. A width of 1 on a spacing of 1.2 leaves gaps of 0.2.
    MySprite* s = Sprite(image, {(i % 3) * 1.2f - 1.2f, (i / 3) * 1.2f - 1.2f, 0}, 1.0f);
    s->SetColor({0.5f + 0.25f * (i % 3), 0.5f + 0.25f * (i / 3), 1, 1});
    // The middle sprite is mirrored, so its red corner appears at the bottom right.
    if (i == 4) s->FlipX(true);
  }
  world.Step(0.02);
  // All nine sprites must have joined the group that was given the texture above.
  EXPECT_EQ(SpriteManager::Instance()->GetGroup(*image, "Custom/SpriteTransparent", 0)->MemberCount(), 9);
  EXPECT_TRUE(MatchesGolden("sprite_batch"));
}

TEST_F(SpriteDrawTest, ASlicedGridSpreadsTheTextureOverItsCells) {
  Camera(1.2f);
  auto image = std::make_shared<ImageRes>("grid.png", 8, 8, false, true);
  Texture(*image, "Unlit/Texture", Checker(8));
  MySprite* s = Sprite(image, {0, 0, 0}, 2.0f);
  // The 8 x 8 checker divides evenly by 4 but not by 3: 8 / 3 is about 2.67, so some grid lines
  // fall inside a checker cell, where a seam would be easy to see.
  s->SetGrids(4, 3);
  s->SetSize(2.0f, 1.6f);
  world.Step(0.02);
  EXPECT_TRUE(MatchesGolden("sprite_sliced_grid"));
}

TEST_F(SpriteDrawTest, APathLineWithMitres) {
  Camera(5, {0, 10, 0}, {90, 0, 0});  // looking down on the ground
  auto material = std::make_shared<engine::Material>(engine::Shader::Find("Custom/SpriteTransparent"), "line");
  material->SetMainTexture(Checker(2));
  RectsGroup* group = RectsGroup::Make(material, true, true, true, true);
  auto line = PathLine::Create(group, 1.2f, 0.5f, 1);
  // The points lie on the ground at y 0 and within 4 units of the centre, inside the camera's 5.
  // Five points give three bends, the last of them sharp.
  line->SetPath({{-4, 0, -3}, {-1, 0, 2}, {1, 0, -2}, {4, 0, 3}, {4, 0, -4}}, 0);
  line->SetColor({1, 0.9f, 0.6f, 1});
  world.Step(0.02);
  EXPECT_TRUE(MatchesGolden("path_line_mitres"));
}

TEST_F(SpriteDrawTest, ATintedTreeOfMeshSprites) {
  Camera(2);
  auto image = std::make_shared<ImageRes>("tree.png", 4, 4, true, true);
  Texture(*image, "Custom/SpriteTransparent", Checker(4));
  auto* root = world.CreateGameObject("tree");
  engine::GameObject* avoid = nullptr;
  for (int i = 0; i < 3; ++i) {
    // The sprites step down to the right: (-1.2, 0.6), (0, 0) and (1.2, -0.6).
    MySprite* s = Sprite(image, {i * 1.2f - 1.2f, 0.6f - 0.6f * i, 0}, 1.1f);
    s->ChangeToMesh(false);
    s->transform()->SetParent(root->transform());
    if (i == 2) avoid = s->gameObject();
  }
  // The tag and the parents have to be in place before SetColor, since that call goes through the
  // tree and tints what it finds.
  avoid->SetTag("AvoidColorSetter");
  world.Step(0.02);
  // The tint is red at half alpha, so the untagged sprites turn translucent and the tagged one
  // keeps its colours.
  root->AddComponent<ColorSetter>()->SetColor({1, 0.3f, 0.3f, 0.5f});
  world.Step(0.02);
  EXPECT_TRUE(MatchesGolden("tinted_tree"));
}

}  // namespace
