/*
 * Checks a table that groups callbacks by frame number and fires a group once per loop when
 * playback reaches or passes its frame. Tests register callbacks built by Record, drive the table
 * with TryCall, and compare the names gathered in calls with the expected order. NewLoop makes
 * fired groups ready again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "client/util/FrameCallbacks.h"

namespace {

class FrameCallbacksTest : public ::testing::Test {
 protected:
  FrameCallbacks table;
  std::vector<std::string> calls;
  // The name is copied into the closure, while calls is reached through the fixture. Copies of one
  // returned callback count as the same registration.
  FrameCallbacks::CallBack Record(std::string name) {
    return FrameCallbacks::CallBack([this, name] { calls.push_back(name); });
  }
};

using Calls = std::vector<std::string>;

TEST_F(FrameCallbacksTest, RepeatedRegistrationIsOneRegistration) {
  auto f = Record("f");
  table.AddCallback(5, f);
  table.AddCallback(5, f);
  EXPECT_EQ(table.GetDesc(5)->CallBackCount(), 1u);
  table.TryCall(5);
  EXPECT_EQ(calls, (Calls{"f"}));
}

TEST_F(FrameCallbacksTest, RepeatedRegistrationMovesToTheEnd) {
  auto f = Record("f");
  auto g = Record("g");
  table.AddCallback(1, f);
  table.AddCallback(1, g);
  table.AddCallback(1, f);
  table.TryCall(1);
  EXPECT_EQ(calls, (Calls{"g", "f"}));
}

TEST_F(FrameCallbacksTest, GroupsFireOncePerLoopWhenReachedOrPassed) {
  table.AddCallback(10, Record("10"));
  table.AddCallback(3, Record("3"));
  struct Step {
    int frame;
    bool newLoop;
    Calls want;
  };
  // Frame 4 passes 3, and frame 12 then passes 10. A second 12 finds both groups fired, and after
  // NewLoop both fire again, 10 first because it was registered first.
  for (const Step& s : {Step{4, false, {"3"}}, Step{12, false, {"10"}}, Step{12, false, {}},
                        Step{12, true, {"10", "3"}}}) {
    calls.clear();
    if (s.newLoop) table.NewLoop();
    table.TryCall(s.frame);
    EXPECT_EQ(calls, s.want) << "TryCall(" << s.frame << ")" << (s.newLoop ? " after NewLoop" : "");
  }
  EXPECT_EQ(table.Frames(), (std::vector<int>{10, 3}));
}

TEST_F(FrameCallbacksTest, SkippedFramesFireInRegistrationOrder) {
  table.AddCallback(5, Record("5"));
  table.AddCallback(2, Record("2"));
  table.TryCall(7);
  EXPECT_EQ(calls, (Calls{"5", "2"}));
}

TEST_F(FrameCallbacksTest, AnEmptiedGroupStaysButNeverFires) {
  auto f = Record("f");
  table.AddCallback(2, f);
  table.RemoveCallback(f);
  ASSERT_NE(table.GetDesc(2), nullptr);
  table.TryCall(2);
  EXPECT_TRUE(calls.empty());
  // An empty group is not marked as called, even though its frame was reached.
  EXPECT_FALSE(table.GetDesc(2)->Called);
}

TEST_F(FrameCallbacksTest, AGroupAddedDuringTryCallFiresInTheSameCall) {
  table.AddCallback(4, FrameCallbacks::CallBack([this] {
    calls.push_back("4");
    // Frame 1 is already behind frame 4, so the running TryCall must also pick up a group added
    // while it walks the table.
    table.AddCallback(1, Record("1"));
  }));
  table.TryCall(4);
  EXPECT_EQ(calls, (Calls{"4", "1"}));
}

TEST_F(FrameCallbacksTest, ChangesDuringAnInvocationApplyFromTheNextOne) {
  auto g = Record("g");
  // f edits its own group while that group is being invoked. The current pass still runs g and
  // leaves out h; the next pass runs h in place of g.
  auto f = FrameCallbacks::CallBack([this, g] {
    calls.push_back("f");
    table.GetDesc(1)->RemoveCallBack(g);
    table.GetDesc(1)->AddCallBack(Record("h"));
  });
  table.AddCallback(1, f);
  table.AddCallback(1, g);
  table.TryCall(1);
  EXPECT_EQ(calls, (Calls{"f", "g"}));
  calls.clear();
  table.GetDesc(1)->Call();
  EXPECT_EQ(calls.front(), "f");
  EXPECT_EQ(calls.back(), "h");
}

TEST_F(FrameCallbacksTest, CallFiresAFiredGroupAgain) {
  table.AddCallback(1, Record("f"));
  table.TryCall(1);
  auto* desc = table.GetDesc(1);
  EXPECT_TRUE(desc->Called);
  // Call ignores the Called flag, which holds back only TryCall.
  desc->Call();
  EXPECT_EQ(calls, (Calls{"f", "f"}));
}

TEST_F(FrameCallbacksTest, AFailingCallbackStopsItsGroupUntilTheNextLoop) {
  table.AddCallback(1, FrameCallbacks::CallBack([] { throw std::runtime_error("boom"); }));
  table.AddCallback(1, Record("after"));
  EXPECT_THROW(table.TryCall(1), std::runtime_error);
  EXPECT_TRUE(calls.empty());
  // The group counts as called although it threw, so the second TryCall neither throws again nor
  // reaches the callback after it.
  EXPECT_TRUE(table.GetDesc(1)->Called);
  table.TryCall(1);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
