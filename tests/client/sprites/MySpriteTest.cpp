// The sprite component: sizing rules, grids, images, flips, trim offsets, bounds, colours and
// the switch to a mesh of its own.
#include "client/sprites/BatchForSprite.h"
#include "client/sprites/MeshForSprite.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "tests/client/sprites/SpriteTestSupport.h"

namespace sprites_test {
namespace {

using MySpriteTest = SpriteFixture;

// A sprite needs both an image and a sizing rule before it joins a group. Setting the image alone
// leaves the group count at 0 even after two frames.
TEST_F(MySpriteTest, NewSpriteHasAUnitGridAndDrawsNothingUntilSized) {
  MySprite* s = NewSprite();
  EXPECT_EQ(s->gameObject()->name(), "Sprite");
  EXPECT_EQ(s->Segments(), 1);
  EXPECT_EQ(s->gridX(), 1);
  EXPECT_TRUE(dynamic_cast<HelpLuaCommon::Sprites::BatchForSprite*>(s->renderer()));
  s->SetRes(WholeImage("a.png", 200, 100));
  Frames(2);
  EXPECT_EQ(SpriteManager::Instance()->MaterialGroupCount(), 0u);  // no sizing rule: no group
  // One rate sets both axes: 200 * 0.01 = 2 wide and 100 * 0.01 = 1 high.
  s->SetPixelRateX(0.01f);
  EXPECT_FLOAT_EQ(s->Width(), 2);
  EXPECT_FLOAT_EQ(s->Height(), 1);
  Frame();
  EXPECT_EQ(SpriteManager::Instance()->MaterialGroupCount(), 1u);
}

// Each rule but "size" fixes one number and derives the rest from the 300 x 150 image, keeping its
// proportions. For example, height 3 gives a rate of 3 / 150 = 0.02, so the width is 300 * 0.02 =
// 6. "size" sets the axes apart, so its two rates differ and the image is stretched.
TEST_F(MySpriteTest, SizingRules) {
  struct Case {
    const char* rule;
    float a, b;
    float width, height, rateX, rateY;
  };
  // Columns are the rule, its one or two arguments, then the expected width, height and rates; b
  // is read only by "size".
  const Case cases[] = {
      {"rateX", 0.01f, 0, 3, 1.5f, 0.01f, 0.01f},
      {"rateY", 0.02f, 0, 6, 3, 0.02f, 0.02f},
      {"width", 3, 0, 3, 1.5f, 0.01f, 0.01f},
      {"height", 3, 0, 6, 3, 0.02f, 0.02f},
      {"size", 2, 2, 2, 2, 2.0f / 300, 2.0f / 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    MySprite* s = NewSprite();
    s->SetRes(WholeImage("b.png", 300, 150));
    std::string rule = c.rule;
    if (rule == "rateX") s->SetPixelRateX(c.a);
    if (rule == "rateY") s->SetPixelRateY(c.a);
    if (rule == "width") s->SetWidthConstrain(c.a);
    if (rule == "height") s->SetHeightConstrain(c.a);
    if (rule == "size") s->SetSize(c.a, c.b);
    EXPECT_FLOAT_EQ(s->Width(), c.width);
    EXPECT_FLOAT_EQ(s->Height(), c.height);
    EXPECT_FLOAT_EQ(s->PixelRateX(), c.rateX);
    EXPECT_FLOAT_EQ(s->PixelRateY(), c.rateY);
  }
}

TEST_F(MySpriteTest, SetResSameObjectDoesNothingAndTextureChangeReselectsMaterial) {
  MySprite* s = NewSprite();
  auto a = AtlasImage("atlas.png", 0, 0, 10, 10);
  auto b = AtlasImage("atlas.png", 10, 0, 10, 10);
  auto other = AtlasImage("other.png", 0, 0, 10, 10);
  s->SetPixelRateX(0.1f);
  s->SetRes(a);
  // The frame consumes the dirty flags, so whatever is set afterwards comes from the next SetRes
  // alone.
  Frame();
  EXPECT_FALSE(s->uvDirty());
  EXPECT_FALSE(s->materialDirty());
  s->SetRes(a);
  EXPECT_FALSE(s->uvDirty());
  // Both images lie on atlas.png, so only the uvs have to change; the image from other.png below
  // also needs another material.
  s->SetRes(b);
  EXPECT_TRUE(s->uvDirty());
  EXPECT_FALSE(s->materialDirty());
  s->SetRes(other);
  EXPECT_TRUE(s->materialDirty());
}

// A failed lookup logs twice, once for the unknown name and once for the null image it yields, and
// the sprite goes on with the image it had.
TEST_F(MySpriteTest, UnknownImageNameWarnsThenKeepsTheImage) {
  RegisterImages({{"known.png", 4, 4, false}});
  MySprite* s = NewSprite();
  s->SetRes("known.png");
  ASSERT_TRUE(s->res());
  s->SetRes("nope.png");
  EXPECT_EQ(Logged("ImageRes doesn't exist: nope.png"), 1);
  EXPECT_EQ(Logged("Null res!"), 1);
  EXPECT_EQ(s->res()->resName, "known.png");
}

TEST_F(MySpriteTest, GridsLayOutPointsAndKeepTheColour) {
  MySprite* s = NewSprite();
  s->SetColor({1, 0, 0, 0.5f});
  s->SetRes(WholeImage("g.png", 100, 100));
  s->SetPixelRateX(0.01f);
  s->SetGrids(1, 1);  // already so: nothing
  EXPECT_EQ(s->vertices().size(), 4u);
  // Four cells by one need (4 + 1) * (1 + 1) = 10 points, stored row by row from the bottom. The
  // image is 1 unit wide, so x steps by 0.25 from -0.5, and index 5 starts the top row.
  s->SetGrids(4, 1);
  EXPECT_EQ(s->Segments(), 4);
  ASSERT_EQ(s->localVertices().size(), 10u);
  const float xs[] = {-0.5f, -0.25f, 0, 0.25f, 0.5f};
  for (int j = 0; j < 5; ++j) EXPECT_FLOAT_EQ(s->localVertices()[j].x, xs[j]);
  EXPECT_FLOAT_EQ(s->localVertices()[5].y, 0.5f);
  // The colour was set while there were 4 vertices; growing to 10 must give the new ones the same
  // colour.
  for (const auto& c : s->colors()) EXPECT_EQ(c, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_TRUE(s->colorDirty());
}

TEST_F(MySpriteTest, BadGridsAreRefusedWithAnError) {
  MySprite* s = NewSprite();
  // The last pair would make 10,000,000,000 cells, more than a 32-bit int holds, so it must be
  // refused like zero and negative counts. Each refusal logs once and leaves the single cell in
  // place.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {-2, 3}, {100000, 100000}}) {
    s->SetGrids(x, y);
    EXPECT_EQ(s->Segments(), 1);
    EXPECT_EQ(s->vertices().size(), 4u);
  }
  EXPECT_EQ(Logged("SetGrids"), 4);
}

TEST_F(MySpriteTest, ColourSetToTheSameValueIsNotDirty) {
  MySprite* s = NewSprite();
  s->SetRes(WholeImage("c.png", 4, 4));
  s->SetPixelRateX(1);
  Frame();
  EXPECT_FALSE(s->colorDirty());
  // 1 + 1e-6f is a different float from 1, so this passes only if colours are compared with a
  // tolerance.
  s->SetColor({1, 1, 1, 1 + 1e-6f});
  EXPECT_FALSE(s->colorDirty());
  s->SetColor({0.5f, 1, 1, 1});
  EXPECT_TRUE(s->colorDirty());
}

TEST_F(MySpriteTest, TrimOffsetsPlaceTheSubImageAndFlipMirrorsThem) {
  // Margins left 10, right 2, bottom 0, top 4 around a 88 x 96 sub-image of a 100 x 100 frame.
  MySprite* s = NewSprite();
  s->SetRes(AtlasImage("t.png", 0, 0, 88, 96, 10, 2, 0, 4));
  s->SetPixelRateX(0.01f);
  // Points 0 and 3 are opposite corners of the single cell, so their mean is its centre.
  auto centre = [&] {
    auto& v = s->localVertices();
    return (v[0] + v[3]) * 0.5f;
  };
  // From the frame's centre, x is (10 + 88 / 2 - 50) * 0.01 = 0.04 and y is (0 + 96 / 2 - 50) *
  // 0.01 = -0.02.
  ExpectVec(centre(), {0.04f, -0.02f, 0});
  const auto uvBefore = s->res()->GetUV(false, false);
  s->FlipX(true);
  // FlipX sets a state and does not toggle it, so the repeated call must not turn the image back.
  s->FlipX(true);
  ExpectVec(centre(), {-0.04f, -0.02f, 0});
  Frame();
  // A flip in x swaps the uvs of the bottom corners: corner 0 takes what corner 1 had, and the
  // other way round.
  ExpectVec(s->uvs()[0], uvBefore[1]);
  ExpectVec(s->uvs()[1], uvBefore[0]);
}

TEST_F(MySpriteTest, BoundsOfABatchedSpriteAreInWorldSpace) {
  MySprite* s = NewSprite();
  s->transform()->SetPosition({5, 0, 0});
  s->SetRes(WholeImage("w.png", 200, 100));
  s->SetSize(2, 1);
  // No frame has run yet, so the bounds have to be right straight after the move and the sizing.
  auto b = s->GetBounds();
  ExpectVec(b.center, {5, 0, 0});
  ExpectVec(b.size, {2, 1, 0}, 1e-5f);
}

TEST_F(MySpriteTest, NegativeQueueOffsetIsRefused) {
  MySprite* s = NewSprite();
  s->SetQueueOffset(3);
  s->SetQueueOffset(-1);
  EXPECT_EQ(s->QueueOffset(), 3);
  EXPECT_EQ(Logged("QueueOffset must not be negative"), 1);
}

TEST_F(MySpriteTest, ImageOfNoSizeIsNotSized) {
  MySprite* s = NewSprite();
  s->SetRes(WholeImage("empty.png", 0, 10));
  s->SetPixelRateX(1);
  // A width of 0 must not end in a division that puts infinities or NaN into the points.
  for (const auto& v : s->localVertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  EXPECT_GE(Logged("Image has no size"), 1);
}

TEST_F(MySpriteTest, DefaultShaderFollowsTransparencyOnce) {
  MySprite* s = NewSprite();
  s->SetRes(WholeImage("opaque.png", 4, 4, false));
  s->SetPixelRateX(1);
  Frame();
  EXPECT_EQ(s->ShaderName(), "Unlit/Texture");
  // The default shader is chosen for the first image and then kept, so a later transparent image
  // does not change it. Only a sprite that starts with a transparent image gets the transparent
  // shader.
  s->SetRes(WholeImage("clear.png", 4, 4, true));
  Frame();
  EXPECT_EQ(s->ShaderName(), "Unlit/Texture");
  MySprite* t = NewSprite();
  t->SetRes(WholeImage("clear.png", 4, 4, true));
  t->SetPixelRateX(1);
  Frame();
  EXPECT_EQ(t->ShaderName(), "Custom/SpriteTransparent");
}

TEST_F(MySpriteTest, ChangeToMeshTakesTheGridOnceAndBorrowsTheGroupMaterial) {
  MySprite* s = NewSprite();
  s->SetRes(AtlasImage("m.png", 0, 0, 80, 100, 10, 10, 0, 0, 100, 100));
  s->SetPixelRateX(0.01f);
  s->SetGrids(2, 1);
  s->transform()->SetPosition({3, 0, 0});
  s->ChangeToMesh(true);
  // The first change wins: this second call neither replaces the renderer nor turns the second uvs
  // off again.
  s->ChangeToMesh(false);
  auto* mesh = dynamic_cast<HelpLuaCommon::Sprites::MeshForSprite*>(s->renderer());
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(mesh->useUV2());
  // The addresses are compared: once the sprite has its own mesh, its vertices are the local ones
  // themselves, with no separate world-space copy.
  EXPECT_EQ(&s->localVertices(), &s->vertices());
  Frame();
  auto* renderer = s->gameObject()->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(renderer);
  EXPECT_TRUE(renderer->enabled());
  RectsGroup* group = SpriteManager::Instance()->GetGroup(*s->res(), *s->ShaderName(), 0);
  EXPECT_EQ(renderer->sharedMaterial(), group->Material());
  EXPECT_EQ(group->MemberCount(), 0);  // borrows, never joins
  const auto& m = *mesh->mesh();
  EXPECT_EQ(m.vertexCount(), 6);
  // Points 0 to 2 are the bottom row and 3 to 5 the top, so cell j gives (j, j + 3, j + 1) and (j
  // + 1, j + 3, j + 4).
  EXPECT_EQ(m.triangles(), (std::vector<int>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  ExpectVec(m.vertices()[0], {-0.4f, -0.5f, 0});  // local space: the object's position is not in it
  ASSERT_EQ(m.uv2().size(), 6u);
  // The second uvs place each point within the untrimmed frame: with margins of 10 on a width of
  // 100, x runs from 0.1 to 0.9.
  ExpectVec(m.uv2()[0], {0.1f, 0});
  ExpectVec(m.uv2()[2], {0.9f, 0});
  ExpectVec(m.uv2()[5], {0.9f, 1});
  auto b = s->GetBounds();
  ExpectVec(b.center, {0, 0, 0});
}

TEST_F(MySpriteTest, DisabledSpriteLeavesItsGroupAndRejoins) {
  MySprite* s = NewSprite();
  s->SetRes(WholeImage("d.png", 4, 4));
  s->SetPixelRateX(1);
  Frame();
  auto* batch = dynamic_cast<HelpLuaCommon::Sprites::BatchForSprite*>(s->renderer());
  RectsGroup* group = batch->group();
  ASSERT_TRUE(group);
  EXPECT_EQ(group->MemberCount(), 1);
  // Leaving happens at once and sets the start index to -1, while rejoining waits for the next
  // frame. The emptied group stays alive and takes the sprite back at index 0.
  s->SetEnabled(false);
  EXPECT_EQ(group->MemberCount(), 0);
  EXPECT_EQ(batch->StartIndex(), -1);
  s->SetEnabled(true);
  Frame();
  EXPECT_EQ(group->MemberCount(), 1);
  EXPECT_EQ(batch->StartIndex(), 0);
}

}  // namespace
}  // namespace sprites_test
