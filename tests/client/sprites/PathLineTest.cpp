// Path lines (subdivision, strips, mitres, side swaps, closed paths, bytes) and ground rectangles.
#include <cmath>
#include <cstring>

#include "client/sprites/LineManager.h"
#include "client/sprites/PathLine.h"
#include "client/sprites/RectsMesh.h"
#include "tests/client/sprites/SpriteTestSupport.h"

namespace sprites_test {
namespace {

using HelpLuaCommon::Sprites::LineManager;
using HelpLuaCommon::Sprites::PathLine;
using HelpLuaCommon::Sprites::RectsMesh;

// Lines made here share the material name "line.mat", and so one group within a test; start
// indices therefore depend on the order in which lines get their paths.
class PathLineTest : public SpriteFixture {
 protected:
  std::shared_ptr<PathLine> Line(float width, float uRate, float vExtent = 1) {
    return PathLine::Create("line.mat", width, uRate, vExtent);
  }
  // Packs each point as three 4-byte floats, 12 bytes in all. The extra bytes form an incomplete
  // point at the end, which the reader has to drop.
  static engine::StringBytes Bytes(const std::vector<glm::vec3>& points, size_t extra = 0) {
    engine::StringBytes b;
    for (const auto& p : points) b.data.append(reinterpret_cast<const char*>(&p), 12);  // little-endian host
    b.data.append(extra, '\x7f');
    return b;
  }
};

TEST_F(PathLineTest, StraightPathsAreSubdividedByWidthAndRate) {
  auto line = Line(1, 2048);
  line->Initiate({0, 0, 0}, {0, 0, 10});
  EXPECT_EQ(line->Segments(), 10);
  // Each path point makes two vertices, one per side, so point k owns vertices 2k and 2k + 1.
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(line->vertices()[2 * k].z, k, 1e-4f);
  auto coarse = Line(1, 1);
  coarse->Initiate({0, 0, 0}, {0, 0, 10});
  EXPECT_EQ(coarse->Segments(), 1);
  // u grows by length * rate / width, here 10 * 1 / 1 = 10 at the far end.
  EXPECT_NEAR(coarse->uvs()[2].x, 10, 1e-4f);
}

TEST_F(PathLineTest, TwoPointStripAlongZ) {
  auto line = Line(2, 1, 0.5f);
  // A path can be built point by point: prepare, add each point, then push, which builds the strip
  // and joins the group.
  line->InitiatePrepare();
  line->InitiateAdd(0, 0, 0);
  line->InitiateAdd(0, 0, 10);
  line->InitiatePush();
  ASSERT_EQ(line->vertices().size(), 4u);
  // Half the width, 1, goes to each side; heading +z, the even vertex lies at -x. At the far end u
  // is 10 * 1 / 2 = 5, and v runs from 0 to the extent 0.5.
  ExpectVec(line->vertices()[0], {-1, 0, 0});
  ExpectVec(line->vertices()[1], {1, 0, 0});
  ExpectVec(line->vertices()[2], {-1, 0, 10});
  ExpectVec(line->vertices()[3], {1, 0, 10});
  ExpectVec(line->uvs()[1], {0, 0.5f});
  ExpectVec(line->uvs()[2], {5, 0});
  RectsGroup* g = line->Group();
  ASSERT_TRUE(line->active());
  EXPECT_EQ(g->triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
  EXPECT_EQ(g->uv2s()[0], glm::vec2(1, 100));
  EXPECT_EQ(g->colors()[3], glm::vec4(1));
}

TEST_F(PathLineTest, RightAngleMitreAndUTurnSwap) {
  auto line = Line(2, 1);
  line->SetPath({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}, 0);
  const glm::vec3 corner(0, 0, 10);
  // At a corner both points move out along the mitre, so the strip keeps its width: half width 1 /
  // cos 45° is about 1.414 from the corner.
  EXPECT_NEAR(glm::length(line->vertices()[2] - corner), 1 / std::cos(glm::radians(45.0f)), 1e-4f);
  EXPECT_NEAR(glm::length(line->vertices()[3] - corner), 1 / std::cos(glm::radians(45.0f)), 1e-4f);
  // Up along z, then back down: after the swap the pairs come in the other order for their
  // direction (unswapped, a pair heading -z starts at +x), so the strip does not twist.
  auto u = Line(2, 1);
  u->SetPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 0}, {0, 0, -10}}, 0);
  const auto& v = u->vertices();
  for (int pair = 0; pair < 4; ++pair) {
    EXPECT_NEAR(v[2 * pair].x, -1, 1e-4f) << pair;
    EXPECT_NEAR(v[2 * pair + 1].x, 1, 1e-4f) << pair;
  }
  auto down = Line(2, 1);
  down->SetPath({{0, 0, 0}, {0, 0, -10}}, 0);
  EXPECT_NEAR(down->vertices()[0].x, 1, 1e-4f);
}

