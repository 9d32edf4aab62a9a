// The shared batched mesh at array level (start indices, triangles, capacities, the repack's
// runs, uploads) and the sprite manager's material groups.
#include "client/sprites/BatchForSprite.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "tests/client/sprites/SpriteTestSupport.h"

namespace sprites_test {
namespace {

using HelpLuaCommon::Sprites::BatchForSprite;
using HelpLuaCommon::Sprites::IRects;

// A member that records which fills it was asked for.
class Probe final : public IRects {
 public:
  explicit Probe(int segments) : segments_(segments) {}
  int32_t Segments() const override { return segments_; }
  int32_t StartIndex() const override { return start_; }
  void SetStartIndex(int32_t i) override { start_ = i; }
  void FillVertices(std::vector<glm::vec3>& v) override {
    ++fills;
    for (int i = 0; i < SlotCount(); ++i) v[start_ + i] = glm::vec3(tag, i, 0);
  }
  void FillUVs(std::vector<glm::vec2>&) override { ++fills; }
  void FillUV2s(std::vector<glm::vec2>&) override { ++fills; }
  void FillColor(std::vector<glm::vec4>&) override { ++fills; }
  void AddTriangles(std::vector<int>& t) override { t.insert(t.end(), {start_, start_ + 2, start_ + 1}); }
  int fills = 0;
  float tag = 0;

 private:
  int segments_;
  int32_t start_ = -1;
};

class RectsGroupTest : public SpriteFixture {
 protected:
  MySprite* Sized(const std::shared_ptr<ImageRes>& image, int queue = 0) {
    MySprite* s = NewSprite();
    s->SetRes(image);
    s->SetQueueOffset(queue);
    s->SetPixelRateX(0.01f);
    return s;
  }
  static BatchForSprite* Batch(MySprite* s) { return dynamic_cast<BatchForSprite*>(s->renderer()); }
  void TurnMixedAndBack(const std::shared_ptr<ImageRes>& image);
  void FollowAcrossChunks(const std::shared_ptr<ImageRes>& image);
};

// The dense pass's wide build on or off for a scope (on only where the processor has it).
class WideInstructions {
 public:
  explicit WideInstructions(bool on) { RectsGroup::SetWideInstructions(on); }
  ~WideInstructions() { RectsGroup::SetWideInstructions(true); }
};

TEST_F(RectsGroupTest, MembersTakeConsecutiveBlocksAndArraysDouble) {
  auto image = WholeImage("atlas.png", 100, 100);
  MySprite* a = Sized(image);
  Frame();
  RectsGroup* g = Batch(a)->group();
  ASSERT_TRUE(g && g->mesh());
  EXPECT_EQ(Batch(a)->StartIndex(), 0);
  EXPECT_EQ(g->vertices().size(), 4u);
  EXPECT_EQ(g->triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
  MySprite* b = Sized(image);
  Frame();
  EXPECT_EQ(Batch(b)->StartIndex(), 4);
  EXPECT_EQ(g->vertices().size(), 8u);
  MySprite* c = Sized(image);
  Frame();
  EXPECT_EQ(Batch(c)->StartIndex(), 8);
  EXPECT_EQ(g->vertices().size(), 16u);
  EXPECT_EQ(g->colors().size(), 16u);
  EXPECT_EQ(g->uvs().size(), 16u);
  EXPECT_TRUE(g->uv2s().empty());
  EXPECT_EQ(g->vertexCount(), 12);
  EXPECT_EQ(g->mesh()->vertexCount(), 16);  // the whole capacity goes up
  EXPECT_EQ(g->mesh()->triangleCount(), 6);
}

TEST_F(RectsGroupTest, RemovingTheFirstOfThreeRepacksWithOneMove) {
  auto image = WholeImage("atlas.png", 100, 100);
  MySprite* a = Sized(image);
  MySprite* b = Sized(image);
  MySprite* c = Sized(image);
  b->transform()->SetPosition({10, 0, 0});
  c->transform()->SetPosition({20, 0, 0});
  Frame();
  RectsGroup* g = Batch(a)->group();
  world->DestroyImmediate(a->gameObject());
  EXPECT_TRUE(g->needsRepack());
  EXPECT_EQ(Batch(b)->StartIndex(), 4);  // a hole until the frame's repack
  Frame();
  EXPECT_EQ(Batch(b)->StartIndex(), 0);
  EXPECT_EQ(Batch(c)->StartIndex(), 4);
  EXPECT_EQ(g->vertexCount(), 8);
  EXPECT_NEAR(g->vertices()[0].x, 9.5f, 1e-5f);
  EXPECT_NEAR(g->vertices()[4].x, 19.5f, 1e-5f);
  EXPECT_EQ(g->triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}));
}

TEST_F(RectsGroupTest, RepackMovesEachRunOfContiguousMembers) {
  RectsGroup* g = RectsGroup::Make(nullptr, false, true, true, false);
  std::vector<std::unique_ptr<Probe>> probes;
  for (int i = 0; i < 6; ++i) {
    probes.push_back(std::make_unique<Probe>(1));
    probes.back()->tag = static_cast<float>(i);
    g->Add(probes.back().get());
  }
  g->Remove(probes[0].get());
  g->Remove(probes[3].get());
  g->Upload();
  // Runs {1, 2} and {4, 5} each move as one block.
  std::vector<int> starts;
  for (auto* m : g->Members()) starts.push_back(m->StartIndex());
  EXPECT_EQ(starts, (std::vector<int>{0, 4, 8, 12}));
  const float tags[] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g->vertices()[k * 4 + i], glm::vec3(tags[k], i, 0));
  EXPECT_EQ(probes[0]->StartIndex(), -1);
  world->DestroyImmediate(g->gameObject());  // before the probes go
}

