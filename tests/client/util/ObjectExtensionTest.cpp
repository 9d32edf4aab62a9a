/*
 * Checks the helpers that list, remove, relabel and equip game objects in an engine world. Objects
 * form a tree through their transforms, and the tests build small trees under root. Removal takes
 * effect when the world steps, so those tests call Step before looking at what is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/util/ObjectExtension.h"
#include "engine/core/LayerNames.h"
#include "engine/core/World.h"

using HelpLuaCommon::ObjectExtension;

namespace {

// Two empty component types, so a search by type has something to find and something to pass over.
struct Marker : engine::Behaviour {};
struct Other : engine::Behaviour {};

class ObjectExtensionTest : public ::testing::Test {
 protected:
  // world must stay declared before root, because members are initialised in this order and root
  // is created from it.
  engine::World world;
  engine::GameObject* root = world.CreateGameObject("root");
  engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
    return world.CreateGameObject(name, parent->transform());
  }
  std::vector<std::string> ChildNames(engine::GameObject* o) {
    std::vector<std::string> names;
    for (auto* c : ObjectExtension::GetAllChildren(o)) names.push_back(c->name());
    return names;
  }
};

TEST_F(ObjectExtensionTest, GetAllChildrenListsDirectChildrenInOrder) {
  auto* a = Child(root, "a");
  Child(root, "b");
  // A grandchild, which the list of direct children must leave out.
  Child(a, "a1");
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b"}));
  // The helper also accepts a transform, so the cast tells the compiler which overload is meant.
  EXPECT_TRUE(ObjectExtension::GetAllChildren(static_cast<engine::GameObject*>(nullptr)).empty());
  EXPECT_EQ(ObjectExtension::GetAllChildren(root->transform()).size(), 2u);
}

TEST_F(ObjectExtensionTest, RemoveAllChildrenDestroysThemAtTheEndOfTheFrame) {
  Child(Child(root, "a"), "a1");
  Child(root, "b");
  ObjectExtension::RemoveAllChildren(root);
  world.Step(0.02);
  EXPECT_TRUE(ChildNames(root).empty());
  // The grandchild goes with its parent, while root itself survives.
  EXPECT_EQ(world.Find("a1"), nullptr);
  EXPECT_NE(world.Find("root"), nullptr);
}

TEST_F(ObjectExtensionTest, RemoveChildrenWithComponentIncludesTheObjectItself) {
  struct Case {
    const char* what;
    bool rootHasMarker;
    bool includeInactive;
    std::vector<std::string> survivors;
  };
  // A marked root takes its whole tree with it, even the inactive child. Otherwise the hidden
  // object goes only when inactive ones are included, and the unmarked one stays.
  for (const Case& c : {Case{"root marked", true, false, {}},
                        Case{"children only, active", false, false, {"root", "plain", "hidden"}},
                        Case{"children only, with inactive", false, true, {"root", "plain"}}}) {
    // Each case needs its own world, since the fixture's world already holds an object that would
    // show up among the survivors.
    engine::World w;
    auto* r = w.CreateGameObject("root");
    if (c.rootHasMarker) r->AddComponent<Marker>();
    w.CreateGameObject("marked", r->transform())->AddComponent<Marker>();
    w.CreateGameObject("plain", r->transform())->AddComponent<Other>();
    auto* hidden = w.CreateGameObject("hidden", r->transform());
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    ObjectExtension::RemoveChildrenWithComponent<Marker>(r, c.includeInactive);
    w.Step(0.02);
    std::vector<std::string> survivors;
    for (auto& go : w.objects()) survivors.push_back(go->name());
    // Both lists are sorted so that the order of objects in the world does not matter.
    std::sort(survivors.begin(), survivors.end());
    auto want = c.survivors;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(survivors, want) << c.what;
  }
  ObjectExtension::RemoveChildrenWithComponent<Marker>(static_cast<engine::GameObject*>(nullptr));
}

TEST_F(ObjectExtensionTest, SetLayerByName) {
  EXPECT_TRUE(ObjectExtension::SetLayer(root, "UI"));
  EXPECT_EQ(root->layer(), engine::LayerNames::NameToLayer("UI"));
  // An unknown layer name is refused and must leave the layer as it was.
  EXPECT_FALSE(ObjectExtension::SetLayer(root, "No Such Layer"));
  EXPECT_EQ(root->layer(), engine::LayerNames::NameToLayer("UI"));
}

TEST_F(ObjectExtensionTest, SetLayerRecursivelyWithAndWithoutAFilter) {
  auto* a = Child(root, "a");
  auto* a1 = Child(a, "a1");
  auto* b = Child(root, "b");
  a->SetLayer(3);
  a1->SetLayer(5);
  ObjectExtension::SetLayerRecursively(root, 9, 0);  // only where the layer is 0; still walks into a
  EXPECT_EQ(root->layer(), 9);
  EXPECT_EQ(a->layer(), 3);
  EXPECT_EQ(b->layer(), 9);
  EXPECT_EQ(a1->layer(), 5);
  // Root has layer 9 and does not match the filter 3, yet the walk goes on below it and changes a.
  // A mismatch skips the object, not its subtree.
  ObjectExtension::SetLayerRecursively(root, 5, 3);
  EXPECT_EQ(a->layer(), 5);
  ObjectExtension::SetLayerRecursively(root, 2);
  for (auto* o : {root, a, a1, b}) EXPECT_EQ(o->layer(), 2) << o->name();
}

TEST_F(ObjectExtensionTest, EnsureComponentAddsOnlyWhenMissing) {
  auto* first = ObjectExtension::EnsureComponent<Marker>(root);
  ASSERT_NE(first, nullptr);
  // The second call must hand back the existing component, not add another.
  EXPECT_EQ(ObjectExtension::EnsureComponent<Marker>(root), first);
  EXPECT_EQ(root->GetComponents<Marker>().size(), 1u);
  // A null object yields null instead of an exception.
  EXPECT_EQ(ObjectExtension::EnsureComponent<Marker>(static_cast<engine::GameObject*>(nullptr)), nullptr);
}

}  // namespace
