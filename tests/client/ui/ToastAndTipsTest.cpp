/*
 * Checks the life of a toast and the rotation of loading tips by stepping virtual time and
 * sampling the scale, text and elapsed values between steps. The toast tests follow one timeline:
 * 0.2 s scaling in, 1.5 s waiting, 0.2 s scaling out, then destruction at 1.9 s. The tips test
 * watches many rotations and checks limits and variety instead of an exact sequence.
 */
#include "DialogFixture.h"

#include <set>

#include "client/ui/TipsUI.h"
#include "client/util/MathUtils.h"

namespace {

TEST_F(DialogTest, ToastScalesInStaysThenScalesOutAndExpires) {
  std::vector<std::string> toasts;
  UICommon::AddObserver({.onToast = [&](const std::string& t) { toasts.push_back(t); }});
  engine::Ref<ToastUI> toast = UICommon::ShowToast("connect_not_reachable");
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->text(), "connect_not_reachable");
  EXPECT_EQ(toasts, std::vector<std::string>{"connect_not_reachable"});
  auto scale = [&] { return toast->transform()->localScale().x; };
  // Halfway through the 0.2 s scale-in, hence 0.5.
  Run(0.1);
  EXPECT_NEAR(scale(), 0.5f, 1e-4);
  Run(0.1);
  EXPECT_NEAR(scale(), 1.0f, 1e-4);  // in, and now waiting
  // Now at 1.65 s; the wait ends at 1.7 s.
  Run(1.45);
  EXPECT_NEAR(scale(), 1.0f, 1e-4);
  Run(0.15);  // the last 0.05 s of the wait and 0.1 s out
  EXPECT_NEAR(scale(), 0.5f, 1e-3);
  EXPECT_TRUE(toast);
  // 1.95 s in total, just past the end at 1.9 s.
  Run(0.15);
  EXPECT_FALSE(toast);
}

TEST_F(DialogTest, ToastsLiveSideBySide) {
  engine::Ref<ToastUI> first = UICommon::ShowToast("one");
  Run(1.0);
  engine::Ref<ToastUI> second = UICommon::ShowToast("two");
  Run(1.0);  // the first is 2 s old, past its 1.9 s
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  Run(1.0);
  EXPECT_FALSE(second);
}

TEST_F(DialogTest, TipsRotateEveryFiveSecondsWithoutRepeats) {
  // A fixed seed keeps the order of tips the same from run to run.
  MathUtils::Seed(7);
  auto* go = world.CreateGameObject("Tips");
  auto* label = world.CreateGameObject("Label", go->transform())->AddComponent<engine::TextLabel>();
  // Starts disabled so that the check below proves TipsUI switched it on.
  label->SetEnabled(false);
  auto* tips = go->AddComponent<TipsUI>();
  tips->gameTips = label;
  world.Step(0.1);
  EXPECT_TRUE(label->enabled());
  EXPECT_TRUE(tips->running());
  int first = tips->currentTip();
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 4);
  EXPECT_EQ(label->text(), LocalizationManager::GetString("gameTips_" + std::to_string(first)));
  Run(4.8, 0.1);  // 4.9 s: not yet
  EXPECT_EQ(tips->currentTip(), first);
  std::set<int> seen;
  int previous = first;
  float lastElapsed = tips->elapsed();
  int rotations = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    world.Step(0.1);
    // Elapsed time grows with each frame and falls back only when a new tip is chosen, so a drop
    // marks a rotation.
    if (tips->elapsed() < lastElapsed) {  // the tip was changed this frame
      ++rotations;
      EXPECT_NE(tips->currentTip(), previous);
      EXPECT_GE(tips->currentTip(), 1);
      EXPECT_LE(tips->currentTip(), 4);
      EXPECT_EQ(label->text(), LocalizationManager::GetString("gameTips_" + std::to_string(tips->currentTip())));
      seen.insert(tips->currentTip());
      previous = tips->currentTip();
    }
    lastElapsed = tips->elapsed();
  }
  // 200 s of frames: a change after every 5.1 s.
  EXPECT_GE(rotations, 38);
  // 200 / 5.1 is about 39.2, so the bounds leave one rotation of slack either way.
  EXPECT_LE(rotations, 40);
  EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