TEST_F(RectsGroupTest, AddAndUpdateEdgeCases) {
  RectsGroup* g = RectsGroup::Make(nullptr, false, true, true, true);
  Probe none(0), one(1), twoByTwo(4);
  g->Add(&none);
  EXPECT_EQ(none.StartIndex(), -1);
  g->Add(&one);
  const int fills = one.fills;
  EXPECT_EQ(fills, 4);  // vertices and every optional array
  g->Add(&one);
  EXPECT_EQ(one.fills, fills);
  g->Add(&twoByTwo);
  EXPECT_EQ(twoByTwo.StartIndex(), 4);
  EXPECT_EQ(g->vertexCount(), 14);  // a 2 x 2 sprite reserves 10 slots
  g->Upload();
  EXPECT_FALSE(g->meshDirty());
  g->Update(&one, false, false, false, false);
  EXPECT_FALSE(g->meshDirty());
  g->Update(&one, false, true, false, false);
  EXPECT_TRUE(g->meshDirty());
  world->DestroyImmediate(g->gameObject());  // before the probes go
  EXPECT_EQ(one.StartIndex(), -1);
}

TEST_F(RectsGroupTest, UnchangedSpritesCostNoUploadAndHasNormalOnlyOnChange) {
  MySprite* a = Sized(WholeImage("n.png", 100, 100));
  Frame();
  RectsGroup* g = Batch(a)->group();
  const int uploads = g->uploads();
  Frames(3);
  EXPECT_EQ(g->uploads(), uploads);
  g->SetHasNormal(false);
  Frame();
  EXPECT_EQ(g->uploads(), uploads);
  g->SetHasNormal(true);
  Frame();
  EXPECT_EQ(g->uploads(), uploads + 1);
  EXPECT_EQ(g->mesh()->normals().size(), g->mesh()->vertices().size());
  a->transform()->SetPosition({1, 2, 3});
  Frame();
  EXPECT_EQ(g->uploads(), uploads + 2);
}

TEST_F(RectsGroupTest, QueueOffsetsGetTheirOwnGroupsAndQueues) {
  auto image = WholeImage("q.png", 100, 100);
  MySprite* a = Sized(image, 0);
  MySprite* b = Sized(image, 2);
  Frame();
  RectsGroup* ga = Batch(a)->group();
  RectsGroup* gb = Batch(b)->group();
  ASSERT_TRUE(ga && gb);
  EXPECT_NE(ga, gb);
  EXPECT_EQ(gb->Material()->renderQueue(), ga->Material()->renderQueue() + 2);
  const auto* mg = SpriteManager::Instance()->FindMaterialGroup(*image, "Unlit/Texture");
  ASSERT_TRUE(mg);
  EXPECT_EQ(mg->groups().Count(), 3);
  EXPECT_FALSE(mg->groups().Get(1));
  EXPECT_EQ(ga->gameObject()->name(), "batch_q.png");
}

