#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/World.h"

using namespace engine;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldValuesFollowTheParent) {
  World world;
  auto* parent = world.CreateGameObject("p")->transform();
  auto* child = world.CreateGameObject("c", parent)->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  child->SetLocalPosition({1, 0, 0});
  expectNear(child->position(), {12, 0, 0});
  parent->SetLocalEulerAngles({0, 0, 90});
  expectNear(child->position(), {10, 2, 0});
  expectNear(child->eulerAngles(), {0, 0, 90});
}

TEST(Transform, ReparentingKeepsTheWorldPositionWhenAsked) {
  World world;
  auto* a = world.CreateGameObject("a")->transform();
  auto* b = world.CreateGameObject("b")->transform();
  a->SetPosition({5, 5, 0});
  b->SetPosition({1, 2, 3});
  b->SetParent(a, true);
  expectNear(b->position(), {1, 2, 3});
  expectNear(b->localPosition(), {-4, -3, 3});
  b->SetParent(nullptr, false);
  expectNear(b->position(), {-4, -3, 3});
}

TEST(Transform, RefusesCycles) {
  World world;
  auto* a = world.CreateGameObject("a")->transform();
  auto* b = world.CreateGameObject("b", a)->transform();
  a->SetParent(b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
}

TEST(Transform, EulerAnglesRoundTrip) {
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(45, 0, 300), glm::vec3(80, 120, 10)})
    expectNear(Transform::ToEuler(Transform::FromEuler(e)), e);
}

TEST(Transform, LookAtPointsForward) {
  World world;
  auto* t = world.CreateGameObject("a")->transform();
  t->SetPosition({0, 0, 0});
  t->LookAt(glm::vec3(10, 0, 0));
  expectNear(t->forward(), {1, 0, 0});
  expectNear(t->up(), {0, 1, 0});
}

TEST(Transform, HasChangedIsSetOnChildrenOfAMovedParent) {
  World world;
  auto* p = world.CreateGameObject("p")->transform();
  auto* c = world.CreateGameObject("c", p)->transform();
  p->SetHasChanged(false);
  c->SetHasChanged(false);
  p->Translate({1, 0, 0});
  EXPECT_TRUE(c->hasChanged());
}

TEST(Transform, FindAndSiblings) {
  World world;
  auto* root = world.CreateGameObject("root")->transform();
  auto* a = world.CreateGameObject("a", root)->transform();
  auto* b = world.CreateGameObject("b", root)->transform();
  world.CreateGameObject("deep", b);
  EXPECT_EQ(root->Find("b/deep")->gameObject()->name(), "deep");
  EXPECT_EQ(root->Find("b/missing"), nullptr);
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
}

