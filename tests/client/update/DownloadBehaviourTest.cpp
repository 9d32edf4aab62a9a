/*
 * Drives a DownloadBehaviour frame by frame through world.Step and checks how it hands queued
 * tasks to its runners. Several tests make the behaviour, force the network off so that named
 * tasks hang, add tasks, step the world and read counts, progress and the priorities at work. The
 * order matters: the parallel limit is already set from the network when the behaviour is made, so
 * cutting the network afterwards leaves a limit of 3 with tasks that cannot end. DownloadQueue,
 * TransferPlace and LimitFor are tried directly, with no frames stepped.
 */
#include <gtest/gtest.h>

#include "client/update/DownloadBehaviour.h"
#include "tests/client/update/UpdateFixture.h"

using HelpLuaCommon::AssetsRes::DownloadInfo;
using HelpLuaCommon::AssetsRes::MyManifest;

namespace {

class DownloadBehaviourTest : public ::testing::Test, public UpdateFixture {
 protected:
  DownloadBehaviour* MakeBehaviour() { return world.CreateGameObject("Main")->AddComponent<DownloadBehaviour>(); }
  static DownloadInfo Info(const std::string& name, uint32_t priority, uint32_t size = 100) {
    return DownloadInfo(MyManifest::Item(name, priority, size));
  }
  void Add(DownloadBehaviour* b, const std::string& name, uint32_t priority, uint32_t size = 100) {
    // The last argument is true for priorities 0 to 9, the same bound the tests pass as 9 to the
    // counting calls.
    b->AddTask(Info(name, priority, size), [this](const std::string& n, uint32_t) { reported.push_back(n); },
               priority < 10);
  }
  // Lists priorities in runner order, unsorted; a runner without a task is left out.
  std::vector<uint32_t> RunningPriorities(DownloadBehaviour* b) {
    std::vector<uint32_t> out;
    for (const auto& r : b->runners())
      if (r->currentTask()) out.push_back(r->currentTask()->Priority());
    return out;
  }
  std::vector<std::string> reported;
};

TEST_F(DownloadBehaviourTest, RequiredQueuesGoFirstAndBackgroundWaitsBehindTheFirstRunner) {
  auto* b = MakeBehaviour();
  ASSERT_EQ(b->parallelLimit(), 3);
  // Without a network every task waits in its reachability check, so runners stay busy.
  engine::Reachability::Force(engine::NetworkReachability::NotReachable);
  Add(b, "a", 0);
  Add(b, "b", 0);
  Add(b, "c", 5);
  Add(b, "d", 40);
  EXPECT_EQ(b->GetRequiredTasksCount(9), 3);
  EXPECT_EQ(b->GetTotalTasksCount(), 4);
  // a, b and c lie within priority 9, so the size is 3 * 100 = 300; d, at 40, is left out.
  EXPECT_EQ(b->GetDownloadSize(9), 300u);
  EXPECT_FLOAT_EQ(b->WholeProcess(), 0.0f);
  // Every free place is filled in the first frame; the background queue still waits.
  world.Step(0.05);
  EXPECT_EQ(RunningPriorities(b), (std::vector<uint32_t>{0, 0, 5}));
  world.Step(0.05);
  EXPECT_EQ(RunningPriorities(b), (std::vector<uint32_t>{0, 0, 5}));
  // The required queues have left the order; only 40 is still outstanding.
  EXPECT_FLOAT_EQ(b->RequiredProcess(), 1.0f);
  // Progress counts tasks that left their queue, not finished ones: nothing has ended, yet 3 of 4
  // gives 0.75.
  EXPECT_FLOAT_EQ(b->WholeProcess(), 0.75f);
  world.Step(0.05);
  EXPECT_EQ(b->RunnerCount(), 3);
}

TEST_F(DownloadBehaviourTest, ClearsAndDisablesItselfWhenEverythingEnded) {
  auto* b = MakeBehaviour();
  b->AddTask(Info("", 0), nullptr, true);  // ends at once: no name
  world.Step(0.05);
  // The first frame ends the task but leaves the behaviour enabled; the second clears and disables
  // it. With no tasks left, progress reads 1.
  EXPECT_EQ(b->RunnerCount(), 0);
  EXPECT_TRUE(b->enabled());
  world.Step(0.05);
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(b->GetTotalTasksCount(), 0);
  EXPECT_FLOAT_EQ(b->WholeProcess(), 1.0f);
}

TEST_F(DownloadBehaviourTest, DisabledBehaviourStartsNoRunner) {
  auto* b = MakeBehaviour();
  engine::Reachability::Force(engine::NetworkReachability::NotReachable);
  Add(b, "a", 0);
  b->SetEnabled(false);
  world.Step(0.05);
  EXPECT_EQ(b->RunnerCount(), 0);
  b->SetEnabled(true);
  world.Step(0.05);
  EXPECT_EQ(b->RunnerCount(), 1);
}

TEST_F(DownloadBehaviourTest, MadeWithoutANetworkItStartsOnceOneIsReachable) {
  engine::Reachability::Force(engine::NetworkReachability::NotReachable);
  auto* b = MakeBehaviour();
  EXPECT_EQ(b->parallelLimit(), 0);
  Add(b, "a", 0);
  Add(b, "b", 0);
  // The limit was 0 at creation, so passing time starts nothing until a network appears.
  StepFor(1);
  EXPECT_EQ(b->RunnerCount(), 0);
  engine::Reachability::Force(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  world.Step(0.05);
  EXPECT_EQ(b->parallelLimit(), 2);
  EXPECT_GE(b->RunnerCount(), 1);
}

TEST_F(DownloadBehaviourTest, ATaskAddedToADrainedQueueIsStillServed) {
  auto* b = MakeBehaviour();
  engine::Reachability::Force(engine::NetworkReachability::NotReachable);
  b->AddTask(Info("", 0), nullptr, true);  // ends at once, so its queue drains and leaves the order
  Add(b, "waiting", 5);                    // keeps a runner busy, so nothing is cleared
  world.Step(0.05);
  world.Step(0.05);
  ASSERT_EQ(RunningPriorities(b), std::vector<uint32_t>{5});
  Add(b, "late", 0);
  world.Step(0.05);
  // The runner with 5 keeps its position and the late task comes after it, so the list is not in
  // priority order.
  EXPECT_EQ(RunningPriorities(b), (std::vector<uint32_t>{5, 0}));
}

TEST_F(DownloadBehaviourTest, QueueNamesAndSizes) {
  DownloadQueue queue(3);
  queue.AddTask(nullptr, Info("dir/a", 3, 10), true);
  queue.AddTask(nullptr, Info("b", 3, 20), true);
  // Names are listed without their folder, while the dequeued task keeps the full "dir/a".
  EXPECT_EQ(queue.TasksName(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(queue.GetDownloadSize(), 30u);
  EXPECT_EQ(queue.Dequeue()->BundleName(), "dir/a");
  EXPECT_EQ(queue.Count(), 1);
  // Dequeuing lowers Count but not TotalCount, which leaves a total to measure progress against.
  EXPECT_EQ(queue.TotalCount(), 2);
  queue.Dequeue();
  EXPECT_EQ(queue.Dequeue(), nullptr);
}

TEST_F(DownloadBehaviourTest, TransferPlacesBoundTheFetchesNotTheRunners) {
  auto* b = MakeBehaviour();
  ASSERT_EQ(b->parallelLimit(), 3);
  // One runner per place and one per file that may decode at once (one by default).
  EXPECT_EQ(b->RunnerLimit(), 4);
  std::vector<TransferPlace> places;
  for (int i = 0; i < 4; ++i) places.push_back(b->TransferPlaceFor());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(places[i].keepWaiting()) << i;
  EXPECT_TRUE(places[3].keepWaiting());
  places[1].Release();
  // Places 0, 2 and 3 now use up the limit of 3, so the request after clear() succeeds only if
  // destruction returned them.
  EXPECT_FALSE(places[3].keepWaiting());
  EXPECT_TRUE(places[3].held());
  places.clear();  // destruction gives the places back
  TransferPlace again = b->TransferPlaceFor();
  EXPECT_FALSE(again.keepWaiting());
}

TEST_F(DownloadBehaviourTest, LimitFollowsTheNetwork) {
  EXPECT_EQ(DownloadBehaviour::LimitFor(static_cast<int>(engine::NetworkReachability::ReachableViaLocalAreaNetwork)), 3);
  EXPECT_EQ(DownloadBehaviour::LimitFor(static_cast<int>(engine::NetworkReachability::ReachableViaCarrierDataNetwork)), 2);
  EXPECT_EQ(DownloadBehaviour::LimitFor(static_cast<int>(engine::NetworkReachability::NotReachable)), 0);
}

}  // namespace