TEST_F(RectsGroupTest, TextureIdsPast1024NeverShareAGroup) {
  // With the old key texture + shader * 1024, texture 1024 of one shader met texture 0 of the next.
  auto first = WholeImage("first.png", 10, 10);
  auto far = WholeImage("far.png", 10, 10);
  first->textureId = 0;
  far->textureId = 1024;
  MySprite* a = Sized(first);
  MySprite* b = Sized(far);
  a->SetShaderName("Custom/SpriteTransparent");
  b->SetShaderName("Unlit/Texture");
  Frame();
  EXPECT_NE(Batch(a)->group(), Batch(b)->group());
  EXPECT_EQ(SpriteManager::Instance()->MaterialGroupCount(), 2u);
}

TEST_F(RectsGroupTest, OneDrawCallPerGroup) {
  NewCamera();
  auto image = WholeImage("many.png", 10, 10);
  for (int i = 0; i < 50; ++i) Sized(image)->transform()->SetPosition({i * 0.1f, 0, 0});
  Sized(image, 1);
  Frame();
  Backend().Reset();
  Frame();
  EXPECT_EQ(Backend().counters().drawCalls, 2);
  EXPECT_EQ(Backend().counters().triangles, 51 * 2);
}

TEST_F(RectsGroupTest, SpriteKeptAcrossASceneChangeTakesAFreshGroup) {
  auto image = WholeImage("keep.png", 10, 10);
  MySprite* s = Sized(image);
  world->DontDestroyOnLoad(s->gameObject());
  Frame();
  engine::Ref<RectsGroup> old = Batch(s)->group();
  ASSERT_TRUE(old);
  world->BeginScene("Next");
  EXPECT_FALSE(old);
  SpriteManager::Instance()->PruneDestroyedGroups();
  EXPECT_EQ(SpriteManager::Instance()->MaterialGroupCount(), 0u);
  Frame();
  RectsGroup* fresh = Batch(s)->group();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->MemberCount(), 1);
  EXPECT_EQ(Batch(s)->StartIndex(), 0);
  EXPECT_EQ(fresh->gameObject()->scene(), world->currentScene());
}

TEST_F(RectsGroupTest, DestroyedGroupsAreReplacedOnLookup) {
  auto image = WholeImage("gone.png", 10, 10);
  RectsGroup* g = SpriteManager::Instance()->GetGroup(*image, "Unlit/Texture", 0);
  world->DestroyImmediate(g->gameObject());
  RectsGroup* again = SpriteManager::Instance()->GetGroup(*image, "Unlit/Texture", 0);
  ASSERT_TRUE(again);
  EXPECT_NE(again, g);
  EXPECT_EQ(SpriteManager::Instance()->GetGroup(*image, "Unlit/Texture", -1), nullptr);
  EXPECT_EQ(Logged("must not be negative"), 1);
}

TEST_F(RectsGroupTest, ActiveDeactivatesTheGroupObject) {
  RectsGroup* g = RectsGroup::Make(nullptr, false, true, true, false);
  EXPECT_TRUE(g->active());
  g->SetActive(false);
  EXPECT_FALSE(g->gameObject()->activeSelf());
  EXPECT_FALSE(g->active());
}

TEST_F(RectsGroupTest, CreateWithAnUnknownMaterialMakesAGroupWithoutOne) {
  RectsGroup* g = RectsGroup::Create("nothing.mat", true, true, true);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Material(), nullptr);
  EXPECT_EQ(g->gameObject()->name(), "batch_");
}

