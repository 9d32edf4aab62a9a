/*
 * Exercises UICommon's stack of message boxes: where each new box is placed, what closing one does
 * to the rest, and how buttons, countdown, mask and observers act. Boxes are opened through
 * UICommon, and each takes the next depth offset (steps of 10 from 0) and camera order (steps of 1
 * from 100). Closing a box also closes the ones opened after it and gives their places back. Tests
 * that need time to pass step the fixture's world, since the countdown runs on frames.
 */
#include "DialogFixture.h"

#include <vector>

namespace {

float Offset(MessageBox* box) { return box->transform()->localPosition().z; }
float Order(MessageBox* box) { return box->uiCamera->depth(); }

TEST_F(DialogTest, BoxesStackAndClosingOneClosesTheNewerOnes) {
  auto* a = UICommon::ShowMessageBox("A", "ok", nullptr);
  auto* b = UICommon::ShowMessageBox("B", "ok", nullptr);
  // A Ref, because closing B destroys this box too and the test must be able to ask whether it is
  // gone.
  engine::Ref<MessageBox> c = UICommon::ShowMessageBox("C", "ok", nullptr);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(Offset(a), 0);
  EXPECT_EQ(Order(a), 100);
  EXPECT_EQ(Offset(b), 10);
  EXPECT_EQ(Order(b), 101);
  EXPECT_EQ(Offset(c.Get()), 20);
  EXPECT_EQ(Order(c.Get()), 102);
  EXPECT_EQ(a->uiCamera->cachedCamera()->depth(), 100);  // the engine camera draws in that order
  // Three boxes are open, so the next would get 3 * 10 = 30 and 100 + 3 = 103.
  EXPECT_EQ(UICommon::nextDepthOffset(), 30);
  EXPECT_EQ(UICommon::nextCameraOrder(), 103);

  // Taken before Close, while the raw pointer still refers to a live box.
  engine::Ref<MessageBox> bRef(b);
  b->Close();
  // The Refs are checked after a frame, so the test does not demand that the objects die inside
  // Close itself.
  world.Step(0.016);
  EXPECT_FALSE(bRef);
  EXPECT_FALSE(c);
  EXPECT_EQ(UICommon::openBoxes(), std::vector<MessageBox*>{a});
  EXPECT_EQ(UICommon::nextDepthOffset(), 10);
  EXPECT_EQ(UICommon::nextCameraOrder(), 101);
  // D reuses the place B had, which shows that the counters were wound back and not just the list.
  auto* d = UICommon::ShowMessageBox("D", "ok", nullptr);
  EXPECT_EQ(Offset(d), 10);
  EXPECT_EQ(Order(d), 101);
  EXPECT_EQ(UICommon::topBox(), d);
}

TEST_F(DialogTest, ClosingABoxOffTheStackDestroysItAndKeepsTheStack) {
  auto* a = UICommon::ShowMessageBox("A", "ok", nullptr);
  UICommon::ShowMessageBox("B", "ok", nullptr);
  // Built directly instead of through ShowMessageBox, so it never enters the stack and closing it
  // must not wind the counters back.
  engine::Ref<MessageBox> stray = BuildBox("Stray")->GetComponent<MessageBox>();
  stray->Close();
  world.Step(0.016);
  EXPECT_FALSE(stray);
  EXPECT_EQ(UICommon::openBoxes().size(), 2u);
  EXPECT_EQ(UICommon::openBoxes().front(), a);
  EXPECT_EQ(UICommon::nextDepthOffset(), 20);
  EXPECT_EQ(UICommon::nextCameraOrder(), 102);
}

TEST_F(DialogTest, ABoxDestroyedWithoutClosingFreesItsSlot) {
  UICommon::ShowMessageBox("A", "ok", nullptr);
  auto* b = UICommon::ShowMessageBox("B", "ok", nullptr);
  // This bypasses Close, so the stack has to notice the dead box by itself: C then gets B's place,
  // 10 and 101, instead of 20 and 102.
  world.DestroyImmediate(b->gameObject());  // as a scene change would
  auto* c = UICommon::ShowMessageBox("C", "ok", nullptr);
  EXPECT_EQ(Offset(c), 10);
  EXPECT_EQ(Order(c), 101);
  EXPECT_EQ(UICommon::openBoxes().size(), 2u);
}

TEST_F(DialogTest, OneButtonIsCentredAndTheSecondHidden) {
  auto* box = UICommon::ShowMessageBox("Only one", "ok", nullptr);
  EXPECT_EQ(box->text(), "Only one");
  EXPECT_EQ(box->button1->transform()->localPosition(), UICommon::kSingleButtonPosition);
  EXPECT_FALSE(box->button2->gameObject()->activeSelf());
  EXPECT_EQ(box->buttonLabels(), std::vector<std::string>{"ok"});
  // Button 2 is hidden and button 3 does not exist; both presses are refused with false.
  EXPECT_FALSE(box->PressButton(2));
  EXPECT_FALSE(box->PressButton(3));
}

TEST_F(DialogTest, TwoButtonsSitLeftAndRightAndRunTheirActionsWithTheBox) {
  std::vector<std::string> ran;
  auto* box = UICommon::ShowMessageBox(
      "Two", "retry", [&](MessageBox* b) { ran.push_back("retry:" + b->text()); }, "leave",
      [&](MessageBox* b) {
        ran.push_back("leave");
        b->Close();
      });
  EXPECT_EQ(box->button1->transform()->localPosition(), UICommon::kLeftButtonPosition);
  EXPECT_EQ(box->button2->transform()->localPosition(), UICommon::kRightButtonPosition);
  // The outer parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(box->buttonLabels(), (std::vector<std::string>{"retry", "leave"}));
  world.Step(0.016);
  EXPECT_TRUE(box->PressButton(1));
  EXPECT_TRUE(box->IsOpen());  // an action closes its box only when it says so
  EXPECT_TRUE(box->PressButton(2));
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(ran, (std::vector<std::string>{"retry:Two", "leave"}));
  // No frame was stepped since the press: a closed box leaves the open list at once.
  EXPECT_TRUE(UICommon::openBoxes().empty());
}

TEST_F(DialogTest, CountdownTicksOverVirtualTimeThenHidesAndTheBoxStays) {
  auto* box = UICommon::ShowMessageBox("Closed", "leave", nullptr, std::nullopt, nullptr, 3);
  engine::TextLabel* timer = box->timerLabel.Get();
  std::vector<std::string> shown;
  bool hidden = false;
  for (int frame = 0; frame < 120; ++frame) {  // 6 s in frames of 50 ms
    world.Step(0.05);
    // Records a text only when it differs from the last one, so 120 frames shrink to the distinct
    // values shown.
    if (timer->gameObject()->activeSelf() && (shown.empty() || shown.back() != timer->text()))
      shown.push_back(timer->text());
    // The timer counts as hidden only after it has shown something, so a timer that is inactive
    // before the countdown starts is not mistaken for one that ended.
    if (!shown.empty() && !timer->gameObject()->activeSelf()) hidden = true;
  }
  // "00:00:00" is absent: on reaching zero the timer hides instead of showing it.
  EXPECT_EQ(shown, (std::vector<std::string>{"00:00:03", "00:00:02", "00:00:01"}));
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(box->IsOpen());
  EXPECT_EQ(box->countdown, 0);
}

TEST_F(DialogTest, CountdownChangesEverySecondAndFormatsHours) {
  auto* box = UICommon::ShowMessageBox("Closed", "leave", nullptr, std::nullopt, nullptr, 300);
  world.Step(0.01);
  EXPECT_EQ(box->timerLabel->text(), "00:05:00");
  // 1.01 s after opening, so exactly one second has been taken off.
  Run(1.0, 0.1);
  EXPECT_EQ(box->timerLabel->text(), "00:04:59");
  // 3725 = 1 * 3600 + 2 * 60 + 5.
  EXPECT_EQ(MessageBox::FormatCountdown(3725), "01:02:05");
  EXPECT_EQ(MessageBox::FormatCountdown(0), "00:00:00");
  // No countdown: the timer stays hidden.
  auto* plain = UICommon::ShowMessageBox("Plain", "ok", nullptr);
  world.Step(0.01);
  EXPECT_FALSE(plain->timerLabel->gameObject()->activeSelf());
}

TEST_F(DialogTest, MaskClickClosesOnlyWhenTheTemplateSaysSo) {
  auto* kept = UICommon::ShowMessageBox("Kept", "ok", nullptr);
  world.Step(0.016);
  // Both routes are tried, a click through the widget camera and a direct call to the handler;
  // neither may close the box while outSideClosed is false.
  engine::WidgetCamera::Click(kept->mask.Get());
  kept->OnMaskClick();
  EXPECT_TRUE(kept->IsOpen());
  kept->outSideClosed = true;
  engine::WidgetCamera::Click(kept->mask.Get());
  EXPECT_FALSE(kept->IsOpen());
}

TEST_F(DialogTest, ObserversSeeEveryBoxOpenAndClose) {
  std::vector<std::string> seen;
  int id = UICommon::AddObserver({.onOpen =
                                      [&](MessageBox& b) {
                                        std::string line = "open " + b.text();
                                        for (auto& l : b.buttonLabels()) line += " [" + l + "]";
                                        seen.push_back(line);
                                      },
                                  .onClose = [&](MessageBox& b) { seen.push_back("close " + b.text()); }});
  auto* a = UICommon::ShowMessageBox("A", "retry", nullptr, "leave_game", nullptr);
  UICommon::ShowMessageBoxInInitial("B", "quit", nullptr);
  // Closing A takes B with it, and observers hear of A first, then B.
  a->Close();
  // Removed before C opens, so the expected list has no entry for C.
  UICommon::RemoveObserver(id);
  UICommon::ShowMessageBox("C", "ok", nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"open A [retry] [leave_game]", "open B [quit]", "close A", "close B"}));
}

