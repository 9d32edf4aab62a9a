/*
 * Loads scenes by name, from a bundle and from the Resources folder, and checks in which frame the
 * switch happens. World::Step drives each asynchronous load: the operation waits at 0.9, replaces
 * the scene during a later step, and then wakes coroutines waiting on it. The fixture sets up both
 * sources for each test and takes them down again.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Asks for the scene from inside a frame and records the frame in which its coroutine resumes. A
// resumedAt of 0 means it has not resumed yet.
struct Waiter : Behaviour {
  std::shared_ptr<AsyncOperation> op;
  unsigned long long resumedAt = 0;
  bool askInUpdate = false;
  Routine Wait() {
    co_await op;
    resumedAt = Time::frameCount();
  }
  void Update() override {
    // Once op is set the request is not repeated, so the load starts a single time.
    if (!askInUpdate || op) return;
    op = SceneManager::LoadSceneAsync("Login");
    StartCoroutine(Wait());
  }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testfiles::Write(dir_ / "res" / "First.scene",
                     testfiles::Bytes(R"({"type":"Scene","objects":[{"name":"Boot"},{"name":"Light"}]})"));
    Resources::SetFolder((dir_ / "res").string());
    BundleWriter writer;
    writer.Add("assets/hotres/scenes/Login.scene",
               testfiles::Bytes(R"({"type":"Scene","objects":[{"name":"Openning","children":[{"name":"Bar"}]},{"name":"UI"}]})"));
    // Has no "objects" array. The writer packs it as plain bytes, and the fault appears only when
    // the scene is loaded.
    writer.Add("assets/hotres/scenes/Broken.scene", testfiles::Bytes(R"({"type":"Scene"})"));
    ASSERT_TRUE(writer.WriteTo((dir_ / "login").string()));
    bundle_ = AssetBundle::Open((dir_ / "login").string(), nullptr);
    ASSERT_TRUE(bundle_);
  }
  // Open bundles and the Resources folder outlive a test object, so both are reset here. One test
  // has already unloaded the bundle by then, so a second Unload must do no harm.
  void TearDown() override {
    bundle_->Unload(false);
    Resources::SetFolder({});
  }
  TestFolder dir_{"engassets-scene"};
  std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace

TEST_F(SceneTest, AsyncLoadReplacesTheSceneInTheFrameAfterTheAskingOneAndKeepsSurvivors) {
  World world;
  GameObject* survivor = world.CreateGameObject("DontDestroyGo");
  // Without this the Waiter would go away with the old scene, and its coroutine could never
  // resume.
  world.DontDestroyOnLoad(survivor);
  auto* waiter = survivor->AddComponent<Waiter>();
  waiter->askInUpdate = true;
  Ref<GameObject> old = world.CreateGameObject("OldSceneObject");

  // Asked during the first frame: read then, and the old scene is drawn to the end of it.
  world.Step(0.02);
  auto op = waiter->op;
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_TRUE(old);
  world.Step(0.02);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_FALSE(old);
  EXPECT_TRUE(world.Find("DontDestroyGo"));
  EXPECT_TRUE(world.Find("Openning/Bar"));
  EXPECT_TRUE(world.Find("UI"));
  EXPECT_EQ(world.currentSceneName(), "Login");
  EXPECT_EQ(world.Find("UI")->scene(), world.currentScene());
  // The load finished in this step, but the waiting coroutine runs only in the next one.
  EXPECT_EQ(waiter->resumedAt, 0u);
  world.Step(0.02);
  EXPECT_EQ(waiter->resumedAt, world.time().frameCount);
}

// With no frame under way there is nothing left to draw, so a single step completes the load.
TEST_F(SceneTest, AsyncLoadAskedBetweenFramesComesWithTheNextFrame) {
  World world;
  world.Step(0.02);
  Ref<GameObject> old = world.CreateGameObject("OldSceneObject");
  auto op = SceneManager::LoadSceneAsync("Login");
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(old);
  world.Step(0.02);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FALSE(old);
  EXPECT_TRUE(world.Find("Openning/Bar"));
}

TEST_F(SceneTest, ActivationWaitsForPermission) {
  World world;
  auto op = SceneManager::LoadSceneAsync("login");
  // Set before the first step, which would otherwise activate the scene.
  op->allowSceneActivation = false;
  for (int i = 0; i < 5; ++i) world.Step(0.02);
  EXPECT_FALSE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  op->allowSceneActivation = true;
  world.Step(0.02);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(world.Find("Openning"));
}

TEST_F(SceneTest, BuiltInScenesAndFailures) {
  World world;
  EXPECT_TRUE(SceneManager::Exists("First"));
  // The synchronous load takes effect at once: Boot is found without a step.
  EXPECT_TRUE(SceneManager::LoadScene("First"));
  EXPECT_TRUE(world.Find("Boot"));
  EXPECT_EQ(world.currentSceneName(), "First");

  // "../res/First" would lead back to the existing First.scene if parent steps were followed, so
  // it must fail because of its form.
  for (const char* name : {"Nowhere", "Broken", "../res/First", ""}) {
    Ref<GameObject> boot = world.Find("Boot");
    auto op = SceneManager::LoadSceneAsync(name);
    // Failure may be reported at once or after a few steps, so the loop stops as soon as the
    // operation is done.
    for (int i = 0; i < 3 && !op->isDone(); ++i) world.Step(0.02);
    EXPECT_TRUE(op->isDone()) << name;
    EXPECT_TRUE(op->failed()) << name;
    EXPECT_FALSE(op->error().empty()) << name;
    EXPECT_TRUE(boot) << name;  // the current scene stays
  }
}

TEST_F(SceneTest, ScenesOfAnUnloadedBundleAreGone) {
  World world;
  bundle_->Unload(false);
  EXPECT_FALSE(SceneManager::Exists("Login"));
  EXPECT_FALSE(SceneManager::LoadScene("Login"));
}
