/*
 * Gives dialog tests a world, template sources that build boxes and toasts in it on request, and a
 * small string table. UICommon asks the sources by template name and receives a finished, active
 * object tree. Run then advances the world in fixed frames, so timers and tweens progress without
 * real time passing.
 */
#pragma once
// Box and toast templates built the way the templates in the content are laid out, handed to
// UICommon as its template sources.
#include <gtest/gtest.h>

#include <string>

#include "client/text/LocalizationManager.h"
#include "client/ui/MessageBox.h"
#include "client/ui/ToastUI.h"
#include "client/ui/UICommon.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScaleTween.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"

class DialogTest : public ::testing::Test {
 protected:
  // UICommon is reset first, so that nothing shown by an earlier test remains. The sources capture
  // this fixture, and teardown therefore detaches them, after a reset made while the world still
  // exists.
  void SetUp() override {
    UICommon::Reset();
    UICommon::SetTemplateSource([this](std::string_view name) -> engine::GameObject* {
      // Counts requests for unknown names too, but not those to the built-in source below.
      ++templatesMade;
      if (name == UICommon::kMessageBoxTemplate) return BuildBox("MessageBox(Clone)");
      if (name == UICommon::kToastTemplate) return BuildToast();
      return nullptr;
    });
    UICommon::SetBuiltInTemplateSource([this](std::string_view name) -> engine::GameObject* {
      return name == UICommon::kBuiltInMessageBoxTemplate ? BuildBox("BuiltInBox") : nullptr;
    });
    LocalizationManager::Clear();
    LocalizationManager::SetTableSource([](std::string_view name) -> std::optional<std::string> {
      if (name != "string_zh_CN.txt") return std::nullopt;
      return R"([["ask_leave_game","Leave?"],["yes","Yes"],["no","No"],["gameTips_1","tip one"],)"
             R"(["gameTips_2","tip two"],["gameTips_3","tip three"],["gameTips_4","tip four"]])";
    });
  }
  void TearDown() override {
    UICommon::Reset();
    UICommon::SetTemplateSource(nullptr);
    UICommon::SetBuiltInTemplateSource(nullptr);
    LocalizationManager::SetTableSource(nullptr);
    LocalizationManager::Clear();
  }

  engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    return world.CreateGameObject(name, parent->transform());
  }

  // The root stays inactive until the parts are linked, so that the components wake with their
  // references set. Both template sources leave outSideClosed false.
  engine::GameObject* BuildBox(const char* name, bool outSideClosed = false) {
    auto* root = world.CreateGameObject(name);
    root->SetActive(false);
    root->AddComponent<engine::WidgetPanel>();
    auto* cameraObject = Child(root, "Camera");
    cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(640);
    auto* box = root->AddComponent<MessageBox>();
    box->uiCamera = cameraObject->AddComponent<engine::WidgetCamera>();
    auto* mask = Child(root, "Mask");
    mask->AddComponent<engine::AtlasSprite>()->SetRaycastTarget(true);
    box->mask = mask;
    box->titleLabel = Child(root, "Title")->AddComponent<engine::TextLabel>();
    auto* timer = Child(root, "Timer");
    box->timerLabel = timer->AddComponent<engine::TextLabel>();
    // Its own flag stays off, so activating the root does not show the timer.
    timer->SetActive(false);
    for (int n = 1; n <= 2; ++n) {
      auto* b = Child(root, n == 1 ? "Button1" : "Button2");
      b->AddComponent<engine::AtlasSprite>()->SetRaycastTarget(true);
      auto* button = b->AddComponent<MessageBoxButton>();
      button->label = Child(b, "Label")->AddComponent<engine::TextLabel>();
      // Box and button refer to each other, so both must exist before the root is activated.
      button->messageBox = box;
      (n == 1 ? box->button1 : box->button2) = button;
    }
    box->outSideClosed = outSideClosed;
    root->SetActive(true);
    return root;
  }

  engine::GameObject* BuildToast() {
    auto* root = world.CreateGameObject("ToastUI(Clone)");
    root->SetActive(false);
    auto* toast = root->AddComponent<ToastUI>();
    toast->label = Child(root, "Label")->AddComponent<engine::TextLabel>();
    auto* tween = root->AddComponent<engine::ScaleTween>();
    tween->from = glm::vec3(0.0f);
    tween->to = glm::vec3(1.0f);
    // Four frames at the default step of Run.
    tween->duration = 0.2f;
    toast->tweenScale = tween;
    root->SetActive(true);
    return root;
  }

  // Steps the world in frames of `dt` for `seconds`.
  void Run(double seconds, double dt = 0.05) {
    // The tolerance absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which would
    // otherwise cost an eleventh frame for one second. A remainder is rounded up to a full frame,
    // so 0.12 seconds at 0.05 run three.
    for (double t = 0; t < seconds - 1e-9; t += dt) world.Step(dt);
  }

  engine::World world;
  int templatesMade = 0;
};
