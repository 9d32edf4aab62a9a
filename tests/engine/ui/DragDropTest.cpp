#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIDragDropContainer.h"
#include "engine/ui/UIDragDropItem.h"
#include "engine/ui/UIKit.h"
#include "engine/ui/UISprite.h"

using namespace engine;

namespace {

// A 200 x 100 screen seen one pixel to a unit: screen (100, 50) is world (0, 0).
class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIKit::RegisterComponentTypes();  // the drag copy is made through the type registry
    UICamera::ResetPointer();
    Screen::SetResolution(200, 100);
    root = world.CreateGameObject("root");
    auto* cam = world.CreateGameObject("Camera", root->transform());
    cam->AddComponent<Camera>()->SetOrthographicSize(50);
    cam->AddComponent<UICamera>();
    slot = world.CreateGameObject("Slot", root->transform());
    slot->transform()->SetLocalPosition({-50, 0, 0});
    item = world.CreateGameObject("Item", slot->transform());
    auto* s = item->AddComponent<UISprite>();
    s->SetDimensions(20, 20);
    s->SetRaycastTarget(true);
    s->SetDepth(5);
    drag = item->AddComponent<UIDragDropItem>();
    auto* box = world.CreateGameObject("Box", root->transform());
    box->transform()->SetLocalPosition({50, 0, 0});
    auto* bs = box->AddComponent<UISprite>();
    bs->SetDimensions(40, 40);
    bs->SetRaycastTarget(true);
    auto* container = box->AddComponent<UIDragDropContainer>();
    target = world.CreateGameObject("Target", box->transform());
    container->reparentTarget = target->transform();
  }
  void TearDown() override {
    UICamera::ResetPointer();
    Screen::SetResolution(1080, 1920);
  }
  void DragTo(glm::vec2 to) {
    UICamera::PointerDown(world, {50, 50});
    UICamera::PointerMove(world, {(50 + to.x) / 2, 50});
    UICamera::PointerMove(world, to);
  }

  World world;
  GameObject* root = nullptr;
  GameObject* slot = nullptr;
  GameObject* item = nullptr;
  GameObject* target = nullptr;
  UIDragDropItem* drag = nullptr;
};

TEST_F(DragDropTest, DroppedOnAContainerTheItemGoesUnderItsTarget) {
  DragTo({150, 50});
  EXPECT_TRUE(drag->isDragging());
  EXPECT_EQ(item->transform()->position(), glm::vec3(50, 0, 0));
  EXPECT_FALSE(item->GetComponent<UISprite>()->raycastTarget());  // the drop sees through it
  UICamera::PointerUp(world, {150, 50});
  EXPECT_FALSE(drag->isDragging());
  EXPECT_EQ(item->transform()->parent(), target->transform());
  EXPECT_EQ(item->transform()->position(), glm::vec3(50, 0, 0));
  EXPECT_EQ(drag->parentBeforeDrag(), slot->transform());
  EXPECT_TRUE(item->GetComponent<UISprite>()->raycastTarget());
}

TEST_F(DragDropTest, DroppedOnNothingTheItemReturnsToItsParent) {
  DragTo({100, 90});
  UICamera::PointerUp(world, {100, 90});
  EXPECT_EQ(item->transform()->parent(), slot->transform());
  EXPECT_EQ(item->transform()->localPosition(), glm::vec3(0, 0, 0));
}

TEST_F(DragDropTest, RestrictionKeepsOneAxis) {
  drag->restriction = UIDragDropItem::Restriction::Horizontal;
  UICamera::PointerDown(world, {50, 50});
  UICamera::PointerMove(world, {80, 80});
  EXPECT_EQ(item->transform()->position(), glm::vec3(-20, 0, 0));
}

TEST_F(DragDropTest, CloneOnDragDragsACopyThatGoesAway) {
  drag->cloneOnDrag = true;
  DragTo({150, 50});
  Ref<UIDragDropItem> copy = drag->activeClone();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->isDragClone());
  EXPECT_EQ(copy->transform()->position(), glm::vec3(50, 0, 0));
  EXPECT_EQ(item->transform()->position(), glm::vec3(-50, 0, 0));
  UICamera::PointerUp(world, {150, 50});
  world.Step(0.016);
  EXPECT_FALSE(copy);
  EXPECT_EQ(item->transform()->parent(), slot->transform());
  EXPECT_EQ(drag->activeClone(), nullptr);
}

}  // namespace
