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

}  // namespace