TEST_F(PathLineTest, ClosedSquareEndsWhereItStarts) {
  auto line = Line(1, 1);
  // The fifth point repeats the first, which closes the path: four segments, ten vertices, and the
  // last pair (8 and 9) must meet the first without a gap.
  line->SetPath({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}, {0, 0, 0}}, 2.75f);
  EXPECT_EQ(line->Segments(), 4);
  EXPECT_FLOAT_EQ(line->uOffset(), 0.75f);
  const auto& v = line->vertices();
  ExpectVec(v[0], v[8]);
  ExpectVec(v[1], v[9]);
  // Only the fraction of the offset is kept, with its sign: 2.75 becomes 0.75 and -1.25 becomes
  // -0.25, not 0.75 as rounding down would give.
  line->SetPath({{0, 0, 0}, {0, 0, 1}}, -1.25f);
  EXPECT_FLOAT_EQ(line->uOffset(), -0.25f);
}

TEST_F(PathLineTest, BytesGiveOnePointPerTwelveAndShortPathsAreRefused) {
  auto line = Line(1, 1);
  // 2 * 12 + 1 = 25 bytes hold two whole points; the odd byte is ignored.
  line->InitiateByBytes(Bytes({{0, 0, 0}, {0, 0, 5}}, 1), 0);
  EXPECT_EQ(line->Segments(), 1);
  EXPECT_EQ(PathLine::scratchPoints().size(), 2u);
  auto lone = Line(1, 1);
  lone->InitiateByBytes(Bytes({{1, 2, 3}}, 11), 0);  // 23 bytes: one point
  // One point is refused by this route as well as by the bytes above, which makes the two logged
  // errors.
  lone->InitiatePrepare();
  lone->InitiateAdd(1, 1, 1);
  lone->InitiatePush();
  EXPECT_FALSE(lone->active());
  EXPECT_TRUE(lone->vertices().empty());
  EXPECT_EQ(Logged("a path needs at least two points"), 2);
}

TEST_F(PathLineTest, SamePointCountUpdatesInPlaceOtherCountsRejoinAtTheEnd) {
  auto a = Line(1, 1);
  auto b = Line(1, 1);
  a->SetPath({{0, 0, 0}, {0, 0, 1}}, 0);
  b->SetPath({{5, 0, 0}, {5, 0, 1}}, 0);
  RectsGroup* g = a->Group();
  EXPECT_EQ(g, b->Group());
  EXPECT_EQ(a->StartIndex(), 0);
  a->SetPath({{1, 0, 0}, {1, 0, 1}}, 0);
  EXPECT_EQ(a->StartIndex(), 0);
  // Three points need six vertices, which no longer fit the old block of four. The line leaves 0
  // to 3 as a hole and joins again after b, at 8.
  a->SetPath({{1, 0, 0}, {1, 0, 1}, {1, 0, 2}}, 0);
  EXPECT_EQ(a->StartIndex(), 8);
  // The frame's repack closes the hole: b moves from 4 to 0, and a follows at 4.
  Frame();
  EXPECT_EQ(b->StartIndex(), 0);
  EXPECT_EQ(a->StartIndex(), 4);
  a->SetActive(false);
  EXPECT_FALSE(a->active());
  a->SetColor({1, 0, 0, 1});  // an update joins again
  EXPECT_TRUE(a->active());
  a->SetSpeed(3);
  // The first component of the second uvs carries the speed. It is read at the current start
  // index, since joining again may have moved the block.
  EXPECT_EQ(g->uv2s()[a->StartIndex()], glm::vec2(3, 100));
  EXPECT_EQ(g->colors()[a->StartIndex()], glm::vec4(1, 0, 0, 1));
}