// Each member's block in the shared mesh against its transform's matrix applied to its local
// points; and the mesh's bounds contain every block (and are exactly theirs when tight: every
// live member was placed that frame).
void ExpectBlocksFollow(RectsGroup* g, const std::vector<MySprite*>& sprites, bool tight = false) {
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (MySprite* s : sprites) {
    const auto* batch = dynamic_cast<BatchForSprite*>(s->renderer());
    ASSERT_TRUE(batch && batch->group() == g);
    const glm::mat4& m = s->transform()->localToWorldMatrix();
    const auto& local = s->localVertices();
    for (size_t i = 0; i < local.size(); ++i) {
      const glm::vec3 want(m * glm::vec4(local[i], 1.0f));
      ExpectVec(g->vertices()[static_cast<size_t>(batch->StartIndex()) + i], want);
      lo = glm::min(lo, want), hi = glm::max(hi, want);
    }
  }
  const glm::vec3 centre = g->mesh()->boundsCenter(), size = g->mesh()->boundsSize();
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(centre[k] - size[k] / 2, lo[k] + 1e-4f);
    EXPECT_GE(centre[k] + size[k] / 2, hi[k] - 1e-4f);
    if (tight) {
      EXPECT_NEAR(centre[k] - size[k] / 2, lo[k], 1e-4f) << "axis " << k;
      EXPECT_NEAR(centre[k] + size[k] / 2, hi[k], 1e-4f) << "axis " << k;
    }
  }
}

// Sprites of every kind a group places: a plain one, a mirrored scale, a turned one, a child of
// a turned and moved parent, one whose subtree numbers are read, one with a child, one given a
// parent and then set free; all followed after their first frame, after a move of all and after
// a move of a few. With a grid of several cells among them the group takes the mixed pass,
// without it the dense one.
TEST_F(RectsGroupTest, BlocksFollowTransformsOfEveryKind) {
  for (const auto& [withGrid, wide] : {std::pair{false, true}, std::pair{false, false}, std::pair{true, false}}) {
    SCOPED_TRACE(withGrid ? "mixed" : wide ? "dense, wide" : "dense, plain");
    const WideInstructions build(wide);
    auto image = WholeImage(withGrid ? "grid.png" : wide ? "wide.png" : "atlas.png", 100, 50);
    std::vector<MySprite*> sprites;
    for (int i = 0; i < 8; ++i) sprites.push_back(Sized(image));
    auto* parent = world->CreateGameObject("parent")->transform();
    parent->SetPosition({3, 4, 0});
    parent->SetLocalEulerAngles({0, 0, 30});
    sprites[1]->transform()->SetLocalScale({-2, 1, 1});
    sprites[2]->transform()->SetLocalEulerAngles({0, 0, 45});
    sprites[3]->transform()->SetParent(parent, false);
    sprites[3]->transform()->SetLocalPosition({1, 0, 0});
    if (withGrid) sprites[4]->SetGrids(2, 3);
    sprites[5]->transform()->SetParent(parent, true);
    (void)sprites[6]->transform()->subtreeMoveCount();
    world->CreateGameObject("child")->transform()->SetParent(sprites[7]->transform(), false);
    Frame();
    RectsGroup* g = Batch(sprites[0])->group();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->followsDense(), !withGrid);
    ExpectBlocksFollow(g, sprites);
    sprites[5]->transform()->SetParent(nullptr, true);
    for (size_t i = 0; i < sprites.size(); ++i)
      sprites[i]->transform()->Translate({0.5f * static_cast<float>(i), -1, 0.25f * static_cast<float>(i % 3)});
    parent->SetLocalEulerAngles({0, 0, 60});
    Frame();
    ExpectBlocksFollow(g, sprites);
    sprites[0]->transform()->SetPosition({-40, 0, 0});  // a few move: the bounds are recounted
    sprites[3]->transform()->SetLocalPosition({0, 9, 0});
    Frame();
    ExpectBlocksFollow(g, sprites);
    sprites[2]->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));  // turned back: the plain path again
    Frame();
    ExpectBlocksFollow(g, sprites);
    // Every one moved, none by its matrix (no turn, no parent): the bounds come from the pass.
    sprites[3]->transform()->SetParent(nullptr, true);
    sprites[3]->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    for (size_t i = 0; i < sprites.size(); ++i)
      sprites[i]->transform()->SetLocalPosition({static_cast<float>(i) - 3, 2.0f - static_cast<float>(i), static_cast<float>(i % 4) - 1});
    Frame();
    ExpectBlocksFollow(g, sprites, !withGrid);
  }
}

