/*
 * Builds message boxes and toasts from the sample content's prefab files and checks that their
 * component references are wired and that they behave as virtual time is stepped. SetUp parses two
 * prefabs and installs a template source that instantiates one of them by name into the fixture's
 * world; the tests then call UICommon and inspect what comes back. A log handler gathers document
 * warnings during loading and the test body, and TearDown fails the test if any arrived. The
 * template source, resources folder and log handler are global, so TearDown has to undo them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/ui/MessageBox.h"
#include "client/ui/ToastUI.h"
#include "client/ui/UICommon.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Camera.h"

namespace {

const std::string kContent = std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1";

std::shared_ptr<engine::Prefab> ReadPrefab(const std::string& path) {
  // The open is not checked: a missing file simply yields an empty string, which goes to Parse
  // like any other text.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto prefab = engine::Prefab::Parse(path, text.str(), nullptr, &error);
  // EXPECT rather than ASSERT, because ASSERT needs a void function. A null result is returned and
  // later becomes a null template.
  EXPECT_TRUE(prefab) << path << ": " << error;
  return prefab;
}

// The sample content's templates: the built-in box from the resources folder, the box and the
// toast of the "global_p" bundle from their prefab files.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the prefabs are read, so that warnings logged while parsing are caught as
    // well as those from instantiation.
    logHandler = engine::EngineLog::AddHandler([this](const std::string& text, const std::string&, engine::LogType) {
      if (text.find("Document:") != std::string::npos) documentWarnings.push_back(text);
    });
    UICommon::RegisterComponentTypes();
    UICommon::Reset();
    engine::Resources::SetFolder(kContent + "/resources");
    boxPrefab = ReadPrefab(kContent + "/hotres/prefabs/MessageBox.prefab");
    toastPrefab = ReadPrefab(kContent + "/hotres/prefabs/ToastUI.prefab");
    UICommon::SetTemplateSource([this](std::string_view name) -> engine::GameObject* {
      // Every name other than the toast's gets the box prefab, so a misspelt name would still
      // produce a box.
      auto& prefab = name == UICommon::kToastTemplate ? toastPrefab : boxPrefab;
      return prefab ? prefab->Instantiate(nullptr, &world) : nullptr;
    });
  }
  void TearDown() override {
    engine::EngineLog::RemoveHandler(logHandler);
    // Every component and field the templates name is known.
    EXPECT_TRUE(documentWarnings.empty()) << documentWarnings.front();
    UICommon::Reset();
    // The installed source captures this fixture and its world, so it must not outlive them.
    UICommon::SetTemplateSource(nullptr);
    engine::Resources::SetFolder({});
  }

  int logHandler = 0;
  std::vector<std::string> documentWarnings;
  engine::World world;
  std::shared_ptr<engine::Prefab> boxPrefab;
  std::shared_ptr<engine::Prefab> toastPrefab;
};

// A failed ASSERT returns from this helper only; the calling test carries on with its next line.
void ExpectWired(MessageBox* box) {
  ASSERT_TRUE(box);
  ASSERT_TRUE(box->titleLabel);
  ASSERT_TRUE(box->timerLabel);
  ASSERT_TRUE(box->button1);
  ASSERT_TRUE(box->button2);
  ASSERT_TRUE(box->uiCamera);
  ASSERT_TRUE(box->mask);
  EXPECT_EQ(box->button1->messageBox.Get(), box);
  EXPECT_TRUE(box->button1->label);
  EXPECT_TRUE(box->button1->sprite);
  EXPECT_FALSE(box->outSideClosed);
}

TEST_F(TemplateTest, WithoutBundlesTheBundleManagerFallsBackToTheBuiltInBox) {
  UICommon::SetTemplateSource(nullptr);
  world.MakeCurrent();
  MessageBox* box = UICommon::ShowMessageBox("text", "ok", nullptr);
  ExpectWired(box);
  EXPECT_EQ(box->gameObject()->name(), "MessageBox(Clone)");
}

TEST_F(TemplateTest, BuiltInBoxServesTheFirstScene) {
  MessageBox* box = UICommon::ShowMessageBoxInInitial("当前网络不可用", "退出", nullptr);
  ExpectWired(box);
  EXPECT_EQ(box->text(), "当前网络不可用");
  EXPECT_EQ(box->buttonLabels(), std::vector<std::string>{"退出"});
  EXPECT_EQ(box->uiCamera->cachedCamera()->depth(), 100);
}

TEST_F(TemplateTest, BundleBoxStacksAndCountsDown) {
  MessageBox* a = UICommon::ShowMessageBox("first", "retry", nullptr, "leave_game", nullptr);
  // No second label, so a single centred button, and a countdown of 2 seconds.
  MessageBox* b = UICommon::ShowMessageBox("closed", "leave_game", nullptr, std::nullopt, nullptr, 2);
  ExpectWired(a);
  ExpectWired(b);
  EXPECT_EQ(a->button1->transform()->localPosition(), UICommon::kLeftButtonPosition);
  EXPECT_EQ(b->button1->transform()->localPosition(), UICommon::kSingleButtonPosition);
  // One box is already open at depth 0 and camera order 100, so the second lands one step further:
  // 10 and 101.
  EXPECT_EQ(b->transform()->localPosition().z, 10);
  EXPECT_EQ(b->uiCamera->cachedCamera()->depth(), 101);
  world.Step(0.02);
  EXPECT_TRUE(b->timerLabel->gameObject()->activeSelf());
  EXPECT_EQ(b->timerLabel->text(), "00:00:02");
  // 60 steps of 0.05 s make 3 s, well past the 2-second countdown.
  for (int i = 0; i < 60; ++i) world.Step(0.05);
  EXPECT_FALSE(b->timerLabel->gameObject()->activeSelf());
  EXPECT_TRUE(b->PressButton(1));  // no action: nothing happens, the box stays
  EXPECT_TRUE(b->IsOpen());
}

TEST_F(TemplateTest, ToastFromTheTemplateAppearsAndExpires) {
  // Held by Ref, which turns false once the toast is destroyed; a raw pointer could not be tested
  // after that.
  engine::Ref<ToastUI> toast = UICommon::ShowToast("No network");
  ASSERT_TRUE(toast);
  ASSERT_TRUE(toast->tweenScale);
  EXPECT_EQ(toast->text(), "No network");
  // 0.25 s, just past the 0.2 s the toast takes to scale in.
  for (int i = 0; i < 5; ++i) world.Step(0.05);
  EXPECT_NEAR(toast->tweenScale->transform()->localScale().x, 1.0f, 1e-4);
  for (int i = 0; i < 30; ++i) world.Step(0.05);  // 1.75 s: still up
  EXPECT_TRUE(toast);
  for (int i = 0; i < 10; ++i) world.Step(0.05);  // 2.25 s: gone
  EXPECT_FALSE(toast);
}

}  // namespace
