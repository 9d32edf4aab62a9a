/*
 * Sends screen positions through the UI cameras and checks which widget is hit and which events it
 * gets. The fixture builds roots with a camera and buttons that log their callbacks by name, so a
 * test can compare whole sequences. Pointer calls are made directly at first; the last test has
 * scripted touches and a mouse go through the input system and the world's steps instead. Pointer,
 * screen and input are static state shared between tests, so each is put back after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/WidgetButton.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/WidgetEvents.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"

using namespace engine;

namespace {

// A UI root whose camera maps the 200 x 100 screen one pixel to one unit, centred on 0.
class CameraTest : public ::testing::Test {
 protected:
  // The pointer state is static and outlives a test's world. Without the reset, a hovered or
  // pressed object of an earlier world could carry over.
  void SetUp() override {
    WidgetCamera::ResetPointer();
    Screen::SetResolution(200, 100);
  }
  void TearDown() override {
    WidgetCamera::ResetPointer();
    // The resolution is static as well; leaving 200 x 100 would reach tests that run later in the
    // same process.
    Screen::SetResolution(1080, 1920);
  }

  // The orthographic size is half the visible height, so 50 shows 100 units on 100 pixels. The
  // Camera is on the object before the depth is set, and the expectation checks that the depth is
  // passed on to it.
  GameObject* MakeRoot(const char* name, float depth) {
    auto* root = world.CreateGameObject(name);
    root->AddComponent<WidgetPanel>();
    auto* go = world.CreateGameObject("Camera", root->transform());
    go->AddComponent<Camera>()->SetOrthographicSize(50);
    auto* cam = go->AddComponent<WidgetCamera>();
    cam->SetDepth(depth);
    EXPECT_EQ(go->GetComponent<Camera>()->depth(), depth);
    return root;
  }
  // Makes a sprite that takes pointer events and logs each as "name.event". The position is
  // relative to the root, and the size is in pixels because one unit is one pixel here.
  GameObject* MakeButton(GameObject* root, const char* name, glm::vec3 at, int w, int h, int depth) {
    auto* go = world.CreateGameObject(name, root->transform());
    go->transform()->SetLocalPosition(at);
    auto* s = go->AddComponent<AtlasSprite>();
    s->SetDimensions(w, h);
    s->SetDepth(depth);
    s->SetRaycastTarget(true);
    auto* l = WidgetEvents::Get(go);
    l->onClick = [this](GameObject* g) { events.push_back(g->name() + ".click"); };
    l->onPress = [this](GameObject* g, bool p) { events.push_back(g->name() + (p ? ".down" : ".up")); };
    l->onDragStart = [this](GameObject* g) { events.push_back(g->name() + ".dragstart"); };
    l->onDragEnd = [this](GameObject* g) { events.push_back(g->name() + ".dragend"); };
    // The receiver comes first and the dragged object second: "b.drop:a" means a was dropped on b.
    l->onDrop = [this](GameObject* g, GameObject* d) { events.push_back(g->name() + ".drop:" + d->name()); };
    return go;
  }

  World world;
  std::vector<std::string> events;
};

TEST_F(CameraTest, TopmostWidgetOfTheTopCameraIsHit) {
  auto* low = MakeRoot("low", 1);
  auto* high = MakeRoot("high", 5);
  auto* under = MakeButton(low, "under", {0, 0, 0}, 100, 50, 50);
  auto* back = MakeButton(high, "back", {0, 0, 0}, 40, 40, 1);
  auto* front = MakeButton(high, "front", {10, 0, 0}, 20, 20, 2);
  // At x = 10 both front (0 to 20) and back (-20 to 20) are hit, and the widget depth of 2 beats
  // 1. The widget under them has depth 50 but loses, since its camera is lower: camera depth ranks
  // first.
  EXPECT_EQ(WidgetCamera::Raycast(world, {110, 50}), front);  // screen (110, 50) is world (10, 0)
  // Screen 85 is world -15, left of front but still inside back.
  EXPECT_EQ(WidgetCamera::Raycast(world, {85, 50}), back);
  // Screen 60 is world -40, outside back, so the hit falls through to the lower camera's widget,
  // which spans -50 to 50.
  EXPECT_EQ(WidgetCamera::Raycast(world, {60, 50}), under);
  EXPECT_EQ(WidgetCamera::Raycast(world, {10, 10}), nullptr);
  // Lower the top camera below the other: its widgets are now covered.
  high->transform()->Find("Camera")->gameObject()->GetComponent<WidgetCamera>()->SetDepth(0);
  EXPECT_EQ(WidgetCamera::Raycast(world, {110, 50}), under);
  // Widgets on layers outside the mask do not receive events.
  under->SetLayer(5);
  // Mask 1 has only the bit of layer 0, so a widget on layer 5 is passed over.
  low->transform()->Find("Camera")->gameObject()->GetComponent<WidgetCamera>()->eventReceiverMask = 1;
  EXPECT_EQ(WidgetCamera::Raycast(world, {60, 50}), nullptr);
  // With the covering widget out of the way, the hit reaches the camera below, whose own mask is
  // unchanged.
  EXPECT_EQ(WidgetCamera::Raycast(world, {110, 50}), front);
}

TEST_F(CameraTest, WithoutAnEngineCameraItsOwnSizeAndDepthServe) {
  auto* root = world.CreateGameObject("bare");
  auto* cam = world.CreateGameObject("Camera", root->transform())->AddComponent<WidgetCamera>();
  // The size is half the height: 2 units share 100 pixels.
  cam->orthographicSize = 1;  // 100 pixels high: 50 pixels to a unit
  cam->SetDepth(3);
  EXPECT_EQ(cam->depth(), 3);
  // (150 - 100) / 50 = 1 across and (100 - 50) / 50 = 1 up, measured from the screen's centre.
  EXPECT_EQ(cam->ScreenToWorldPoint({150, 100}), glm::vec3(1, 1, 0));
  auto* b = MakeButton(root, "b", {1, 0, 0}, 1, 1, 0);
  b->GetComponent<AtlasSprite>()->SetDimensions(2, 2);
  // Screen (150, 60) is world (1, 0.2), inside the 2 x 2 sprite centred on (1, 0).
  EXPECT_EQ(WidgetCamera::Raycast(world, {150, 60}), b);
}

TEST_F(CameraTest, PointerIsOverUIOnlyWhenPresentAndOverAReceiver) {
  auto* root = MakeRoot("root", 0);
  MakeButton(root, "b", {0, 0, 0}, 20, 20, 0);
  EXPECT_FALSE(WidgetCamera::IsPointerOverUI(world));
  WidgetCamera::PointerMove(world, {100, 50});
  EXPECT_TRUE(WidgetCamera::IsPointerOverUI(world));
  EXPECT_EQ(WidgetCamera::hoveredObject()->name(), "b");
  WidgetCamera::PointerMove(world, {10, 50});
  EXPECT_FALSE(WidgetCamera::IsPointerOverUI(world));
  WidgetCamera::PointerMove(world, {100, 50});
  // The pointer was last over the button, so only its leaving can make the next answer false.
  WidgetCamera::PointerLeave(world);
  EXPECT_FALSE(WidgetCamera::IsPointerOverUI(world));
}

TEST_F(CameraTest, TapClicksDragDropsAndReleaseElsewhereDoesNotClick) {
  auto* root = MakeRoot("root", 0);
  MakeButton(root, "a", {-50, 0, 0}, 20, 20, 0);
  MakeButton(root, "b", {50, 0, 0}, 20, 20, 0);
  WidgetCamera::PointerDown(world, {50, 50});
  WidgetCamera::PointerMove(world, {52, 50});  // under the drag threshold
  WidgetCamera::PointerUp(world, {52, 50});
  // A movement of 2 pixels still counts as a tap, so the click follows the release.
  EXPECT_EQ(events, (std::vector<std::string>{"a.down", "a.up", "a.click"}));
  events.clear();
  WidgetCamera::PointerDown(world, {50, 50});
  // 50 pixels start the drag, even though the pointer is now over no widget.
  WidgetCamera::PointerMove(world, {100, 50});
  EXPECT_EQ(WidgetCamera::draggedObject()->name(), "a");
  WidgetCamera::PointerUp(world, {150, 50});
  // The release comes before the drop, and the end of the drag is last. The drop target is found
  // at the release position, with no move there first, and no click is sent.
  EXPECT_EQ(events, (std::vector<std::string>{"a.down", "a.dragstart", "a.up", "b.drop:a", "a.dragend"}));
}

TEST_F(CameraTest, ButtonRunsItsActionsUnlessDisabled) {
  auto* root = MakeRoot("root", 0);
  auto* go = MakeButton(root, "ok", {0, 0, 0}, 20, 20, 0);
  auto* button = go->AddComponent<WidgetButton>();
  int clicks = 0;
  button->AddOnClick([&] {
    ++clicks;
    // The running button can be read here during its actions; the last line of the test checks
    // that it is cleared afterwards.
    EXPECT_EQ(WidgetButton::current, button);
  });
  world.Step(0.016);
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(clicks, 1);
  WidgetCamera::PointerDown(world, {100, 50});
  EXPECT_EQ(button->state(), WidgetButton::State::Pressed);
  WidgetCamera::PointerUp(world, {100, 50});
  EXPECT_EQ(clicks, 2);
  button->SetIsEnabled(false);
  EXPECT_FALSE(button->Press());
  // The disabled colour is on the sprite at once, with no step in between.
  EXPECT_EQ(go->GetComponent<AtlasSprite>()->color(), button->disabledColor);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(WidgetButton::current, nullptr);
}

}  // namespace

namespace {

TEST_F(CameraTest, TheFramesInputDrivesThePointer) {
  auto source = std::make_shared<ScriptedInputSource>();
  Input::SetSource(source);
  // Connects the input to this world, so that its steps turn scripted frames into pointer calls.
  Input::Attach(world);
  auto* root = MakeRoot("root", 0);
  auto* go = MakeButton(root, "ok", {0, 0, 0}, 20, 20, 0);
  int clicks = 0;
  go->AddComponent<WidgetButton>()->AddOnClick([&] { ++clicks; });

  // Each EndFrame closes one scripted frame, which the following step plays. Press and release
  // need separate frames here, so that the pressed state can be seen between them.
  source->TouchDown(0, {100, 50}).EndFrame();
  world.Step(0.016);
  EXPECT_TRUE(WidgetCamera::IsPointerOverUI(world));
  EXPECT_EQ(WidgetCamera::pressedObject(), go);
  source->TouchUp(0).EndFrame();
  world.Step(0.016);
  EXPECT_EQ(clicks, 1);
  world.Step(0.016);
  EXPECT_FALSE(WidgetCamera::IsPointerOverUI(world));  // no finger down, no mouse seen

  source->TouchDown(0, {10, 10}).EndFrame();  // off the button
  world.Step(0.016);
  EXPECT_FALSE(WidgetCamera::IsPointerOverUI(world));
  source->TouchUp(0).EndFrame();
  world.Step(0.016);

  // Unlike a finger, a mouse counts as present with no button held, so hovering alone puts the
  // pointer over the UI.
  source->MouseMove({100, 50}).EndFrame();
  world.Step(0.016);
  EXPECT_TRUE(WidgetCamera::IsPointerOverUI(world));
  source->MouseDown(0).EndFrame();
  world.Step(0.016);
  source->MouseUp(0).EndFrame();
  world.Step(0.016);
  EXPECT_EQ(clicks, 2);
  source->MouseMove({190, 90}).EndFrame();
  world.Step(0.016);
  EXPECT_FALSE(WidgetCamera::IsPointerOverUI(world));
  // Two full clicks, one by touch and one by mouse; the touch beside the button left no event.
  EXPECT_EQ(events, (std::vector<std::string>{"ok.down", "ok.up", "ok.click", "ok.down", "ok.up", "ok.click"}));
  // The source is static and would otherwise go on feeding later tests.
  Input::Reset();
}

}  // namespace