TEST_F(PathLineTest, ThinLinesAndBadGroupsAreClearErrors) {
  auto thin = Line(1e-9f, 2048);
  // Pieces one width long would number 1000 / 1e-9, about 10^12. The path is refused with a log
  // entry, whereas a width of zero or less already throws on creation.
  thin->Initiate({0, 0, 0}, {0, 0, 1000});
  EXPECT_FALSE(thin->active());
  EXPECT_EQ(Logged("would need more than"), 1);
  EXPECT_THROW(Line(0, 1), std::invalid_argument);
  EXPECT_THROW(Line(-1, 1), std::invalid_argument);
  RectsGroup* bare = RectsGroup::Make(nullptr, false, true, false, false);
  EXPECT_THROW(PathLine::Create(bare, 1, 1, 1), std::invalid_argument);
  // The cast selects the overload that takes a group instead of the one that takes a material
  // name.
  EXPECT_THROW(PathLine::Create(static_cast<RectsGroup*>(nullptr), 1, 1, 1), std::invalid_argument);
}

TEST_F(PathLineTest, LineManagerSharesOneGroupPerMaterialName) {
  RectsGroup* g = LineManager::Instance().GroupFor("Path.mat");
  // Material names are matched without regard to case.
  EXPECT_EQ(LineManager::Instance().GroupFor("path.MAT"), g);
  EXPECT_TRUE(g->hasUV() && g->hasColor() && g->hasUV2());
  // Once its object is destroyed, the old group must not be handed out again; the next lookup has
  // to give a live one, and GetMaterial must agree with it.
  world->DestroyImmediate(g->gameObject());
  RectsGroup* again = LineManager::Instance().GroupFor("Path.mat");
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(PathLine::GetMaterial("Path.mat"), again->Material());
}

TEST_F(PathLineTest, ALineLetGoKeepsDrawingWhileInItsGroup) {
  RectsGroup* g = nullptr;
  {
    auto line = Line(1, 1);
    line->SetPath({{0, 0, 0}, {0, 0, 1}}, 0);
    g = line->Group();
  }
  // The last outside pointer to the line is gone, yet it still counts as a member, so it must be
  // kept alive while it is in the group.
  EXPECT_EQ(g->MemberCount(), 1);
}

TEST_F(PathLineTest, RectsMeshCornersMovesAndDestroy) {
  auto rect = std::make_shared<RectsMesh>("ground.mat");
  // The arguments are the centre (1, 0, 2) and the sizes 4 along x and 6 along z, so x spans 1 - 2
  // to 1 + 2 and z spans 2 - 3 to 2 + 3, flat at y = 0.
  rect->Add(1, 0, 2, 4, 6);
  RectsGroup* g = rect->Group();
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->hasUV());
  ExpectVec(g->vertices()[0], {-1, 0, -1});
  ExpectVec(g->vertices()[1], {3, 0, -1});
  ExpectVec(g->vertices()[2], {-1, 0, 5});
  ExpectVec(g->vertices()[3], {3, 0, 5});
  // A second Add moves and resizes the same rectangle, so the group still has one member.
  rect->Add(0, 0, 0, 2, 2);
  EXPECT_EQ(g->MemberCount(), 1);
  ExpectVec(g->vertices()[0], {-1, 0, -1});
  rect->Destroy();
  // Destroy is final: a later Add throws and does not bring the rectangle back.
  EXPECT_THROW(rect->Add(0, 0, 0, 1, 1), std::logic_error);
  Frame();
  EXPECT_EQ(rect->StartIndex(), -1);
}

}  // namespace
}  // namespace sprites_test