// A group of one-cell sprites takes the dense pass; a grid sprite joining makes it mixed, and
// once the grid leaves (the repack puts every block back at 4 * its index) it is dense again.
// A member removed in a frame where the others move is a hole the pass passes over.
TEST_F(RectsGroupTest, ADenseGroupTurnsMixedAndBack) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "plain");
    const WideInstructions build(wide);
    TurnMixedAndBack(WholeImage(wide ? "wide.png" : "atlas.png", 100, 50));
  }
}

void RectsGroupTest::TurnMixedAndBack(const std::shared_ptr<ImageRes>& image) {
  std::vector<MySprite*> plain;
  for (int i = 0; i < 3; ++i) plain.push_back(Sized(image));
  auto moveAll = [&](float by) {
    for (size_t i = 0; i < plain.size(); ++i) plain[i]->transform()->SetLocalPosition({by + static_cast<float>(i), by, 0});
  };
  moveAll(1);
  Frame();
  RectsGroup* g = Batch(plain[0])->group();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->followsDense());
  ExpectBlocksFollow(g, plain);
  moveAll(1.5f);
  Frame();
  ExpectBlocksFollow(g, plain, true);

  MySprite* grid = Sized(image);
  grid->SetGrids(3, 1);
  grid->transform()->SetPosition({0, -5, 0});
  Frame();
  EXPECT_FALSE(g->followsDense());
  plain.push_back(Sized(image));  // after the grid: its block is not at 4 * its index
  moveAll(2);
  Frame();
  EXPECT_FALSE(g->followsDense());
  ExpectBlocksFollow(g, plain);
  ExpectBlocksFollow(g, {grid});

  world->Destroy(grid->gameObject());  // gone at the end of the frame, repacked in the next
  moveAll(3);
  Frame();
  moveAll(4);
  Frame();
  EXPECT_TRUE(g->followsDense());
  EXPECT_EQ(Batch(plain.back())->StartIndex(), 12);
  ExpectBlocksFollow(g, plain);
  moveAll(4.5f);
  Frame();
  ExpectBlocksFollow(g, plain, true);

  // A hole in the dense pass: removed at the end of a frame, passed over while the others move
  // in the next, which repacks after its pass.
  MySprite* gone = plain[1];
  plain.erase(plain.begin() + 1);
  world->Destroy(gone->gameObject());
  Frame();
  moveAll(5);
  Frame();
  EXPECT_TRUE(g->followsDense());
  ExpectBlocksFollow(g, plain);
  moveAll(6);
  Frame();
  ExpectBlocksFollow(g, plain, true);
}

// The dense pass reads each member's slot within the chunk of its run: members whose transforms
// sit in different slot chunks, out of order, with a hole and a member reusing a freed slot.
TEST_F(RectsGroupTest, MembersInSeveralSlotChunksFollowTheirOwnTransforms) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "plain");
    const WideInstructions build(wide);
    FollowAcrossChunks(WholeImage(wide ? "wide.png" : "atlas.png", 100, 50));
  }
}

