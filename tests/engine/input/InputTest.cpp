/*
 * The tests queue events in a ScriptedInputSource, where EndFrame closes one frame's worth, and
 * each World::Step then latches one queued frame into Input. What Input reports is checked between
 * steps, or from behaviours that run inside a step. Input is static, so the fixture resets it
 * around each test and ties it to a source and a World of that test's own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Input::SetSource(source);
    Input::Attach(world);
  }
  // Runs before the fixture's members are destroyed, so Input is reset while world and source
  // still exist.
  void TearDown() override { Input::Reset(); }

  World world;
  std::shared_ptr<ScriptedInputSource> source = std::make_shared<ScriptedInputSource>();
};

// What a behaviour saw of finger 0 in each of its Updates.
struct TouchWatcher : Behaviour {
  std::vector<Touch> seen;
  std::vector<int> counts;
  void Update() override {
    // counts grows on every Update but seen only when there is a touch, so an index into seen
    // matches the frame number only up to the first frame without one.
    counts.push_back(Input::touchCount());
    if (Input::touchCount() > 0) seen.push_back(Input::GetTouch(0));
  }
};

TEST_F(InputTest, TouchPhasesDeltasAndRemovalAfterRelease) {
  auto* watcher = world.CreateGameObject("w")->AddComponent<TouchWatcher>();
  source->TouchDown(0, {10, 20}).EndFrame();
  source->EndFrame();  // held still
  // Two moves in one frame are reported as one: the delta is (20, 25) - (10, 20) = (10, 5), not
  // the last move's (5, 5).
  source->TouchMove(0, {15, 20}).TouchMove(0, {20, 25}).EndFrame();
  // A release can carry a new position, so the Ended touch still has a delta: 22 - 20 = 2 in x.
  source->TouchUp(0, {22, 25}).EndFrame();
  // An empty frame, in which the ended touch is gone and the count falls to 0.
  source->EndFrame();
  for (int i = 0; i < 5; ++i) world.Step(0.1);

  EXPECT_EQ(watcher->counts, (std::vector<int>{1, 1, 1, 1, 0}));
  struct Want {
    TouchPhase phase;
    glm::vec2 position, delta;
  };
  std::vector<Want> want = {{TouchPhase::Began, {10, 20}, {0, 0}},
                            {TouchPhase::Stationary, {10, 20}, {0, 0}},
                            {TouchPhase::Moved, {20, 25}, {10, 5}},
                            {TouchPhase::Ended, {22, 25}, {2, 0}}};
  ASSERT_EQ(watcher->seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(watcher->seen[i].phase, want[i].phase) << "frame " << i;
    EXPECT_EQ(watcher->seen[i].position, want[i].position) << "frame " << i;
    EXPECT_EQ(watcher->seen[i].deltaPosition, want[i].delta) << "frame " << i;
  }
  // The frame held still does not restart the clock, so the time covers two steps of 0.1.
  EXPECT_NEAR(watcher->seen[2].deltaTime, 0.2, 1e-6);  // down at frame 1, moved at frame 3
}

TEST_F(InputTest, AReleaseInTheFrameOfThePressIsSeenOneFrameLater) {
  // Both events sit in the same frame. Input shows the press in the first step and holds the
  // release back until the second, so a reader that polls once a frame sees Began as well as
  // Ended.
  source->TouchDown(3, {1, 1}).TouchUp(3);
  world.Step(0.02);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  world.Step(0.02);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  world.Step(0.02);
  EXPECT_EQ(Input::touchCount(), 0);
  // An index at or past touchCount throws, so callers have to check the count first.
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, TapCountsQuickTapsAtTheSamePlace) {
  // A tap adds to the count only if it comes soon enough (0.3) and near enough (50) after the
  // earlier one.
  Input::SetMultiTapLimits(0.3, 50);
  auto tap = [&](glm::vec2 at, int forced = 0) {
    // A tap is two frames and two steps. The count is read between them, while the touch is in its
    // press frame; a forced value other than 0 replaces Input's own count.
    source->TouchDown(0, at, forced).EndFrame().TouchUp(0).EndFrame();
    world.Step(0.05);
    int count = Input::GetTouch(0).tapCount;
    world.Step(0.05);
    return count;
  };
  EXPECT_EQ(tap({100, 100}), 1);
  // 10 away from the first tap, and the next one is about 11 away from this, both inside the limit
  // of 50.
  EXPECT_EQ(tap({110, 100}), 2);
  EXPECT_EQ(tap({100, 105}), 3);
  EXPECT_EQ(tap({300, 100}), 1);  // too far
  // Ten steps of 0.05 leave 0.5 without a tap, more than the 0.3 allowed, so the same place starts
  // again at 1.
  for (int i = 0; i < 10; ++i) world.Step(0.05);
  EXPECT_EQ(tap({300, 100}), 1);  // too late
  EXPECT_EQ(tap({300, 100}, 5), 5);  // as the source reports it
}

TEST_F(InputTest, TwoFingersAndCancel) {
  source->TouchDown(0, {0, 0}).TouchDown(1, {50, 50}).EndFrame();
  source->TouchMove(1, {60, 50}).EndFrame();
  source->TouchCancel(0).EndFrame();
  world.Step(0.02);
  ASSERT_EQ(Input::touchCount(), 2);
  world.Step(0.02);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  world.Step(0.02);
  // A cancelled finger stays in the list for one frame, as a released one does, and is gone in the
  // next.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  world.Step(0.02);
  ASSERT_EQ(Input::touchCount(), 1);
  // Finger 1 has moved down to index 0: an index is a place in the current list, and only fingerId
  // identifies a finger across frames.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
}

TEST_F(InputTest, MouseButtonsScrollAndAxes) {
  source->MouseMove({5, 5}).MouseDown(0).Scroll(0.5f).EndFrame();
  source->MouseMove({8, 9}).EndFrame();
  // Button 1 goes down and up within one frame. Unlike a touch, its release is not put off: both
  // edges show in the same frame and the button never reads as held.
  source->MouseUp(0).MouseDown(1).MouseUp(1).EndFrame();
  struct Frame {
    bool held0, down0, up0, down1, up1;
    float scroll, dx;
  };
  // dx is the change since the frame before: 5 from the starting 0, then 8 - 5 = 3. The last row
  // has no queued frame behind it, so edges, scroll and movement must fall back to nothing.
  std::vector<Frame> want = {{true, true, false, false, false, 0.5f, 5},
                             {true, false, false, false, false, 0, 3},
                             {false, false, true, true, true, 0, 0},
                             {false, false, false, false, false, 0, 0}};
  for (size_t i = 0; i < want.size(); ++i) {
    world.Step(0.02);
    const Frame& w = want[i];
    EXPECT_EQ(Input::GetMouseButton(0), w.held0) << i;
    EXPECT_EQ(Input::GetMouseButtonDown(0), w.down0) << i;
    EXPECT_EQ(Input::GetMouseButtonUp(0), w.up0) << i;
    EXPECT_EQ(Input::GetMouseButtonDown(1), w.down1) << i;
    EXPECT_EQ(Input::GetMouseButtonUp(1), w.up1) << i;
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), w.scroll) << i;
    EXPECT_EQ(Input::GetAxis("Mouse X"), w.dx) << i;
  }
  // Unlike the deltas, the position holds its last value when no events come.
  EXPECT_EQ(Input::mousePosition(), glm::vec3(8, 9, 0));
  EXPECT_FALSE(Input::GetMouseButton(7));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, KeysHeldPressedAndReleased) {
  // The second EndFrame closes a frame without events, in which the key must still be held but no
  // longer count as just pressed.
  source->KeyDown(KeyCode::Escape).EndFrame().EndFrame().KeyUp(KeyCode::Escape).EndFrame();
  world.Step(0.02);
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  world.Step(0.02);
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::anyKeyDown());
  world.Step(0.02);
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, Gyroscope) {
  Input::SetGyroEnabled(true);
  glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0, 0, 1));
  source->Gyro(turned, {0, 0, 1}, {0, 0, -1}, {0.1f, 0, 0});
  world.Step(0.02);
  EXPECT_TRUE(Input::gyro().enabled);
  // Compared exactly, so the reading has to pass through Input unchanged.
  EXPECT_EQ(Input::gyro().attitude, turned);
  EXPECT_EQ(Input::gyro().rotationRate, glm::vec3(0, 0, 1));
  EXPECT_EQ(Input::gyro().gravity, glm::vec3(0, 0, -1));
}

// Start, Update and routines of one frame all read the input latched at its start.
TEST_F(InputTest, LatchedBeforeStartAndHeldForTheWholeFrame) {
  struct Reader : Behaviour {
    std::vector<int> counts;
    void Start() override { counts.push_back(Input::touchCount()); }
    void Update() override { counts.push_back(Input::touchCount()); }
    void LateUpdate() override { counts.push_back(Input::touchCount()); }
  };
  auto* reader = world.CreateGameObject("r")->AddComponent<Reader>();
  source->TouchDown(0, {1, 1});
  world.Step(0.02);
  // One entry each from Start, Update and LateUpdate, in the object's first step.
  EXPECT_EQ(reader->counts, (std::vector<int>{1, 1, 1}));
  // The step took the queued press although no EndFrame closed its frame.
  EXPECT_EQ(source->PendingFrames(), 0u);
}

TEST_F(InputTest, NoSourceMeansNoInput) {
  // Replaces the source set in SetUp; a step without any source must still run.
  Input::SetSource(nullptr);
  world.Step(0.02);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::anyKey());
}

}  // namespace
