/*
 * Checks how routines are started, resumed, stopped and destroyed. StartCoroutine runs a routine
 * at once up to its first wait; after that World::Step resumes it when the wait is over, or
 * RunWakeups does between frames for work that ends off the main thread. Most tests have their
 * routines append to the shared `steps` list and compare the order. The routines are mostly
 * lambdas, whose captures live in the lambda object and not in the coroutine frame, so each lambda
 * is a named local that has to last as long as its routine may run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// An empty component, there only to own routines.
struct Host : Behaviour {};

// A wait object: the routine that awaits it is held for as long as keepWaiting() returns true.
struct Flag {
  bool wait = true;
  bool keepWaiting() const { return wait; }
};

// The world is declared first because the initializer of `host` uses it. It is also destroyed
// last, after `steps`, so a routine still waiting at the end must not write to `steps` from the
// destructors of its locals.
class RoutineTest : public ::testing::Test {
 protected:
  World world;
  Host* host = world.CreateGameObject("host")->AddComponent<Host>();
  std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrame) {
  auto routine = [this]() -> Routine {
    steps.push_back("a");
    co_await NextFrame{};
    steps.push_back("b");
    co_await NextFrame{};
    steps.push_back("c");
  };
  auto c = host->StartCoroutine(routine());
  // No frame has run yet: the first part ran inside StartCoroutine.
  EXPECT_EQ(steps, (std::vector<std::string>{"a"}));
  world.Step(0.016);
  EXPECT_EQ(steps, (std::vector<std::string>{"a", "b"}));
  world.Step(0.016);
  EXPECT_EQ(steps.back(), "c");
  // The routine ends in the very frame that runs its last statement, without needing another one
  // to be cleared away.
  EXPECT_FALSE(c.IsRunning());
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

TEST_F(RoutineTest, SecondsCountScaledFrameTime) {
  bool done = false;
  auto routine = [&]() -> Routine {
    co_await Seconds{2};
    done = true;
  };
  host->StartCoroutine(routine());
  // 19 * 0.1 = 1.9 seconds is short of 2; the last step brings 2.01, the extra 0.01 keeping
  // rounding errors out of the result.
  for (int i = 0; i < 19; ++i) world.Step(0.1);
  EXPECT_FALSE(done);
  world.Step(0.11);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, WaitObjectsAndPredicates) {
  Flag flag;
  int counter = 0;
  auto routine = [&]() -> Routine {
    // The test changes the flag after this wait has begun, so the wait has to read this very
    // object and not a copy.
    co_await flag;
    steps.push_back("flag");
    co_await Until{[&] { return counter >= 3; }};
    steps.push_back("until");
  };
  host->StartCoroutine(routine());
  world.Step(0.016);
  EXPECT_TRUE(steps.empty());
  flag.wait = false;
  world.Step(0.016);
  EXPECT_EQ(steps, (std::vector<std::string>{"flag"}));
  // The counter rises after each step, so these three steps see 0, 1 and 2; only the step after
  // the loop sees 3 and lets the routine go on.
  for (int i = 0; i < 3; ++i, ++counter) world.Step(0.016);
  world.Step(0.016);
  EXPECT_EQ(steps.back(), "until");
}

TEST_F(RoutineTest, NestedRoutinesResumeTheirParent) {
  auto inner = [this]() -> Routine {
    steps.push_back("inner1");
    co_await NextFrame{};
    steps.push_back("inner2");
  };
  auto outer = [&, this]() -> Routine {
    steps.push_back("outer1");
    // Awaiting a routine directly runs it at once to its first wait, as starting it does; the
    // parent goes on when it ends.
    co_await inner();
    steps.push_back("outer2");
    // The same wait through the handle of a routine started separately.
    co_await host->StartCoroutine(inner());
    steps.push_back("outer3");
  };
  host->StartCoroutine(outer());
  EXPECT_EQ(steps, (std::vector<std::string>{"outer1", "inner1"}));
  world.Step(0.016);
  // A single step finishes the first inner routine, resumes its parent and runs the second inner
  // one to its wait.
  EXPECT_EQ(steps, (std::vector<std::string>{"outer1", "inner1", "inner2", "outer2", "inner1"}));
  world.Step(0.016);
  EXPECT_EQ(steps.back(), "outer3");
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdate) {
  struct Late : Behaviour {
    std::vector<std::string>* steps;
    void LateUpdate() override { steps->push_back("late"); }
  };
  // The pointer has no default, so it is set before the first step calls LateUpdate.
  host->gameObject()->AddComponent<Late>()->steps = &steps;
  auto routine = [this]() -> Routine {
    co_await EndOfFrame{};
    steps.push_back("end");
  };
  host->StartCoroutine(routine());
  world.Step(0.016);
  EXPECT_EQ(steps, (std::vector<std::string>{"late", "end"}));
}

TEST_F(RoutineTest, StopsWithItsHost) {
  struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
  };
  bool localsDestroyed = false;
  auto routine = [&]() -> Routine {
    // Lives in the coroutine frame, so its destructor shows that the frame was destroyed and not
    // merely left suspended.
    Guard guard{&localsDestroyed};
    co_await NextFrame{};
    steps.push_back("never");
  };
  host->StartCoroutine(routine());
  // Takes the host along with its object, so `host` must not be used after this.
  world.DestroyImmediate(host->gameObject());
  world.Step(0.016);
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(localsDestroyed);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedAndWillNotStartOnAnInactiveOne) {
  auto routine = [this]() -> Routine {
    co_await NextFrame{};
    steps.push_back("never");
  };
  host->StartCoroutine(routine());
  host->gameObject()->SetActive(false);
  world.Step(0.016);
  // Deactivation ends the routine for good; activating the object again doesn't bring it back.
  host->gameObject()->SetActive(true);
  world.Step(0.016);
  EXPECT_TRUE(steps.empty());
  host->gameObject()->SetActive(false);
  // The refusal shows as an empty handle.
  EXPECT_FALSE(host->StartCoroutine(routine()));
}

TEST_F(RoutineTest, StopCoroutineAndSelfStop) {
  Coroutine self;
  auto routine = [&]() -> Routine {
    co_await NextFrame{};
    // `self` is assigned only after StartCoroutine returns; the wait above makes sure that has
    // happened. Stopping the running routine doesn't cut it off here: it ends at its next wait.
    host->StopCoroutine(self);
    co_await NextFrame{};
    steps.push_back("never");
  };
  self = host->StartCoroutine(routine());
  world.Step(0.016);
  world.Step(0.016);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  auto bad = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("bad step");
  };
  auto good = [this]() -> Routine {
    co_await NextFrame{};
    co_await NextFrame{};
    steps.push_back("good");
  };
  // The failing routine is started first, so its exception is thrown before the other one's turn
  // in the same pass.
  host->StartCoroutine(bad());
  host->StartCoroutine(good());
  world.Step(0.016);
  world.Step(0.016);
  EXPECT_EQ(steps, (std::vector<std::string>{"good"}));
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

}  // namespace

// The frame-list pass keeps a resumed routine's slot when it waits again; these pin down what
// routines see when others start, stop or change their waits during that pass.
namespace {

// Adds a routine that leaves one numbered entry per frame, which makes the order of resumption
// readable from `steps`.
class RoutinePassTest : public RoutineTest {
 protected:
  // The name is taken by value so that the coroutine frame holds its own copy; a reference to the
  // caller's temporary would dangle after the first wait. With `frames` at 2 it logs name0 and
  // name1 in the next two frames and ends in the second; with 0 it ends at once.
  Routine Ticker(std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
      co_await NextFrame{};
      steps.push_back(name + std::to_string(i));
    }
  }
};

TEST_F(RoutinePassTest, RoutinesKeepTheirOrderAcrossFramesAndWaitKinds) {
  auto mixed = [this]() -> Routine {
    co_await NextFrame{};
    steps.push_back("m0");
    co_await Seconds{0.015};
    steps.push_back("m1");
    co_await EndOfFrame{};
    steps.push_back("m2");
    co_await NextFrame{};
    steps.push_back("m3");
  };
  host->StartCoroutine(Ticker("a", 4));
  host->StartCoroutine(mixed());
  host->StartCoroutine(Ticker("b", 4));
  // The wait for 0.015 seconds begins in frame 1, has 0.01 in frame 2 and 0.02 in frame 3, so m1
  // comes in frame 3, still between a2 and b2. m2 follows at the end of that frame, and m3 comes
  // in frame 4 after b3.
  for (int i = 0; i < 4; ++i) world.Step(0.01);
  // After its end-of-frame wait the mixed routine joins the frame list again at its end.
  EXPECT_EQ(steps, (std::vector<std::string>{"a0", "m0", "b0", "a1", "b1", "a2", "m1", "b2", "m2", "a3", "b3", "m3"}));
  EXPECT_EQ(world.routines().WaitingCount(), 0u);
}

TEST_F(RoutinePassTest, ARoutineStartedDuringThePassWaitsForTheNextFrame) {
  auto starter = [this]() -> Routine {
    co_await NextFrame{};
    // Runs the new routine to its first wait in the middle of the pass. The pass must not resume
    // it again, or late0 would already be logged in this frame.
    host->StartCoroutine(Ticker("late", 2));
    steps.push_back("started");
    co_await NextFrame{};
    steps.push_back("starter");
  };
  host->StartCoroutine(starter());
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"started"}));
  world.Step(0.01);
  // The starter kept its slot when it waited again, so it comes before the routine it started.
  EXPECT_EQ(steps, (std::vector<std::string>{"started", "starter", "late0"}));
  world.Step(0.01);
  EXPECT_EQ(steps.back(), "late1");
}

TEST_F(RoutinePassTest, StoppingRoutinesAheadOfAndBehindTheCurrentOne) {
  Coroutine behind = host->StartCoroutine(Ticker("behind", 5));
  Coroutine ahead;
  auto stopper = [&]() -> Routine {
    co_await NextFrame{};
    steps.push_back("stop");
    // This one has had its turn in the pass, which is why behind0 is logged; the other is still to
    // come and logs nothing.
    host->StopCoroutine(behind);
    host->StopCoroutine(ahead);
  };
  host->StartCoroutine(stopper());
  // Assigned after the stopper has started but before the first step, so the handle is filled in
  // when the stopper reads it.
  ahead = host->StartCoroutine(Ticker("ahead", 5));
  world.Step(0.01);
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"behind0", "stop"}));
  EXPECT_FALSE(behind.IsRunning());
  EXPECT_FALSE(ahead.IsRunning());
  EXPECT_EQ(world.routines().WaitingCount(), 0u);
}

TEST_F(RoutinePassTest, DestroyingAnotherHostDuringThePassStopsItsRoutines) {
  auto* other = world.CreateGameObject("other")->AddComponent<Host>();
  auto killer = [&]() -> Routine {
    co_await NextFrame{};
    // The other host's routine was started later and stands further on in the pass, so it has to
    // be dropped before its turn comes.
    world.DestroyImmediate(other->gameObject());
  };
  host->StartCoroutine(killer());
  other->StartCoroutine(Ticker("other", 3));
  world.Step(0.01);
  world.Step(0.01);
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(world.routines().WaitingCount(), 0u);
}

TEST_F(RoutinePassTest, ANestedRoutineResumesItsParentInTheSamePass) {
  auto parent = [this]() -> Routine {
    co_await NextFrame{};
    // The child starts in frame 1 and takes frames 2 and 3 for its two entries. Its end resumes
    // the parent within frame 3, and the parent's own wait then holds it until frame 4.
    co_await Ticker("child", 2);
    steps.push_back("parent");
    co_await NextFrame{};
    steps.push_back("parent-next");
  };
  host->StartCoroutine(parent());
  world.Step(0.01);  // the child starts and waits
  world.Step(0.01);
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"child0", "child1", "parent"}));
  world.Step(0.01);
  EXPECT_EQ(steps.back(), "parent-next");
}

}  // namespace

// Handles that outlive their routine, several routines waiting on one, and routines stopped or
// failing at awkward moments.
namespace {

// Needs the same ticking routine as the pass tests but shares only their common base.
class RoutineHandleTest : public RoutineTest {
 protected:
  Routine Ticker(std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
      co_await NextFrame{};
      steps.push_back(name + std::to_string(i));
    }
  }
};

TEST_F(RoutineHandleTest, AKeptHandleOutlivesTheRoutineAndItsWorld) {
  Coroutine kept;
  {
    // Destroyed at the end of the block while its routine is still waiting, with `kept` left
    // pointing to that routine.
    World local;
    auto* other = local.CreateGameObject("other")->AddComponent<Host>();
    kept = other->StartCoroutine(Ticker("t", 1));
    Coroutine copy = kept;
    EXPECT_TRUE(copy.IsRunning());
    EXPECT_TRUE(copy == kept);
  }
  // A handle tests true once it has been given a routine, even after that routine is gone;
  // IsRunning tells whether it still goes on.
  EXPECT_TRUE(kept);
  EXPECT_FALSE(kept.IsRunning());
  host->StopCoroutine(kept);  // not this host's: nothing happens
  world.MakeCurrent();
}

TEST_F(RoutineHandleTest, EveryRoutineWaitingOnOneGoesOnWhenItEnds) {
  Coroutine shared = host->StartCoroutine(Ticker("shared", 2));
  // The name is a by-value parameter and so belongs to the coroutine frame; the strings passed in
  // are temporaries.
  auto waiter = [&](std::string name) -> Routine {
    co_await shared;
    steps.push_back(name);
  };
  host->StartCoroutine(waiter("first"));
  host->StartCoroutine(waiter("second"));
  world.Step(0.01);
  world.Step(0.01);
  // Both waiters go on in the frame in which the shared routine ends, in the order in which they
  // began to wait.
  EXPECT_EQ(steps, (std::vector<std::string>{"shared0", "shared1", "first", "second"}));
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

TEST_F(RoutineHandleTest, AStoppedParentStaysStoppedWhileItsChildGoesOn) {
  auto parent = [this]() -> Routine {
    Routine child = Ticker("child", 2);
    co_await std::move(child);
    steps.push_back("parent");
  };
  Coroutine started = host->StartCoroutine(parent());
  // An awaited child counts as a routine of the host beside its parent.
  EXPECT_EQ(host->RunningCoroutineCount(), 2u);
  // Stops the parent alone. The child runs to its end in the second step and must not resume the
  // parent then.
  host->StopCoroutine(started);
  EXPECT_FALSE(started.IsRunning());
  world.Step(0.01);
  world.Step(0.01);
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"child0", "child1"}));
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
}

TEST_F(RoutineHandleTest, AFailingWaitEndsOnlyItsRoutineAndIsReported) {
  std::vector<std::string> errors;
  world.routines().SetErrorSink([&](const std::string& text) { errors.push_back(text); });
  int polls = 0;
  auto failing = [&]() -> Routine {
    co_await While{[&]() -> bool {
      // The first poll keeps the routine waiting and the second throws, so the failure comes out
      // of the wait itself while the scheduler is polling, not out of the routine's body.
      if (++polls > 1) throw std::runtime_error("broken wait");
      return true;
    }};
    steps.push_back("never");
  };
  host->StartCoroutine(failing());
  host->StartCoroutine(Ticker("ok", 2));
  world.Step(0.01);
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"ok0", "ok1"}));
  // The sink gets the exception's text after a prefix, and only once, since the failed routine is
  // no longer polled.
  EXPECT_EQ(errors, (std::vector<std::string>{"routine wait failed: broken wait"}));
  EXPECT_EQ(world.routines().WaitingCount(), 0u);
}

TEST_F(RoutineHandleTest, LocalsThatStopOtherRoutinesAsTheyGo) {
  // Stops another routine from the destructor of a local, so StopCoroutine is entered again while
  // the first stop is still destroying the coroutine frame.
  struct StopOnExit {
    Host* host;
    Coroutine* other;
    ~StopOnExit() { host->StopCoroutine(*other); }
  };
  Coroutine other = host->StartCoroutine(Ticker("other", 5));
  auto guarded = [&]() -> Routine {
    StopOnExit guard{host, &other};
    // Without an end of its own, this routine can only go by being stopped, so the guard's
    // destructor runs from that stop.
    for (;;) co_await NextFrame{};
  };
  Coroutine self = host->StartCoroutine(guarded());
  world.Step(0.01);
  host->StopCoroutine(self);
  EXPECT_FALSE(other.IsRunning());
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"other0"}));
  EXPECT_EQ(world.routines().WaitingCount(), 0u);
}

TEST_F(RoutineHandleTest, ARoutineStoppingAllOfItsHostEndsAtItsNextWait) {
  auto stopper = [this]() -> Routine {
    co_await NextFrame{};
    // Covers the calling routine as well, but its body runs on to the next wait. Routine a has
    // already had its turn in this pass, so a0 is logged; b has not, so b0 is missing.
    host->StopAllCoroutines();
    steps.push_back("still here");
    co_await NextFrame{};
    steps.push_back("never");
  };
  host->StartCoroutine(Ticker("a", 3));
  Coroutine self = host->StartCoroutine(stopper());
  host->StartCoroutine(Ticker("b", 3));
  world.Step(0.01);
  EXPECT_FALSE(self.IsRunning());
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"a0", "still here"}));
  EXPECT_EQ(host->RunningCoroutineCount(), 0u);
  EXPECT_EQ(world.routines().WaitingCount(), 0u);
}

TEST_F(RoutineHandleTest, RoutinesStartedInUpdateWaitTheirFrameButNotTheirTime) {
  struct Starter : Behaviour {
    std::function<void()> onUpdate;
    void Update() override {
      // The callback is emptied before it is called, so it starts its routines in the first frame
      // only, and an Update without one does nothing.
      if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
  };
  auto* starter = host->gameObject()->AddComponent<Starter>();
  auto timed = [this]() -> Routine {
    co_await Seconds{0};
    steps.push_back("seconds");
  };
  starter->onUpdate = [&] {
    host->StartCoroutine(Ticker("frame", 1));
    host->StartCoroutine(timed());
  };
  // Both routines begin to wait during Update. A wait of zero seconds is over in this same frame,
  // while NextFrame must not take the frame it began in.
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"seconds"}));
  world.Step(0.01);
  EXPECT_EQ(steps, (std::vector<std::string>{"seconds", "frame0"}));
}

}  // namespace

// Work that ends off the main thread: between frames only its waiters go on.
struct OffThreadFlag {
  bool wait = true;
  bool keepWaiting() const { return wait; }
  // Marks the type for RunWakeups; waits on a type without it, such as Flag, are polled only
  // during a frame.
  static constexpr bool kEndsOffThread = true;
};

TEST_F(RoutineTest, BetweenFramesOnlyWaitsOnOffThreadWorkGoOn) {
  OffThreadFlag work;
  Flag plain;
  auto onWork = [&]() -> Routine {
    co_await work;
    steps.push_back("work");
    co_await NextFrame{};  // a one-frame wait after a wake-up still takes the next frame
    steps.push_back("next frame");
  };
  auto onPlain = [&]() -> Routine {
    co_await plain;
    steps.push_back("plain");
  };
  host->StartCoroutine(onWork());
  host->StartCoroutine(onPlain());
  world.Step(0.016);
  EXPECT_EQ(world.RunWakeups(), 0u);  // nothing has ended
  work.wait = false;
  plain.wait = false;
  const auto frame = world.time().frameCount;
  // The result counts the routines that went on. The plain flag has ended too, but its routine has
  // to wait for a frame.
  EXPECT_EQ(world.RunWakeups(), 1u);
  EXPECT_EQ(steps, (std::vector<std::string>{"work"}));
  EXPECT_EQ(world.time().frameCount, frame);  // no frame ran
  // The first routine now waits for a frame, so a second call finds nothing to resume.
  EXPECT_EQ(world.RunWakeups(), 0u);
  world.Step(0.016);
  // The last two entries come from one frame in an order this test leaves open, so they are
  // sorted; the first entry stays in place.
  std::sort(steps.begin() + 1, steps.end());
  EXPECT_EQ(steps, (std::vector<std::string>{"work", "next frame", "plain"}));
}

TEST_F(RoutineTest, AWakeUpEndsNestedRoutinesAndTheirParentsGoOn) {
  OffThreadFlag work;
  auto inner = [&]() -> Routine {
    co_await work;
    steps.push_back("inner");
  };
  auto outer = [&]() -> Routine {
    co_await inner();
    steps.push_back("outer");
  };
  auto c = host->StartCoroutine(outer());
  world.Step(0.016);
  work.wait = false;
  // Only the inner routine waits on the work; its end resumes the parent inside this same call,
  // without a frame.
  world.RunWakeups();
  EXPECT_EQ(steps, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_FALSE(c.IsRunning());
}