void RectsGroupTest::FollowAcrossChunks(const std::shared_ptr<ImageRes>& image) {
  using Slots = engine::Transform::Slots;
  std::vector<engine::GameObject*> filler{world->CreateGameObject("filler")};
  const uint32_t first = filler[0]->transform()->slot() >> Slots::kChunkShift;
  while ((filler.back()->transform()->slot() >> Slots::kChunkShift) == first)
    filler.push_back(world->CreateGameObject("filler"));
  MySprite* a = Sized(image);  // past the first chunk
  world->Destroy(filler[0]);
  Frame();  // freed after this frame
  MySprite* b = Sized(image);  // the freed slot, in the first chunk
  MySprite* c = Sized(image);
  ASSERT_NE(a->transform()->slot() >> Slots::kChunkShift, b->transform()->slot() >> Slots::kChunkShift);
  ASSERT_EQ(a->transform()->slot() >> Slots::kChunkShift, c->transform()->slot() >> Slots::kChunkShift);
  std::vector<MySprite*> sprites{a, b, c};
  auto moveAll = [&](float by) {
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->transform()->SetLocalPosition({by * static_cast<float>(i + 1), -by, by});
  };
  moveAll(1);
  Frame();
  RectsGroup* g = Batch(a)->group();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->followsDense());
  ExpectBlocksFollow(g, sprites);
  filler.back()->transform()->SetPosition({1, 1, 1});  // a plain object among them keeps its flag
  moveAll(2);
  Frame();
  ExpectBlocksFollow(g, sprites, true);
  EXPECT_TRUE(filler.back()->transform()->hasChanged());

  world->Destroy(b->gameObject());  // a hole in the first chunk's run in the next frame's pass
  sprites = {a, c};
  Frame();
  moveAll(3);
  Frame();
  ExpectBlocksFollow(g, sprites);
  MySprite* d = Sized(image);  // b's slot again, joining at the end
  ASSERT_EQ(d->transform()->slot() >> Slots::kChunkShift, first);
  sprites.push_back(d);
  moveAll(4);
  Frame();
  EXPECT_TRUE(g->followsDense());
  ExpectBlocksFollow(g, sprites);
  moveAll(4.5f);
  Frame();
  ExpectBlocksFollow(g, sprites, true);
  d->transform()->SetLocalScale({2, -3, 1});  // scaled in the dense pass
  moveAll(5);
  Frame();
  ExpectBlocksFollow(g, sprites, true);
}

// Sprites made one after another take consecutive transform slots, and the dense pass tests
// and clears their flags a block at a time: blocks where all moved plainly, blocks with one
// member not moved, turned, scaled or removed, and a tail shorter than a block.
TEST_F(RectsGroupTest, BlocksOfConsecutiveSlotsFollowLikeSingleMembers) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "plain");
    const WideInstructions build(wide);
    auto image = WholeImage(wide ? "wide.png" : "atlas.png", 100, 50);
    std::vector<MySprite*> sprites;
    for (int i = 0; i < 53; ++i) sprites.push_back(Sized(image));
    auto moveAll = [&](float by, size_t except = SIZE_MAX) {
      for (size_t i = 0; i < sprites.size(); ++i)
        if (i != except)
          sprites[i]->transform()->SetLocalPosition({by + static_cast<float>(i % 7), by - static_cast<float>(i / 7), static_cast<float>(i % 3)});
    };
    moveAll(0);
    Frame();
    RectsGroup* g = Batch(sprites[0])->group();
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->followsDense());
    moveAll(1);
    Frame();
    ExpectBlocksFollow(g, sprites, true);
    for (MySprite* s : sprites) EXPECT_FALSE(s->transform()->hasChanged());

    moveAll(2, 20);  // one block has a member that did not move
    Frame();
    ExpectBlocksFollow(g, sprites);
    sprites[5]->transform()->SetLocalEulerAngles({0, 0, 30});
    sprites[40]->transform()->SetLocalScale({-1, 2, 1});
    moveAll(3);
    Frame();
    ExpectBlocksFollow(g, sprites);
    moveAll(4);
    Frame();
    ExpectBlocksFollow(g, sprites);

    world->Destroy(sprites[17]->gameObject());  // a hole in the second block in the next pass
    sprites.erase(sprites.begin() + 17);
    Frame();
    moveAll(5);
    Frame();
    ExpectBlocksFollow(g, sprites);
    moveAll(6);
    Frame();
    ExpectBlocksFollow(g, sprites);
    // The freed slot taken again by a sprite that joins at the end: the second block's slots
    // are no longer its members', though every one of those slots moved.
    sprites.push_back(Sized(image));
    moveAll(7);
    Frame();
    moveAll(8);
    Frame();
    ExpectBlocksFollow(g, sprites);
  }
}

// A one-cell member following a transform, with its own local corners.
class FollowProbe final : public IRects {
 public:
  FollowProbe(engine::Transform* t, std::vector<glm::vec3> local) : transform_(t), local_(std::move(local)) {}
  int32_t Segments() const override { return 1; }
  int32_t StartIndex() const override { return start_; }
  void SetStartIndex(int32_t i) override { start_ = i; }
  void FillVertices(std::vector<glm::vec3>&) override {}
  void FillUVs(std::vector<glm::vec2>&) override {}
  void FillUV2s(std::vector<glm::vec2>&) override {}
  void FillColor(std::vector<glm::vec4>&) override {}
  void AddTriangles(std::vector<int>& t) override { t.insert(t.end(), {start_, start_ + 2, start_ + 1}); }
  engine::Transform* FollowedTransform() const override { return transform_; }
  int32_t LocalPointCount() const override { return static_cast<int32_t>(local_.size()); }
  void FillLocal(std::vector<glm::vec3>& local) override { std::copy(local_.begin(), local_.end(), local.begin() + start_); }
  const std::vector<glm::vec3>& local() const { return local_; }

