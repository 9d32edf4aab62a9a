#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/boot/Initial.h"
#include "client/boot/LoginProcess.h"
#include "client/ui/MessageBox.h"
#include "client/ui/UICommon.h"
#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"
#include "engine/android/FakeBridgeClass.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/web/Reachability.h"

namespace {

using engine::NetworkReachability;

struct LoginBar {
  engine::World world;
  LoginProcess* bar = nullptr;
  engine::AtlasSprite* sprite = nullptr;
  engine::GameObject* effect = nullptr;

  LoginBar() {
    auto* root = world.CreateGameObject("Bar");
    sprite = world.CreateGameObject("Fill", root->transform())->AddComponent<engine::AtlasSprite>();
    sprite->transform()->SetLocalPosition({-400, 0, 0});
    effect = world.CreateGameObject("End", root->transform());
    auto* light = world.CreateGameObject("Light", root->transform());
    bar = root->AddComponent<LoginProcess>();
    bar->processUI = sprite;
    bar->processEffect = effect;
    bar->processLight = light->transform();
  }
};

TEST(LoginProcess, TheBarIgnoresProgressUntilItsFirstFrame) {
  LoginBar scene;
  scene.bar->SetProcess(0.5f);
  EXPECT_EQ(scene.bar->currentWidth(), 0);
  // The same SetProcess call has an effect only once a frame has run. Half progress then gives
  // 430, so the full bar is 860 wide, and the end effect sits at the fill's width.
  scene.world.Step(1.0 / 30);
  scene.bar->SetProcess(0.5f);
  EXPECT_EQ(scene.bar->currentWidth(), 430);
  EXPECT_EQ(scene.sprite->width(), 430);
  EXPECT_FLOAT_EQ(scene.effect->transform()->localPosition().x, 430);
  // One step adds 2 to the current width, 430 to 432, without a new progress value.
  scene.bar->IncreaseStepProcess();
  EXPECT_EQ(scene.sprite->width(), 432);
}

TEST(LoginProcess, TheLightSweepsAlongTheFilledPartAndStartsAgain) {
  LoginBar scene;
  scene.world.Step(1.0 / 30);
  scene.bar->SetProcess(1.0f);
  float lastPhase = -1;
  bool restarted = false;
  // Three hundred frames of 1/30 s give the sweep ten seconds to wrap. A phase below the previous
  // one counts as the restart, and lastPhase begins at -1 so that a first phase of 0 does not.
  for (int i = 0; i < 300 && !restarted; ++i) {
    scene.world.Step(1.0 / 30);
    float phase = scene.bar->lightPhase();
    if (phase < lastPhase) restarted = true;
    lastPhase = phase;
    EXPECT_LE(phase, 0.9f + 1e-5f);
  }
  EXPECT_TRUE(restarted);
}

TEST(LoginProcess, WideScreensNarrowTheMainCamera) {
  struct Case {
    int width, height;
    float fov;
  };
  // 1536x2048 has a width to height ratio of 0.75 and brings the angle from 60 down to 15;
  // 1080x1920 has 0.5625 and leaves it at 60.
  for (Case c : {Case{1536, 2048, 15}, Case{1080, 1920, 60}}) {
    engine::Screen::SetResolution(c.width, c.height);
    engine::World world;
    auto* cameraObject = world.CreateGameObject("Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetFieldOfView(60);
    // The tagged camera must exist before this line: no frame is stepped, so the angle has to
    // change while the component is being added.
    world.CreateGameObject("Bar")->AddComponent<LoginProcess>();
    EXPECT_FLOAT_EQ(camera->fieldOfView(), c.fov) << c.width << "x" << c.height;
  }
}

class InitialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UICommon::Reset();
    UICommon::RegisterComponentTypes();
    // The built-in box: the box component with its message label is enough to be stacked.
    UICommon::SetBuiltInTemplateSource([](std::string_view) {
      auto* go = engine::World::Current()->CreateGameObject("MessageBox");
      auto* label = engine::World::Current()->CreateGameObject("Title", go->transform())->AddComponent<engine::TextLabel>();
      go->AddComponent<MessageBox>()->titleLabel = label;
      return go;
    });
    // Keeps the text of the opened boxes in order. The callback holds this, so TearDown has to
    // remove it before the fixture goes away.
    observer = UICommon::AddObserver({.onOpen = [this](MessageBox& box) { prompts.push_back(box.text()); }});
    sdk = std::make_shared<engine::FakeBridgeClass>(Initial::kDeviceUtils);
    engine::AndroidBridge::RegisterClass(sdk);
  }
  void TearDown() override {
    UICommon::RemoveObserver(observer);
    UICommon::Reset();
    engine::Reachability::Force(std::nullopt);
    engine::AndroidBridge::ResetClasses();
  }

  engine::World world;
  std::shared_ptr<engine::FakeBridgeClass> sdk;
  std::vector<std::string> prompts;
  int observer = 0;
};

TEST_F(InitialTest, WithoutANetworkThePromptShowsOnceAndTheLoginNeverLoads) {
  // The SDK reports ready from the start, which leaves the network as the only obstacle.
  sdk->Answer("GetKestraSdkInit", engine::BridgeValue(std::string("y")));
  engine::Reachability::Force(NetworkReachability::NotReachable);
  auto* initial = world.CreateGameObject("Initial")->AddComponent<Initial>();
  for (int i = 0; i < 5; ++i) world.Step(1.0 / 30);
  // The network comes back for five more frames, yet the list must still hold one prompt and no
  // coroutine may be running.
  engine::Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  for (int i = 0; i < 5; ++i) world.Step(1.0 / 30);
  EXPECT_EQ(prompts, (std::vector<std::string>{"当前网络不可用"}));
  EXPECT_TRUE(initial->started);
  // Started by the prompt, not by a login load: the readiness test keeps failing the load.
  EXPECT_EQ(initial->RunningCoroutineCount(), 0u);
}

TEST_F(InitialTest, ReadinessIsExactlyTheAnswerY) {
  engine::Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  auto* initial = world.CreateGameObject("Initial")->AddComponent<Initial>();
  // The comparison is exact in case and length, so "Y" and "yes" count as not ready just like "n".
  for (const char* answer : {"n", "Y", "yes", ""}) {
    sdk->Answer("GetKestraSdkInit", engine::BridgeValue(std::string(answer)));
    EXPECT_FALSE(initial->IsSDKInit()) << answer;
  }
  sdk->Answer("GetKestraSdkInit", engine::BridgeValue(std::string("y")));
  EXPECT_TRUE(initial->IsSDKInit());
  EXPECT_TRUE(prompts.empty());
}

TEST_F(InitialTest, AFailingReadinessCallIsLoggedOnce) {
  sdk->Fail("GetKestraSdkInit", "no publisher SDK");
  engine::Reachability::Force(NetworkReachability::ReachableViaLocalAreaNetwork);
  int failures = 0;
  int listener = Logger::AddListener([&](LogLevel level, std::string_view text) {
    // Filtering on level and text keeps unrelated log lines out of the count.
    if (level == LogLevel::Exception && text.find("no publisher SDK") != std::string_view::npos) ++failures;
  });
  world.CreateGameObject("Initial")->AddComponent<Initial>();
  for (int i = 0; i < 10; ++i) world.Step(1.0 / 30);
  Logger::RemoveListener(listener);
  // The call is repeated in each of the ten frames, but only one failure reaches the log.
  EXPECT_EQ(sdk->CallCount("GetKestraSdkInit"), 10u);
  EXPECT_EQ(failures, 1);
}

}  // namespace