// The local values live in slots apart from the objects; a slot freed by a destroyed transform
// is taken by the next one made, which must start from the defaults, not the old values.
TEST(Transform, AReusedSlotStartsFresh) {
  World world;
  auto* parent = world.CreateGameObject("p")->transform();
  GameObject* old = world.CreateGameObject("old", parent);
  Transform* t = old->transform();
  t->SetLocalPosition({1, 2, 3});
  t->SetLocalEulerAngles({0, 0, 90});
  t->SetLocalScale({4, 4, 4});
  (void)t->localToWorldMatrix();
  t->SetHasChanged(false);
  const uint32_t slot = t->slot();
  world.Destroy(old);
  world.Step(1.0 / 60);  // the object is freed after the frame
  Transform* fresh = world.CreateGameObject("fresh")->transform();
  ASSERT_EQ(fresh->slot(), slot);
  EXPECT_EQ(fresh->localPosition(), glm::vec3(0));
  EXPECT_EQ(fresh->localRotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(fresh->localScale(), glm::vec3(1));
  EXPECT_TRUE(fresh->hasChanged());
  EXPECT_EQ(fresh->subtreeMoveCount(), 0u);
  EXPECT_EQ(fresh->localToWorldMatrix(), glm::mat4(1.0f));
  fresh->SetLocalPosition({5, 0, 0});
  expectNear(fresh->position(), {5, 0, 0});  // no parent left over from the old one
  expectNear(parent->position(), {0, 0, 0});
}

// Past one chunk of slots the store grows by a new chunk; values (and references to them) of
// the transforms made before stay where they are.
TEST(Transform, ValuesSurviveTheStoreGrowing) {
  World world;
  auto* first = world.CreateGameObject("first")->transform();
  first->SetLocalPosition({7, 8, 9});
  first->SetLocalScale({2, 2, 2});
  const glm::vec3& position = first->localPosition();
  std::vector<Transform*> more;
  for (uint32_t i = 0; i < Transform::Slots::kChunkSize + 10; ++i) {
    more.push_back(world.CreateGameObject("t")->transform());
    more.back()->SetLocalPosition({static_cast<float>(i), 0, 0});
  }
  EXPECT_NE(more.front()->slot() >> Transform::Slots::kChunkShift, more.back()->slot() >> Transform::Slots::kChunkShift);
  EXPECT_EQ(&position, &first->localPosition());
  EXPECT_EQ(position, glm::vec3(7, 8, 9));
  expectNear(first->TransformPoint({1, 0, 0}), {9, 8, 9});
  for (size_t i = 0; i < more.size(); ++i) ASSERT_EQ(more[i]->localPosition().x, static_cast<float>(i));
}

// What a move and a pass read from the flags (has a parent or children, is turned or scaled)
// follows every way of changing them.
TEST(Transform, FlagsFollowReparentingRotationScaleAndDestroys) {
  using Slots = Transform::Slots;
  World world;
  auto* parent = world.CreateGameObject("p")->transform();
  auto* t = world.CreateGameObject("t")->transform();
  auto flags = [&] { return Slots::At(t->slot()).flags() & (Slots::kParented | Slots::kTurned); };
  EXPECT_EQ(flags(), 0);
  parent->SetLocalEulerAngles({0, 0, 90});
  t->SetParent(parent, true);  // keeps its world rotation: turned against the parent
  EXPECT_EQ(flags(), Slots::kParented | Slots::kTurned);
  EXPECT_TRUE(Slots::At(parent->slot()).flags() & Slots::kHasChildren);
  t->SetParent(nullptr, true);
  EXPECT_EQ(flags(), 0);  // back to the identity in the world
  EXPECT_FALSE(Slots::At(parent->slot()).flags() & Slots::kHasChildren);
  t->SetHasChanged(false);
  parent->SetLocalPosition({1, 1, 1});
  EXPECT_FALSE(t->hasChanged());  // no longer below it
  t->SetParent(parent, false);
  EXPECT_EQ(flags(), Slots::kParented);
  t->SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 0, 1)));
  EXPECT_EQ(flags(), Slots::kParented | Slots::kTurned);
  t->SetLocalRotation(glm::quat(1, 0, 0, 0));
  EXPECT_EQ(flags(), Slots::kParented);
  expectNear(t->position(), {1, 1, 1});
  const auto scaled = [](Transform* x) { return (Slots::At(x->slot()).flags() & Slots::kScaled) != 0; };
  EXPECT_FALSE(scaled(t));
  t->SetLocalScale({1, 2, 1});
  EXPECT_TRUE(scaled(t));
  t->SetLocalScale({1, 1, 1});
  EXPECT_FALSE(scaled(t));
  parent->SetLocalScale({2, 2, 2});
  t->SetParent(nullptr, true);  // keeps the parent's scale as its own
  EXPECT_TRUE(scaled(t));
  auto* keeper = world.CreateGameObject("keeper")->transform();
  auto* leaving = world.CreateGameObject("leaving", keeper)->transform();
  world.DestroyImmediate(leaving->gameObject());
  EXPECT_FALSE(Slots::At(keeper->slot()).flags() & Slots::kHasChildren);
  world.DestroyImmediate(parent->gameObject());  // takes its child along
  auto* after = world.CreateGameObject("after")->transform();
  EXPECT_EQ(Slots::At(after->slot()).flags() & (Slots::kParented | Slots::kTurned), 0);
}

// A move shows on the moved transform's and each one above it's subtree numbers, and on no
// other; the world matrix cached before a parent's move is recomputed after it.
TEST(Transform, MovesShowUpTheHierarchyAndStaleMatricesAreRecomputed) {
  World world;
  auto* root = world.CreateGameObject("root")->transform();
  auto* mid = world.CreateGameObject("mid", root)->transform();
  auto* leaf = world.CreateGameObject("leaf", mid)->transform();
  auto* other = world.CreateGameObject("other")->transform();
  const uint64_t r = root->subtreeMoveCount(), m = mid->subtreeMoveCount(), o = other->subtreeMoveCount();
  expectNear(leaf->position(), {0, 0, 0});  // caches the matrix
  leaf->SetLocalPosition({1, 0, 0});
  EXPECT_GT(root->subtreeMoveCount(), r);
  EXPECT_GT(mid->subtreeMoveCount(), m);
  EXPECT_EQ(other->subtreeMoveCount(), o);
  const uint64_t midAfter = mid->subtreeMoveCount(), midChanges = mid->subtreeChangeCount();
  mid->SetHasChanged(false);
  leaf->SetHasChanged(false);
  root->SetLocalPosition({10, 0, 0});
  EXPECT_TRUE(mid->hasChanged() && leaf->hasChanged());  // a parent's move changes what is below
  EXPECT_EQ(mid->subtreeMoveCount(), midAfter);      // nothing below mid moved
  leaf->MarkSubtreeChanged();
  EXPECT_GT(mid->subtreeChangeCount(), midChanges);
  EXPECT_EQ(mid->subtreeMoveCount(), midAfter);
  const uint64_t rootChanges = root->subtreeChangeCount();
  leaf->SetLocalPosition({2, 0, 0});  // a move after a mark still shows as a change
  EXPECT_GT(root->subtreeChangeCount(), rootChanges);
  leaf->SetLocalPosition({1, 0, 0});
  expectNear(leaf->position(), {11, 0, 0});
  // A lone transform's own moves show in its count once it has been read, each one again.
  const uint64_t lone = other->subtreeMoveCount();
  other->SetLocalPosition({1, 0, 0});
  const uint64_t moved = other->subtreeMoveCount();
  EXPECT_GT(moved, lone);
  EXPECT_EQ(other->subtreeMoveCount(), moved);
  other->SetLocalPosition({2, 0, 0});
  EXPECT_GT(other->subtreeMoveCount(), moved);
}

}  // namespace