 private:
  engine::Transform* transform_;
  std::vector<glm::vec3> local_;
  int32_t start_ = -1;
};

// Rectangles whose left is past their right or bottom above their top (and a quad that is no
// rectangle) are placed outside the dense pass, and every vertex and the bounds still follow.
TEST_F(RectsGroupTest, MirroredRectanglesAndOtherQuadsFollowTheirTransforms) {
  RectsGroup* g = RectsGroup::Make(nullptr, false, false, false, false);
  const std::vector<std::vector<glm::vec3>> shapes = {
      {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}},  // plain
      {{1, -1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},  // left past right
      {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}},  // bottom above top
      {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {3, 2, 0}},      // no rectangle
  };
  for (size_t n = 1; n <= shapes.size(); ++n) {
    SCOPED_TRACE(n);
    std::vector<std::unique_ptr<FollowProbe>> probes;
    for (size_t i = 0; i < n; ++i) {
      probes.push_back(std::make_unique<FollowProbe>(world->CreateGameObject("p")->transform(), shapes[i]));
      g->Add(probes.back().get());
    }
    EXPECT_EQ(g->followsDense(), n == 1);
    for (size_t i = 0; i < n; ++i) probes[i]->FollowedTransform()->SetLocalPosition({static_cast<float>(i) * 5, 1, 2});
    Frame();
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const auto& p : probes)
      for (size_t i = 0; i < 4; ++i) {
        const glm::vec3 want = p->local()[i] + p->FollowedTransform()->localPosition();
        ExpectVec(g->vertices()[static_cast<size_t>(p->StartIndex()) + i], want);
        lo = glm::min(lo, want), hi = glm::max(hi, want);
      }
    const glm::vec3 centre = g->mesh()->boundsCenter(), size = g->mesh()->boundsSize();
    ExpectVec(centre - size / 2.0f, lo);
    ExpectVec(centre + size / 2.0f, hi);
    for (const auto& p : probes) g->Remove(p.get());
    Frame();
  }
}

// A destroyed sprite's transform slot goes to the next transform made; the group must leave a
// plain object there alone (its change flag is its own) and follow a new sprite there as itself.
TEST_F(RectsGroupTest, AReusedTransformSlotBelongsToItsNewOwner) {
  auto image = WholeImage("atlas.png", 100, 100);
  MySprite* a = Sized(image);
  MySprite* b = Sized(image);
  a->transform()->SetPosition({-5, 0, 0});
  b->transform()->SetPosition({5, 0, 0});
  Frame();
  RectsGroup* g = Batch(a)->group();
  const uint32_t slot = a->transform()->slot();
  world->Destroy(a->gameObject());
  Frame();  // freed after this frame
  engine::GameObject* plain = world->CreateGameObject("plain");
  ASSERT_EQ(plain->transform()->slot(), slot);
  plain->transform()->SetPosition({0, 3, 0});
  Frame();
  EXPECT_TRUE(plain->transform()->hasChanged());
  ExpectBlocksFollow(g, {b});
  world->Destroy(plain);
  Frame();
  MySprite* c = Sized(image);
  ASSERT_EQ(c->transform()->slot(), slot);
  c->transform()->SetPosition({0, 7, 0});
  Frame();
  EXPECT_EQ(g->MemberCount(), 2);
  EXPECT_EQ(Batch(b)->StartIndex(), 0);
  EXPECT_EQ(Batch(c)->StartIndex(), 4);
  ExpectBlocksFollow(g, {b, c});
  b->transform()->SetPosition({6, 0, 0});
  c->transform()->SetPosition({0, 8, 0});
  Frame();
  ExpectBlocksFollow(g, {b, c});
}

}  // namespace
}  // namespace sprites_test
