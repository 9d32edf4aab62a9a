/*
 * Checks when a World calls behaviour hooks and how it finds, deactivates, keeps and destroys game
 * objects. Recorder appends one "id.Hook" string per call to the log that the fixture owns,
 * reached through the file-level journal pointer, so a test can compare a whole call sequence at
 * once. Tests that care about one phase clear the log after their setup. Time moves only when a
 * test calls Step with an explicit time step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/LayerNames.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Recorder is created inside AddComponent with no arguments, so it finds the log here. It must be
// set before any Recorder exists, because the hooks use it without a null check.
std::vector<std::string>* journal = nullptr;

// The set of overridden frame hooks matters: the HooksOf test expects exactly Update and
// LateUpdate from this type.
struct Recorder : Behaviour {
  std::string id = "r";
  void Awake() override { journal->push_back(id + ".Awake"); }
  void OnEnable() override { journal->push_back(id + ".OnEnable"); }
  void Start() override { journal->push_back(id + ".Start"); }
  void Update() override { journal->push_back(id + ".Update"); }
  void LateUpdate() override { journal->push_back(id + ".LateUpdate"); }
  void OnDisable() override { journal->push_back(id + ".OnDisable"); }
  void OnDestroy() override { journal->push_back(id + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { journal->push_back(id + (p ? ".Pause" : ".Resume")); }
};

struct Quiet : Behaviour {};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { journal = &log; }
  // Declared before world and therefore destroyed after it, so hooks that run while the world is
  // torn down still have a vector to write to.
  std::vector<std::string> log;
  World world;
};

TEST_F(WorldTest, LifecycleRunsInFrameOrder) {
  auto* go = world.CreateGameObject("a");
  go->AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent because the object is active; Start waits for the
  // next Step.
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  log.clear();
  world.Step(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
  log.clear();
  // The second frame shows that Start is called once only.
  world.Step(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"r.Update", "r.LateUpdate"}));
}

TEST_F(WorldTest, DeferredDestroyWaitsForTheEndOfTheFrame) {
  auto* go = world.CreateGameObject("a");
  auto* r = go->AddComponent<Recorder>();
  // The Refs turn false once their target is gone, while the raw pointers go and r must not be
  // used after the Step below.
  Ref<GameObject> ref(go);
  Ref<Recorder> rref(r);
  world.Destroy(go);
  EXPECT_TRUE(ref);
  log.clear();
  world.Step(0.016);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(rref);
  // An object already marked for destruction still gets its whole frame, even its first Start, and
  // only then OnDisable and OnDestroy.
  EXPECT_EQ(log, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
  EXPECT_EQ(world.Find("a"), nullptr);
}

TEST_F(WorldTest, DestroyImmediateInsideUpdateIsSafe) {
  struct SelfDestroyer : Behaviour {
    int updates = 0;
    void Update() override {
      ++updates;
      // Runs while the world is going through its Update calls, so removal must not upset that
      // loop. No member is touched after this call, since the object may be gone.
      world()->DestroyImmediate(gameObject());
    }
  };
  auto* a = world.CreateGameObject("a");
  a->AddComponent<SelfDestroyer>();
  auto* b = world.CreateGameObject("b");
  b->AddComponent<Recorder>();
  world.Step(0.016);
  world.Step(0.016);
  EXPECT_EQ(world.objects().size(), 1u);
  // One Update per Step for b: removing a in the middle of the first frame neither skipped b nor
  // ran it twice.
  EXPECT_EQ(std::count(log.begin(), log.end(), "r.Update"), 2);
}

TEST_F(WorldTest, InactiveObjectsWaitForAwakeAndDeactivationDisables) {
  auto* parent = world.CreateGameObject("parent");
  auto* child = world.CreateGameObject("child", parent->transform());
  parent->SetActive(false);
  // The child's own flag stays true; only the state combined with its parents turns false.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  child->AddComponent<Recorder>();
  world.Step(0.016);
  // A component added under an inactive parent gets no hook at all, not even Awake.
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  // The delayed Awake and OnEnable run inside SetActive, before any Step.
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  world.Step(0.016);
  log.clear();
  parent->SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable"}));
  // Find passes over objects that are inactive in the hierarchy.
  EXPECT_EQ(world.Find("child"), nullptr);
}

TEST_F(WorldTest, DisabledBehaviourGetsNoUpdateAndStartsWhenEnabled) {
  auto* go = world.CreateGameObject("a");
  auto* r = go->AddComponent<Recorder>();
  // Disabled before its first frame, so Start is still owed and comes with the first enabled
  // frame, after OnEnable.
  r->SetEnabled(false);
  log.clear();
  world.Step(0.016);
  EXPECT_TRUE(log.empty());
  r->SetEnabled(true);
  world.Step(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(WorldTest, BehaviourWithoutOverridesIsNotListedForFrames) {
  EXPECT_EQ(Behaviour::HooksOf<Quiet>(), Behaviour::kNone);
  // Only the per-frame hooks count in the mask: Recorder's Awake, Start and other overrides add no
  // bits.
  EXPECT_EQ(Behaviour::HooksOf<Recorder>(), Behaviour::kUpdate | Behaviour::kLateUpdate);
}

TEST_F(WorldTest, SceneChangeKeepsPersistentObjects) {
  auto* keep = world.CreateGameObject("keep");
  world.DontDestroyOnLoad(keep);
  // The child is never marked itself; it survives, and moves to the persistent scene, through its
  // parent.
  auto* child = world.CreateGameObject("child", keep->transform());
  world.CreateGameObject("gone");
  world.BeginScene("Next");
  EXPECT_EQ(world.Find("gone"), nullptr);
  EXPECT_EQ(world.Find("keep"), keep);
  EXPECT_EQ(world.Find("keep/child"), child);
  EXPECT_EQ(child->scene(), World::kPersistentScene);
}

TEST_F(WorldTest, FindByTagAndLayerNames) {
  auto* go = world.CreateGameObject("cam");
  go->SetTag("MainCamera");
  EXPECT_EQ(world.FindWithTag("MainCamera"), go);
  EXPECT_EQ(LayerNames::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerNames::LayerToName(4), "Water");
  EXPECT_EQ(LayerNames::NameToLayer("NoSuchLayer"), -1);
  // A mask has one bit per layer number, so layer 4 gives 1 << 4 = 16.
  EXPECT_EQ(LayerNames::GetMask({"Water"}), 16);
}

TEST_F(WorldTest, ComponentsByRegisteredName) {
  // The name goes into the shared registry rather than this test's world, and must be there before
  // AddComponent looks it up.
  ComponentRegistry::Instance().Register<Recorder>("Recorder");
  auto* go = world.CreateGameObject("a");
  EXPECT_NE(go->AddComponent("Recorder"), nullptr);
  EXPECT_EQ(go->AddComponent("Missing"), nullptr);
  world.Step(0.016);
  EXPECT_NE(std::find(log.begin(), log.end(), "r.Update"), log.end());
}

TEST_F(WorldTest, ApplicationPauseReachesActiveBehaviours) {
  world.CreateGameObject("a")->AddComponent<Recorder>();
  log.clear();
  // Delivered directly, without a Step.
  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  EXPECT_EQ(log, (std::vector<std::string>{"r.Pause", "r.Resume"}));
}

TEST_F(WorldTest, ThrowingUpdateIsReportedAndTheFrameGoesOn) {
  struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  world.CreateGameObject("a")->AddComponent<Thrower>();
  world.CreateGameObject("b")->AddComponent<Recorder>();
  world.Step(0.016);
  // Finding b's LateUpdate shows that the exception stayed inside Step and that the later phase
  // still ran.
  EXPECT_NE(std::find(log.begin(), log.end(), "r.LateUpdate"), log.end());
}

TEST_F(WorldTest, DelayedDestroyUsesScaledTime) {
  auto* go = world.CreateGameObject("a");
  Ref<GameObject> ref(go);
  world.Destroy(go, 1.0);
  // Nine steps reach 0.9, short of the 1.0 delay. The last step is 0.11 rather than 0.1 because
  // ten additions of 0.1 in double fall just below 1.0, and rounding would then decide the result.
  for (int i = 0; i < 9; ++i) world.Step(0.1);
  EXPECT_TRUE(ref);
  world.Step(0.11);
  EXPECT_FALSE(ref);
}

}  // namespace
