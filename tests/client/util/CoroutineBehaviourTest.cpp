/*
 * Follows routines started on a game object through ObjectExtension, which adds a
 * CoroutineBehaviour component per start and runs the routine on it. When the routine reaches its
 * end the component removes itself, so counting hosts after a world step shows whether that
 * happened. Early ends, such as a destroyed or inactive object or a throwing factory, are checked
 * for what they leave behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/util/CoroutineBehaviour.h"
#include "client/util/ObjectExtension.h"
#include "engine/core/World.h"

using HelpLuaCommon::CoroutineBehaviour;
using HelpLuaCommon::ObjectExtension;

namespace {

class CoroutineBehaviourTest : public ::testing::Test {
 protected:
  engine::World world;
  engine::GameObject* target = world.CreateGameObject("target");
  std::vector<std::string> steps;

  // step0 is recorded within the starting call and each frame then goes one further, so Steps(2)
  // gives step1 in the first frame and end in the second.
  engine::Routine Steps(int frames) {
    for (int i = 0; i < frames; ++i) {
      steps.push_back("step" + std::to_string(i));
      co_await engine::NextFrame{};
    }
    steps.push_back("end");
  }
  size_t Hosts() const { return target->GetComponents<CoroutineBehaviour>().size(); }
};

TEST_F(CoroutineBehaviourTest, TheHostRemovesItselfAfterTheLastStep) {
  auto started = ObjectExtension::StartCoroutineExt(target, Steps(2));
  EXPECT_TRUE(started.IsRunning());
  EXPECT_EQ(Hosts(), 1u);
  world.Step(0.02);
  EXPECT_EQ(Hosts(), 1u);
  world.Step(0.02);
  EXPECT_EQ(steps.back(), "end");
  EXPECT_EQ(Hosts(), 0u);
  EXPECT_NE(world.Find("target"), nullptr);  // only the component goes
}

TEST_F(CoroutineBehaviourTest, EachStartHasItsOwnHost) {
  ObjectExtension::StartCoroutineExt(target, Steps(1));
  ObjectExtension::StartCoroutineExt(target, [this] { return Steps(3); });
  EXPECT_EQ(Hosts(), 2u);
  world.Step(0.02);
  EXPECT_EQ(Hosts(), 1u);
  for (int i = 0; i < 3; ++i) world.Step(0.02);
  EXPECT_EQ(Hosts(), 0u);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "end"), 2);
}

TEST_F(CoroutineBehaviourTest, DestroyingTheObjectEndsTheRoutine) {
  ObjectExtension::StartCoroutineExt(target, Steps(3));
  world.Step(0.02);
  world.Destroy(target);
  world.Step(0.02);  // the destroy happens at the end of this frame, after the routine's step
  // The routine was waiting after step2, so one more frame would have recorded end had it lived
  // on.
  auto before = steps;
  for (int i = 0; i < 4; ++i) world.Step(0.02);
  EXPECT_EQ(steps, before);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "end"), 0);
}

TEST_F(CoroutineBehaviourTest, DeactivatingTheObjectStopsTheRoutineAndLeavesTheHost) {
  ObjectExtension::StartCoroutineExt(target, Steps(2));
  target->SetActive(false);
  for (int i = 0; i < 3; ++i) world.Step(0.02);
  EXPECT_EQ(steps, (std::vector<std::string>{"step0"}));
  // The host goes away when its routine ends, and a stopped routine does not get there.
  EXPECT_EQ(Hosts(), 1u);
}

TEST_F(CoroutineBehaviourTest, ARoutineWithoutWaitsStillRemovesItsHost) {
  auto noWait = [](std::vector<std::string>* out) -> engine::Routine {
    out->push_back("once");
    co_return;
  };
  ObjectExtension::StartCoroutineExt(target, noWait(&steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"once"}));
  world.Step(0.02);
  EXPECT_EQ(Hosts(), 0u);
}

TEST_F(CoroutineBehaviourTest, AFailingFactoryFailsTheCallAndTheHostStays) {
  HelpLuaCommon::EnumeratorDelegate failing = []() -> engine::Routine { throw std::runtime_error("no routine"); };
  EXPECT_THROW(ObjectExtension::StartCoroutineExt(target, failing), std::runtime_error);
  // The host is added before the factory is called, so the exception leaves one without a routine.
  EXPECT_EQ(Hosts(), 1u);
}

TEST_F(CoroutineBehaviourTest, AnInactiveObjectKeepsNoIdleHost) {
  target->SetActive(false);
  auto started = ObjectExtension::StartCoroutineExt(target, Steps(1));
  EXPECT_FALSE(started);
  // Steps(1) was already called for the argument, yet a routine runs nothing until it is started.
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(target->GetComponents<CoroutineBehaviour>().empty());
}

TEST_F(CoroutineBehaviourTest, RunOnAHostAddedByAnotherOwner) {
  auto* host = target->AddComponent<CoroutineBehaviour>();
  host->Run([this] { return Steps(1); });
  world.Step(0.02);
  world.Step(0.02);
  EXPECT_EQ(steps.back(), "end");
  // host points to a removed component by now and must not be used.
  EXPECT_EQ(Hosts(), 0u);
}

}  // namespace
