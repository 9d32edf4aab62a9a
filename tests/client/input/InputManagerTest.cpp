/*
 * Plays scripted touches, mouse moves and keys into InputManager and compares the actions it hands
 * to its receiver. ScriptedInputSource queues input frame by frame, World::Step consumes one frame
 * and runs the touch recogniser, and the mouse recogniser runs only when a test calls
 * ProcessMouse. Recorder keeps the actions in order, so most checks compare a list of ids and then
 * look into single actions. Input is static, hence the reset before and after a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/input/IA_OnePointClick.h"
#include "client/input/IA_OnePointDrag.h"
#include "client/input/IA_TwoPointDrag.h"
#include "client/input/IA_TwoPointDragExit.h"
#include "client/input/InputActionID.h"
#include "client/input/InputManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"

using engine::Input;
using engine::KeyCode;
using engine::ScriptedInputSource;
using Ids = std::vector<int>;

namespace {

constexpr int PRESS = InputActionID::IA_ONEPOINT_PRESS;
constexpr int CLICK = InputActionID::IA_ONEPOINT_CLICK;
constexpr int DCLICK = InputActionID::IA_ONEPOINT_DOUBLECLICK;
constexpr int DRAG = InputActionID::IA_ONEPOINT_DRAG;
constexpr int EXIT = InputActionID::IA_ONEPOINT_DRAG_EXIT;
constexpr int DRAG2 = InputActionID::IA_TWOPOINT_DRAG;
constexpr int EXIT2 = InputActionID::IA_TWOPOINT_DRAG_EXIT;
constexpr int CLICK2 = InputActionID::IA_TWOPOINT_CLICK;
constexpr int DCLICK2 = InputActionID::IA_TWOPOINT_DOUBLECLICK;
constexpr int THREE = InputActionID::IA_THREE_CLICK;

// Both a component and a receiver, so that it can live on a game object and be destroyed with it.
struct Recorder : engine::Behaviour, InputHandler {
  std::vector<std::shared_ptr<InputAction>> actions;
  void AddInputAction(std::shared_ptr<InputAction> action) override { actions.push_back(std::move(action)); }
  Ids ids() const {
    Ids out;
    for (auto& a : actions) out.push_back(a->id);
    return out;
  }
  template <class T>
  const T& As(size_t i) const {
    // A wrong index or a wrong action type throws, which fails the test instead of reading a bad
    // object.
    return dynamic_cast<const T&>(*actions.at(i));
  }
};

class InputManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    // The source and the world are attached before the manager is added, so its first frame
    // already reads scripted input.
    Input::SetSource(source);
    Input::Attach(world);
    manager = go->AddComponent<InputManager>();
    recorder = go->AddComponent<Recorder>();
    manager->AttachInputHandler(recorder);
  }
  void TearDown() override { Input::Reset(); }

  // Steps one frame per scripted frame (the touch recogniser runs in Update).
  void Run(double dt = 0.02) {
    while (source->PendingFrames() > 0) world.Step(dt);
  }
  // Steps frames running the mouse recogniser after each.
  void RunMouse(int frames, double dt = 0.02) {
    for (int i = 0; i < frames; ++i) {
      // The step comes first, so that ProcessMouse sees the input of the frame just begun.
      world.Step(dt);
      manager->ProcessMouse();
    }
  }

  engine::World world;
  std::shared_ptr<ScriptedInputSource> source = std::make_shared<ScriptedInputSource>();
  // Built from world, so it has to stay declared after it.
  engine::GameObject* go = world.CreateGameObject("input");
  InputManager* manager = nullptr;
  Recorder* recorder = nullptr;
};

TEST_F(InputManagerTest, ATapYieldsPressThenClickAtTheReleasePosition) {
  // The release is about 12 pixels from the press, still a click, and the action reports (112,
  // 101) rather than the press position.
  source->TouchDown(0, {100, 100}).EndFrame().TouchMove(0, {110, 100}).EndFrame().TouchUp(0, {112, 101}).EndFrame();
  Run();
  ASSERT_EQ(recorder->ids(), (Ids{PRESS, CLICK}));
  EXPECT_EQ(recorder->As<IA_OnePointClick>(1).pos, glm::vec2(112, 101));
  EXPECT_FALSE(recorder->actions[1]->used);
}

TEST_F(InputManagerTest, TheDragThresholdIsFortyPixelsFromThePress) {
  struct Case {
    float distance;
    Ids want;
  };
  // With 39 the farthest point is (39, 1), about 39.01 pixels away, so it stays a click. With 40
  // the second move reaches the threshold, which counts as crossed, and the third move adds
  // another drag. With 80 the first move is already at 40, giving three drags.
  for (const Case& c : {Case{39, {PRESS, CLICK}}, Case{40, {PRESS, DRAG, DRAG, EXIT}}, Case{80, {PRESS, DRAG, DRAG, DRAG, EXIT}}}) {
    recorder->actions.clear();
    source->TouchDown(0, {0, 0}).EndFrame();
    source->TouchMove(0, {c.distance / 2, 0}).EndFrame();
    source->TouchMove(0, {c.distance, 0}).EndFrame();  // the frame that crosses the threshold
    source->TouchMove(0, {c.distance, 1}).EndFrame();
    // The additional empty frame lets the touch disappear before the next case starts.
    source->TouchUp(0).EndFrame().EndFrame();
    Run(1.0);  // slow taps, so each one counts as a first tap
    EXPECT_EQ(recorder->ids(), c.want) << c.distance << " pixels";
  }
}

TEST_F(InputManagerTest, DragsCarryTheTouchMovement) {
  // No release is scripted, so the drag is still running at the end. The second action's delta is
  // the step from (50, 0) to (55, 3), over one frame of 0.02 s.
  source->TouchDown(0, {0, 0}).EndFrame().TouchMove(0, {50, 0}).EndFrame().TouchMove(0, {55, 3}).EndFrame();
  Run();
  ASSERT_EQ(recorder->ids(), (Ids{PRESS, DRAG, DRAG}));
  const auto& second = recorder->As<IA_OnePointDrag>(2);
  EXPECT_EQ(second.pos, glm::vec2(55, 3));
  EXPECT_EQ(second.deltaPos, glm::vec2(5, 3));
  EXPECT_NEAR(second.deltaTime, 0.02, 1e-6);
  EXPECT_TRUE(manager->onePointDragging());
}

TEST_F(InputManagerTest, ReleasesByTapCount) {
  struct Case {
    int tapCount;
    glm::vec2 release;
    Ids want;
  };
  // A single tap released 50 pixels away is no click, and with no move frame in between no drag
  // began either. A double tap has no such distance test. Tap counts of 3 and 4 leave only the
  // press.
  for (const Case& c : {Case{1, {10, 0}, {PRESS, CLICK}}, Case{1, {50, 0}, {PRESS}}, Case{2, {50, 0}, {PRESS, DCLICK}},
                        Case{3, {0, 0}, {PRESS}}, Case{4, {0, 0}, {PRESS}}}) {
    recorder->actions.clear();
    source->TouchDown(0, {0, 0}, c.tapCount).EndFrame().TouchUp(0, c.release).EndFrame().EndFrame();
    Run();
    EXPECT_EQ(recorder->ids(), c.want) << "tap count " << c.tapCount << " released at " << c.release.x;
  }
}

TEST_F(InputManagerTest, ASecondQuickTapIsADoubleClick) {
  source->TouchDown(0, {10, 10}).EndFrame().TouchUp(0).EndFrame();
  source->TouchDown(0, {12, 10}).EndFrame().TouchUp(0).EndFrame();
  // The taps begin two frames, 0.1 s, apart. The first click is reported at once and not taken
  // back, unlike the mouse, which waits before it decides.
  Run(0.05);
  EXPECT_EQ(recorder->ids(), (Ids{PRESS, CLICK, PRESS, DCLICK}));
}

TEST_F(InputManagerTest, TwoFingersDragWhenOneMovesMoreThanAPixel) {
  source->TouchDown(0, {0, 0}).TouchDown(1, {100, 0}).EndFrame();
  source->EndFrame();                                          // held still
  source->TouchMove(1, {101, 0}).EndFrame();                   // one pixel: nothing
  source->TouchMove(0, {3, 4}).TouchMove(1, {103, 0}).EndFrame();  // drag
  source->TouchUp(1).EndFrame();                               // lifting one ends it
  source->EndFrame();
  Run();
  // Two fingers that land together yield no one-finger press.
  ASSERT_EQ(recorder->ids(), (Ids{DRAG2, EXIT2}));
  const auto& drag = recorder->As<IA_TwoPointDrag>(0);
  EXPECT_EQ(drag.pos0, glm::vec2(3, 4));
  EXPECT_EQ(drag.pos1, glm::vec2(103, 0));
  EXPECT_EQ(drag.deltaPos0, glm::vec2(3, 4));
  EXPECT_EQ(drag.deltaPos1, glm::vec2(2, 0));
  // Finger 0 last changed when it landed, three frames earlier, so its time is 3 x 0.02 s. Finger
  // 1 moved in the frame before, so its time is 0.02 s and its delta is 103 - 101 = 2.
  EXPECT_NEAR(drag.deltaTime0, 0.06, 1e-6);
  EXPECT_NEAR(drag.deltaTime1, 0.02, 1e-6);
  const auto& exit = recorder->As<IA_TwoPointDragExit>(1);
  // The exit repeats the positions of the last drag.
  EXPECT_EQ(exit.pos0, glm::vec2(3, 4));
  EXPECT_EQ(exit.pos1, glm::vec2(103, 0));
  EXPECT_FALSE(manager->twoPointDragging());
}

TEST_F(InputManagerTest, LiftingOneOfTwoStillFingersYieldsNothing) {
  // No drag had begun, so there is none to end, and the finger that stays down does not start a
  // press either.
  source->TouchDown(0, {0, 0}).TouchDown(1, {100, 0}).EndFrame().EndFrame().TouchCancel(0).EndFrame().EndFrame();
  Run();
  EXPECT_TRUE(recorder->ids().empty());
}

TEST_F(InputManagerTest, ThreeFingersEveryFrameFourNever) {
  // Two frames with three fingers give two actions; the two frames after the fourth finger lands
  // add none.
  source->TouchDown(0, {0, 0}).TouchDown(1, {10, 0}).TouchDown(2, {20, 0}).EndFrame().EndFrame();
  source->TouchDown(3, {30, 0}).EndFrame().EndFrame();
  Run();
  EXPECT_EQ(recorder->ids(), (Ids{THREE, THREE}));
}

TEST_F(InputManagerTest, NothingIsRecognisedWithoutFocusAReceiverOrOverTheUI) {
  struct Case {
    const char* what;
    bool focus;
    bool attached;
    bool overUI;
    size_t want;
  };
  // The normal case wants two actions, press and click. Mouse focus gates touches too, and
  // attaching a null receiver turns recognition off.
  for (const Case& c : {Case{"normal", true, true, false, 2}, Case{"no mouse focus", false, true, false, 0},
                        Case{"no receiver", true, false, false, 0}, Case{"over the UI", true, true, true, 0}}) {
    recorder->actions.clear();
    manager->SetMouseFocus(c.focus);
    manager->AttachInputHandler(c.attached ? recorder : nullptr);
    manager->SetPointerOverUITest([&] { return c.overUI; });
    source->TouchDown(0, {0, 0}).EndFrame().TouchUp(0).EndFrame().EndFrame();
    Run(1.0);
    EXPECT_EQ(recorder->actions.size(), c.want) << c.what;
  }
}

TEST_F(InputManagerTest, ByDefaultFramesOverAWidgetAreLeftToTheUI) {
  // A UI root whose camera maps the 200 x 100 screen one pixel to one unit, with a widget at
  // its centre that receives the pointer.
  engine::WidgetCamera::ResetPointer();
  engine::Screen::SetResolution(200, 100);
  auto* root = world.CreateGameObject("WidgetRoot");
  root->AddComponent<engine::WidgetPanel>();
  auto* cameraObject = world.CreateGameObject("Camera", root->transform());
  cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(50);
  cameraObject->AddComponent<engine::WidgetCamera>();
  auto* widget = world.CreateGameObject("Button", root->transform())->AddComponent<engine::AtlasSprite>();
  // The widget covers x from 90 to 110 and y from 40 to 60, so (100, 50) hits it and (10, 10) does
  // not.
  widget->SetDimensions(20, 20);
  widget->SetRaycastTarget(true);

  source->TouchDown(0, {100, 50}).EndFrame().TouchUp(0).EndFrame().EndFrame();  // on the widget
  Run(1.0);
  EXPECT_EQ(recorder->ids(), Ids{});
  source->TouchDown(0, {10, 10}).EndFrame().TouchUp(0).EndFrame().EndFrame();  // beside it
  Run(1.0);
  EXPECT_EQ(recorder->ids(), (Ids{PRESS, CLICK}));
  // Pointer state and resolution are static and would otherwise carry over into later tests.
  engine::WidgetCamera::ResetPointer();
  engine::Screen::SetResolution(1080, 1920);
}

TEST_F(InputManagerTest, WithoutMouseFocusMouseQueriesAreOff) {
  source->MouseDown(0).Scroll(1.5f);
  world.Step(0.02);
  EXPECT_TRUE(manager->MouseButton(0));
  EXPECT_TRUE(manager->MouseButtonDown(0));
  EXPECT_EQ(manager->GetMouseAxis(), 1.5f);
  // The gate hides the state from the queries without clearing it. At the end the release shows up
  // as soon as focus returns, with no frame in between.
  manager->SetMouseFocus(false);
  EXPECT_FALSE(manager->MouseButton(0));
  EXPECT_FALSE(manager->MouseButtonDown(0));
  EXPECT_EQ(manager->GetMouseAxis(), 0.0f);
  source->MouseUp(0);
  world.Step(0.02);
  EXPECT_FALSE(manager->MouseButtonUp(0));
  manager->SetMouseFocus(true);
  EXPECT_TRUE(manager->MouseButtonUp(0));
}

TEST_F(InputManagerTest, StartRestoresBothFocusGates) {
  auto* other = world.CreateGameObject("other")->AddComponent<InputManager>();
  other->SetMouseFocus(false);
  other->SetKeyBoardFocus(false);
  // The first frame runs Start, which switches both gates on again, so a focus set before that
  // frame is lost.
  world.Step(0.02);
  EXPECT_TRUE(other->MouseFocus());
  EXPECT_TRUE(other->KeyBoardFocus());
}

TEST_F(InputManagerTest, ADestroyedReceiverIsNotCalled) {
  auto* other = world.CreateGameObject("receiver")->AddComponent<Recorder>();
  manager->AttachInputHandler(other);
  // Nothing detaches the receiver first; the manager has to notice by itself that it is gone.
  world.DestroyImmediate(other->gameObject());
  source->TouchDown(0, {0, 0});
  world.Step(0.02);  // would use freed memory if the receiver were still called
  EXPECT_EQ(manager->inputHandler(), nullptr);
  manager->AttachInputHandler(recorder);
  // Detaching something other than the current receiver leaves that one attached.
  manager->DetachInputHandler(nullptr);
  EXPECT_EQ(manager->inputHandler(), recorder);
  manager->DetachInputHandler(recorder);
  EXPECT_EQ(manager->inputHandler(), nullptr);
}

TEST_F(InputManagerTest, LogicalKeys) {
  constexpr int kJump = 7, kFire = 8;
  // Before a map is set, lookups answer false or None instead of failing.
  EXPECT_FALSE(manager->GetKey(kJump));
  EXPECT_EQ(manager->GetKeyCode(kJump), KeyCode::None);
  EXPECT_FALSE(manager->ContainsKey(kJump));
  std::map<int, KeyCode> map{{kJump, KeyCode::Space}, {kFire, KeyCode::F}};
  manager->SetKeyMap(map);
  manager->SetKeyMap(nullptr);  // ignored
  EXPECT_TRUE(manager->ContainsKey(kFire));
  // Replaces F for this logical key, so pressing F below no longer triggers it.
  manager->SetKeyCode(kFire, KeyCode::Return);
  EXPECT_EQ(manager->GetKeyCode(kFire), KeyCode::Return);

  source->KeyDown(KeyCode::Space).KeyDown(KeyCode::F);
  world.Step(0.02);
  EXPECT_TRUE(manager->GetKey(kJump));
  EXPECT_TRUE(manager->GetKeyDown(kJump));
  EXPECT_FALSE(manager->GetKey(kFire));  // now mapped to Return
  EXPECT_TRUE(manager->AnyKey());
  EXPECT_TRUE(manager->AnyKeyDown());
  // Keyboard focus gates the logical keys but not AnyKey.
  manager->SetKeyBoardFocus(false);
  EXPECT_FALSE(manager->GetKey(kJump));
  EXPECT_TRUE(manager->AnyKey());  // not gated
  manager->SetKeyBoardFocus(true);
  source->KeyUp(KeyCode::Space);
  world.Step(0.02);
  EXPECT_TRUE(manager->GetKeyUp(kJump));
  // The release is still current in this frame, but without a mapping the query turns false at
  // once.
  manager->RemoveKeyCode(kJump);
  EXPECT_FALSE(manager->GetKeyUp(kJump));
  EXPECT_FALSE(manager->ContainsKey(kJump));
}

// Mouse recogniser: left button one-point, right button two-point.

TEST_F(InputManagerTest, MouseClickIsDecidedAfterTheDoubleClickWindow) {
  // Three frames: move, press, release. The click is held back after the release because a second
  // press could still make it a double click. It is undecided after 0.02 s and reported by 0.04 s.
  source->MouseMove({20, 20}).EndFrame().MouseDown(0).EndFrame().MouseUp(0).EndFrame();
  RunMouse(3);
  EXPECT_EQ(recorder->ids(), (Ids{PRESS}));
  EXPECT_TRUE(manager->clickPending());
  RunMouse(1);  // 0.02 s: still inside the window
  EXPECT_EQ(recorder->ids(), (Ids{PRESS}));
  RunMouse(1);  // 0.04 s
  EXPECT_EQ(recorder->ids(), (Ids{PRESS, CLICK}));
  EXPECT_EQ(recorder->As<IA_OnePointClick>(1).pos, glm::vec2(20, 20));
  EXPECT_EQ(manager->activeButton(), 0);
}

TEST_F(InputManagerTest, MouseDoubleClickAndRightClicks) {
  struct Case {
    const char* what;
    int button;
    bool second;
    Ids want;
  };
  // The right button has no press action, so a single click gives only CLICK2. A second click
  // inside the window replaces the pending single click instead of following it.
  for (const Case& c : {Case{"left double", 0, true, {PRESS, PRESS, DCLICK}}, Case{"right single", 1, false, {CLICK2}},
                        Case{"right double", 1, true, {DCLICK2}}}) {
    recorder->actions.clear();
    source->MouseDown(c.button).EndFrame().MouseUp(c.button).EndFrame();
    // Press and release share one frame, which keeps the second click inside the window.
    if (c.second) source->MouseDown(c.button).MouseUp(c.button).EndFrame();
    RunMouse(c.second ? 3 : 2);
    // Five more frames, 0.1 s, outlast the window, so a late single click would show up here.
    RunMouse(5);
    EXPECT_EQ(recorder->ids(), c.want) << c.what;
  }
}

TEST_F(InputManagerTest, MouseClickNeedsTheMouseWithinFourPixelsOfThePress) {
  struct Case {
    float x;
    Ids want;
  };
  // The limit itself is excluded: 3.9 pixels is a click and 4.0 is not. What counts is where the
  // mouse is when the window ends, since the release itself was at the press position.
  for (const Case& c : {Case{3.9f, {PRESS, CLICK}}, Case{4.0f, {PRESS}}}) {
    recorder->actions.clear();
    source->MouseMove({0, 0}).EndFrame().MouseDown(0).EndFrame().MouseUp(0).EndFrame();
    source->MouseMove({c.x, 0}).EndFrame();  // moved with no button held, inside the window
    RunMouse(4);
    RunMouse(3);
    EXPECT_EQ(recorder->ids(), c.want) << c.x;
  }
}

TEST_F(InputManagerTest, MouseDragsWithEitherButton) {
  struct Case {
    int button;
    Ids want;
  };
  // The release that ends a drag also starts a click decision: the left click then fails its
  // distance test, the right click has none.
  for (const Case& c : {Case{0, {PRESS, DRAG, DRAG, EXIT}}, Case{1, {DRAG2, DRAG2, EXIT2, CLICK2}}}) {
    recorder->actions.clear();
    // Moving back to the origin before the press keeps the previous case's end position out of
    // this drag.
    source->MouseMove({0, 0}).EndFrame().MouseDown(c.button).EndFrame();
    source->MouseMove({10, 0}).EndFrame();
    source->MouseMove({15, 2}).EndFrame();
    source->MouseUp(c.button).EndFrame();
    RunMouse(5);
    RunMouse(5);
    EXPECT_EQ(recorder->ids(), c.want) << "button " << c.button;
    EXPECT_FALSE(manager->mouseDragging());
  }
  // The recorder still holds the right-button case, so index 1 is its second drag. The mouse
  // supplies one position for both points, and the delta is (15, 2) - (10, 0).
  ASSERT_GE(recorder->actions.size(), 2u);
  const auto& drag = recorder->As<IA_TwoPointDrag>(1);
  EXPECT_EQ(drag.pos0, glm::vec2(15, 2));
  EXPECT_EQ(drag.pos1, glm::vec2(15, 2));
  EXPECT_EQ(drag.deltaPos0, glm::vec2(5, 2));
  EXPECT_NEAR(drag.deltaTime0, 0.02, 1e-5);
}

}  // namespace
