/*
 * Drags an item with the pointer and checks where it ends up: under a container's target, back
 * under its old parent, held to one axis, or left in place while a copy is dragged. The fixture
 * puts the item in a slot on the left and the container on the right. Tests press and move the
 * pointer, look at the state in mid-drag, and then release it.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/DropContainer.h"
#include "engine/ui/DragItem.h"
#include "engine/ui/WidgetTypes.h"
#include "engine/ui/AtlasSprite.h"

using namespace engine;

namespace {

// A 200 x 100 screen seen one pixel to a unit: screen (100, 50) is world (0, 0).
class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WidgetTypes::RegisterComponentTypes();  // the drag copy is made through the type registry
    WidgetCamera::ResetPointer();
    Screen::SetResolution(200, 100);
    root = world.CreateGameObject("root");
    auto* cam = world.CreateGameObject("Camera", root->transform());
    cam->AddComponent<Camera>()->SetOrthographicSize(50);
    cam->AddComponent<WidgetCamera>();
    // The slot is at world x = -50, so the item is centred on screen (50, 50), where the drags
    // begin.
    slot = world.CreateGameObject("Slot", root->transform());
    slot->transform()->SetLocalPosition({-50, 0, 0});
    item = world.CreateGameObject("Item", slot->transform());
    auto* s = item->AddComponent<AtlasSprite>();
    s->SetDimensions(20, 20);
    s->SetRaycastTarget(true);
    s->SetDepth(5);
    drag = item->AddComponent<DragItem>();
    auto* box = world.CreateGameObject("Box", root->transform());
    // Box covers world 30 to 70 across and -20 to 20 up, which is screen x 130 to 170.
    box->transform()->SetLocalPosition({50, 0, 0});
    auto* bs = box->AddComponent<AtlasSprite>();
    bs->SetDimensions(40, 40);
    bs->SetRaycastTarget(true);
    auto* container = box->AddComponent<DropContainer>();
    // Target has no offset, so it lies at Box's centre, world (50, 0, 0).
    target = world.CreateGameObject("Target", box->transform());
    container->reparentTarget = target->transform();
  }
  void TearDown() override {
    WidgetCamera::ResetPointer();
    Screen::SetResolution(1080, 1920);
  }
  // Presses on the item and moves in two stages, first half way across and then to the goal: for
  // (150, 50) by way of (100, 50). It does not release, so the caller can check the drag in
  // progress and must send the PointerUp itself.
  void DragTo(glm::vec2 to) {
    WidgetCamera::PointerDown(world, {50, 50});
    WidgetCamera::PointerMove(world, {(50 + to.x) / 2, 50});
    WidgetCamera::PointerMove(world, to);
  }

  World world;
  GameObject* root = nullptr;
  GameObject* slot = nullptr;
  GameObject* item = nullptr;
  GameObject* target = nullptr;
  DragItem* drag = nullptr;
};

TEST_F(DragDropTest, DroppedOnAContainerTheItemGoesUnderItsTarget) {
  DragTo({150, 50});
  EXPECT_TRUE(drag->isDragging());
  EXPECT_EQ(item->transform()->position(), glm::vec3(50, 0, 0));
  EXPECT_FALSE(item->GetComponent<AtlasSprite>()->raycastTarget());  // the drop sees through it
  WidgetCamera::PointerUp(world, {150, 50});
  EXPECT_FALSE(drag->isDragging());
  EXPECT_EQ(item->transform()->parent(), target->transform());
  // The world position is unchanged by the new parent, as Target lies exactly where the item was
  // dropped.
  EXPECT_EQ(item->transform()->position(), glm::vec3(50, 0, 0));
  // The old parent is still known after the drop has given the item a new one.
  EXPECT_EQ(drag->parentBeforeDrag(), slot->transform());
  EXPECT_TRUE(item->GetComponent<AtlasSprite>()->raycastTarget());
}

TEST_F(DragDropTest, DroppedOnNothingTheItemReturnsToItsParent) {
  // Screen (100, 90) is 40 units from the centre line, beyond Box's edge at 20, and left of it
  // too.
  DragTo({100, 90});
  WidgetCamera::PointerUp(world, {100, 90});
  EXPECT_EQ(item->transform()->parent(), slot->transform());
  // The item is back at its place in the slot, not merely under its old parent.
  EXPECT_EQ(item->transform()->localPosition(), glm::vec3(0, 0, 0));
}

TEST_F(DragDropTest, RestrictionKeepsOneAxis) {
  drag->restriction = DragItem::Restriction::Horizontal;
  // Sent directly and not through DragTo, so that one move changes both axes.
  WidgetCamera::PointerDown(world, {50, 50});
  WidgetCamera::PointerMove(world, {80, 80});
  // Screen (80, 80) is 20 left of the centre and 30 off its middle line. Only the horizontal part
  // is taken, and y stays 0.
  EXPECT_EQ(item->transform()->position(), glm::vec3(-20, 0, 0));
}

TEST_F(DragDropTest, CloneOnDragDragsACopyThatGoesAway) {
  drag->cloneOnDrag = true;
  DragTo({150, 50});
  // A Ref turns false once its object is destroyed, which the check after the step relies on; a
  // raw pointer would be left dangling.
  Ref<DragItem> copy = drag->activeClone();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->isDragClone());
  EXPECT_EQ(copy->transform()->position(), glm::vec3(50, 0, 0));
  // The original stays in its slot while the copy follows the pointer.
  EXPECT_EQ(item->transform()->position(), glm::vec3(-50, 0, 0));
  WidgetCamera::PointerUp(world, {150, 50});
  // The copy is checked only after a step, so it need not vanish within PointerUp itself.
  world.Step(0.016);
  EXPECT_FALSE(copy);
  // Although the release was over the container, the original keeps its parent.
  EXPECT_EQ(item->transform()->parent(), slot->transform());
  EXPECT_EQ(drag->activeClone(), nullptr);
}

}  // namespace
