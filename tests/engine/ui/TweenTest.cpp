/*
 * Drives tweens by hand: each test builds a ScaleTween on an object in the fixture's own World,
 * advances time with Step, and reads the local x scale back. MakeTween runs from 0 to 1, so with
 * the default easing that scale is the tween's factor itself and can be compared with elapsed time
 * over duration. The cases cover delay, reversing from a finish callback, repeat styles, time
 * scale and easing. The last one starts through ScaleTween::Begin instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/ui/ScaleTween.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
 protected:
  ScaleTween* MakeTween(float duration, float delay) {
    auto* go = world.CreateGameObject("toast");
    auto* t = go->AddComponent<ScaleTween>();
    t->from = glm::vec3(0.0f);
    t->to = glm::vec3(1.0f);
    t->duration = duration;
    t->delay = delay;
    return t;
  }
  float ScaleX(ScaleTween* t) { return t->transform()->localScale().x; }
  World world;
};

TEST_F(TweenTest, ForwardRunsOverItsDurationAndFinishesOnce) {
  auto* t = MakeTween(1.0f, 0.0f);
  int finished = 0;
  t->AddOnFinished([&] { ++finished; });
  world.Step(0.25);
  EXPECT_FLOAT_EQ(ScaleX(t), 0.25f);
  world.Step(0.5);
  EXPECT_FLOAT_EQ(ScaleX(t), 0.75f);
  EXPECT_EQ(finished, 0);
  // Elapsed time reaches 1.25 s here, yet the scale stops at 1 and the tween disables itself, so
  // the later step of 1 s cannot report a second finish.
  world.Step(0.5);
  EXPECT_FLOAT_EQ(ScaleX(t), 1.0f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(t->enabled());
  world.Step(1.0);
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenTest, DelayHoldsTheFactorAndTheRestOfTheFrameCounts) {
  auto* t = MakeTween(1.0f, 0.5f);
  // 7 lies outside the 0 to 1 range, so a write by the waiting tween would show.
  t->transform()->SetLocalScale(glm::vec3(7.0f));
  world.Step(0.25);
  EXPECT_FLOAT_EQ(ScaleX(t), 7.0f);  // untouched while waiting
  EXPECT_FLOAT_EQ(t->delayLeft(), 0.25f);
  world.Step(0.5);  // 0.25 s of delay, then 0.25 s of tween
  EXPECT_FLOAT_EQ(ScaleX(t), 0.25f);
}

TEST_F(TweenTest, ReverseAfterFinishWaitsItsDelayThenRunsBackAndReportsAgain) {
  auto* t = MakeTween(0.5f, 0.0f);
  std::vector<std::string> events;
  Ref<GameObject> go(t->gameObject());
  t->AddOnFinished([&] {
    if (t->direction() == AnimationOrTween::Direction::Forward) {
      events.push_back("shown");
      // The delay is set before PlayReverse, so the way back waits 1.5 s first.
      t->delay = 1.5f;
      // The handler is changed from inside its own call, so the tween must tolerate that while it
      // is still notifying.
      t->SetOnFinished([&] {
        events.push_back("hidden");
        world.Destroy(t->gameObject());
      });
      t->PlayReverse();
    }
  });
  world.Step(0.5);
  EXPECT_EQ(events, std::vector<std::string>{"shown"});
  EXPECT_TRUE(t->enabled());
  EXPECT_EQ(t->direction(), AnimationOrTween::Direction::Reverse);
  for (int i = 0; i < 14; ++i) world.Step(0.1);  // 1.4 s of the delay
  EXPECT_FLOAT_EQ(ScaleX(t), 1.0f);
  world.Step(0.35);  // the last 0.1 s of delay and 0.25 s back
  EXPECT_NEAR(ScaleX(t), 0.5f, 1e-5);
  EXPECT_TRUE(go);
  world.Step(0.25);
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "hidden"}));
  EXPECT_FALSE(go);
}

TEST_F(TweenTest, StylesAndTimeScale) {
  struct Case {
    TweenBase::Style style;
    double step;
    int steps;
    float expected;
  };
  // Five steps make 1.25 s: Loop wraps that to 0.25, PingPong turns round at 1 and is back at
  // 0.75. Eight steps make 2 s, a full trip to 0.
  for (auto c : {Case{TweenBase::Style::Loop, 0.25, 5, 0.25f}, Case{TweenBase::Style::PingPong, 0.25, 5, 0.75f},
                 Case{TweenBase::Style::PingPong, 0.25, 8, 0.0f}}) {
    auto* t = MakeTween(1.0f, 0.0f);
    t->style = c.style;
    for (int i = 0; i < c.steps; ++i) world.Step(c.step);
    EXPECT_NEAR(ScaleX(t), c.expected, 1e-5) << static_cast<int>(c.style) << " " << c.steps;
    EXPECT_TRUE(t->enabled());
    world.DestroyImmediate(t->gameObject());
  }
  auto* scaled = MakeTween(1.0f, 0.0f);
  scaled->ignoreTimeScale = false;
  // The tween that follows the time scale advances by the first argument, 0.5 twice, and the other
  // by the second, 0.25 once.
  world.Step(0.5, 0.25);
  auto* unscaled = MakeTween(1.0f, 0.0f);
  world.Step(0.5, 0.25);
  EXPECT_FLOAT_EQ(ScaleX(scaled), 1.0f);
  EXPECT_FLOAT_EQ(ScaleX(unscaled), 0.25f);
}

TEST_F(TweenTest, EasingMethodsKeepTheirEnds) {
  auto* t = MakeTween(1.0f, 0.0f);
  for (auto m : {TweenBase::Method::Linear, TweenBase::Method::EaseIn, TweenBase::Method::EaseOut,
                 TweenBase::Method::EaseInOut, TweenBase::Method::BounceIn, TweenBase::Method::BounceOut}) {
    t->method = m;
    EXPECT_NEAR(t->Ease(0.0f), 0.0f, 1e-5);
    EXPECT_NEAR(t->Ease(1.0f), 1.0f, 1e-5);
  }
  t->method = TweenBase::Method::EaseIn;
  EXPECT_LT(t->Ease(0.5f), 0.5f);
  t->method = TweenBase::Method::EaseOut;
  EXPECT_GT(t->Ease(0.5f), 0.5f);
}

TEST_F(TweenTest, BeginTweensFromTheCurrentScale) {
  auto* go = world.CreateGameObject("a");
  go->transform()->SetLocalScale(glm::vec3(2.0f));
  auto* t = ScaleTween::Begin(go, 1.0f, glm::vec3(4.0f));
  EXPECT_FLOAT_EQ(ScaleX(t), 2.0f);
  world.Step(0.5);
  EXPECT_FLOAT_EQ(ScaleX(t), 3.0f);
  // A zero duration applies the target at once, without a Step, and the object's existing tween is
  // reused.
  EXPECT_EQ(ScaleTween::Begin(go, 0.0f, glm::vec3(1.0f)), t);
  EXPECT_FLOAT_EQ(ScaleX(t), 1.0f);
}

}  // namespace