TEST_F(DialogTest, BuiltInTemplateServesTheFirstScenesAndMissingTemplatesGiveNone) {
  // Comes from the built-in template, as the object's name shows, yet takes an ordinary place on
  // the stack.
  auto* box = UICommon::ShowMessageBoxInInitial("当前网络不可用", "退出", nullptr);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->gameObject()->name(), "BuiltInBox");
  EXPECT_EQ(Order(box), 100);
  UICommon::SetTemplateSource([](std::string_view) { return nullptr; });
  EXPECT_EQ(UICommon::ShowMessageBox("x", "ok", nullptr), nullptr);
  EXPECT_EQ(UICommon::ShowToast("x"), nullptr);
  // An object without a MessageBox component is treated like a missing template.
  UICommon::SetTemplateSource([this](std::string_view) { return world.CreateGameObject("not a box"); });
  EXPECT_EQ(UICommon::ShowMessageBox("x", "ok", nullptr), nullptr);
  // Only the built-in box is open: the failed attempts took no place on the stack.
  EXPECT_EQ(UICommon::openBoxes().size(), 1u);
}

TEST_F(DialogTest, QuitConfirmationAsksAndEndsOrCloses) {
  auto* box = UICommon::AskQuitGame();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), "Leave?");
  EXPECT_EQ(box->buttonLabels(), (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(box->countdown, 0);
  box->PressButton(2);
  EXPECT_FALSE(box->IsOpen());
  EXPECT_FALSE(world.quitRequested());
  // The first box was closed by "No", so a fresh one is asked for to press "Yes".
  UICommon::AskQuitGame()->PressButton(1);
  EXPECT_TRUE(world.quitRequested());
  EXPECT_EQ(world.exitCode(), 0);
}

}  // namespace
