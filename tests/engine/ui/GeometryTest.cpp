/*
 * Checks the quads an AtlasSprite writes into a WidgetGeometry for its simple, sliced, tiled and
 * filled types, and for a sprite with no atlas. Most tests build a SpriteFixture, change the
 * sprite through its setters and compare the vertices of a fresh fill. The indices rely on four
 * vertices to a quad, and in the upright quads on the bottom-left coming first and the top-right
 * third.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/ui/WidgetGeometry.h"

using namespace engine;

namespace {

// Members initialise in declaration order, so world must stay above the objects made from it. The
// 100 x 50 sprite spans -50..50 by -25..25 about the origin.
struct SpriteFixture {
  World world;
  GameObject* atlasObject = world.CreateGameObject("atlas");
  ImageAtlas* atlas = atlasObject->AddComponent<ImageAtlas>();
  AtlasSprite* sprite = world.CreateGameObject("sprite")->AddComponent<AtlasSprite>();

  SpriteFixture() {
    atlas->SetTexture(Texture2D::Create(64, 32));
    AtlasEntry box;
    box.name = "box";
    box.x = 16;
    box.y = 0;
    box.width = 16;
    box.height = 16;
    box.borderLeft = box.borderRight = box.borderTop = box.borderBottom = 4;
    atlas->AddSprite(box);
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("box");
    sprite->SetDimensions(100, 50);
  }

  WidgetGeometry Fill() {
    WidgetGeometry g;
    sprite->FillGeometry(g);
    return g;
  }
};

TEST(GeometryTest, SimpleSpriteIsOneQuadWithTheSpritesTextureCoordinates) {
  SpriteFixture f;
  f.sprite->SetColor({1, 0, 0, 0.5f});
  auto g = f.Fill();
  ASSERT_EQ(g.quadCount(), 1u);
  EXPECT_EQ(g.positions[0], glm::vec3(-50, -25, 0));
  EXPECT_EQ(g.positions[2], glm::vec3(50, 25, 0));
  // x 16..32 of 64; the sprite's top row is the texture's top: v 0.5 .. 1.
  EXPECT_FLOAT_EQ(g.uvs[0].x, 0.25f);
  EXPECT_FLOAT_EQ(g.uvs[0].y, 0.5f);
  EXPECT_FLOAT_EQ(g.uvs[2].x, 0.5f);
  EXPECT_FLOAT_EQ(g.uvs[2].y, 1.0f);
  EXPECT_EQ(g.colors[0], glm::u8vec4(255, 0, 0, 128));
  EXPECT_EQ(g.texture, f.atlas->texture().get());
}

TEST(GeometryTest, SlicedSpriteKeepsItsBordersAtPixelSize) {
  SpriteFixture f;
  f.sprite->SetType(AtlasSprite::Type::Sliced);
  auto g = f.Fill();
  ASSERT_EQ(g.quadCount(), 9u);
  // The bottom-left corner quad is 4 x 4 pixels whatever the widget's size.
  EXPECT_EQ(g.positions[0], glm::vec3(-50, -25, 0));
  EXPECT_EQ(g.positions[2], glm::vec3(-46, -21, 0));
  // The centre quad stretches.
  EXPECT_EQ(g.positions[16], glm::vec3(-46, -21, 0));
  // Vertices 16 to 19 are the fifth of the nine quads; the 4 pixel borders bring 50 in to 46 and
  // 25 in to 21.
  EXPECT_EQ(g.positions[18], glm::vec3(46, 21, 0));
}

TEST(GeometryTest, TiledSpriteRepeatsAndCutsTheLastTiles) {
  SpriteFixture f;
  f.sprite->SetType(AtlasSprite::Type::Tiled);
  f.sprite->SetDimensions(40, 20);
  auto g = f.Fill();
  // 16 x 16 tiles: 3 columns (the last 8 wide) in 2 rows (the last 4 high).
  ASSERT_EQ(g.quadCount(), 6u);
  glm::vec3 last = g.positions[g.vertexCount() - 2];  // top-right of the last quad
  // Rows run down from the top edge: 10 to -6, then the cut row from -6 to -10, so this quad's top
  // is -6.
  EXPECT_EQ(last, glm::vec3(20, -6, 0));
  EXPECT_FLOAT_EQ(g.uvs[g.vertexCount() - 2].x, 0.25f + 0.25f * 0.5f);
}

TEST(GeometryTest, FilledSpriteCoversItsAmount) {
  SpriteFixture f;
  f.sprite->SetType(AtlasSprite::Type::Filled);
  f.sprite->SetFillAmount(0.25f);
  auto g = f.Fill();
  ASSERT_EQ(g.quadCount(), 1u);
  // A quarter of the width of 100 is 25, so the fill ends at -50 + 25 = -25.
  EXPECT_EQ(g.positions[2], glm::vec3(-25, 25, 0));

  f.sprite->SetInvert(true);
  g = f.Fill();
  // Inverted, the same quarter sits at the right, from 25 to 50.
  EXPECT_EQ(g.positions[0], glm::vec3(25, -25, 0));

  // A clock hand at a quarter: the top-right quarter of the rectangle, as triangles about the centre.
  f.sprite->SetInvert(false);
  f.sprite->SetDimensions(100, 100);
  f.sprite->SetFillDirection(AtlasSprite::FillDirection::Radial360);
  g = f.Fill();
  float area = 0;
  for (size_t q = 0; q < g.quadCount(); ++q) {
    glm::vec3 a = g.positions[q * 4], b = g.positions[q * 4 + 1], c = g.positions[q * 4 + 2];
    // Signed area of the first three vertices: positive when they run counter-clockwise, so a
    // reversed winding would lower the sum. A quarter of 100 x 100 is 2500.
    area += 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    EXPECT_GE(std::min({a.x, b.x, c.x}), -1e-3f);
    EXPECT_GE(std::min({a.y, b.y, c.y}), -1e-3f);
  }
  EXPECT_NEAR(area, 2500.0f, 1.0f);

  f.sprite->SetFillAmount(0.0f);
  EXPECT_TRUE(f.Fill().empty());
}

TEST(GeometryTest, SpriteWithoutAtlasIsAPlainRectangle) {
  World world;
  auto* sprite = world.CreateGameObject("plain")->AddComponent<AtlasSprite>();
  sprite->SetDimensions(10, 10);
  WidgetGeometry g;
  sprite->FillGeometry(g);
  ASSERT_EQ(g.quadCount(), 1u);
  EXPECT_EQ(g.texture, nullptr);
}

}  // namespace
