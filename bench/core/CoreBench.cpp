// The frame loop's cost per component and per waiting routine, each against the plainest loop
// that does the same work: virtual calls over the same objects, std::function callbacks.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/core/World.h"

namespace {

// Objects, routines or callbacks in each benchmark. Every one multiplies its iterations by this,
// so the rates reported are per item and can be compared.
constexpr int kCount = 10000;

// The body is empty so that what gets measured is the cost of reaching Update, not work done in
// it.
struct Empty : engine::Behaviour {
  void Update() override {}
};

struct Host : engine::Behaviour {};

void BM_WorldStepEmptyUpdate(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kCount; ++i) world.CreateGameObject("o")->AddComponent<Empty>();
  world.Step(0.016);  // runs the Starts
  for (auto _ : state) world.Step(0.016);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WorldStepEmptyUpdate);

// The baseline makes the same objects but never steps the world; it calls Update through base
// pointers, leaving just the loop and the virtual call.
void BM_VirtualUpdateLoop(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Behaviour*> behaviours;
  for (int i = 0; i < kCount; ++i) behaviours.push_back(world.CreateGameObject("o")->AddComponent<Empty>());
  benchmark::DoNotOptimize(behaviours.data());
  for (auto _ : state) {
    for (engine::Behaviour* b : behaviours) b->Update();
    // Keeps the compiler from assuming memory is unchanged between passes and so merging or
    // dropping them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VirtualUpdateLoop);

// Never finishes by itself. It waits before it counts, so the part up to the first wait adds
// nothing; all routines share the caller's counter, which must outlive their last resume.
engine::Routine EveryFrame(long* resumes) {
  for (;;) {
    co_await engine::NextFrame{};
    ++*resumes;
  }
}

void BM_WorldStepRoutinesNextFrame(benchmark::State& state) {
  engine::World world;
  auto* host = world.CreateGameObject("host")->AddComponent<Host>();
  long resumes = 0;
  for (int i = 0; i < kCount; ++i) host->StartCoroutine(EveryFrame(&resumes));
  // One untimed step, so the first frame after starting the routines stays out of the measurement.
  world.Step(0.016);
  for (auto _ : state) world.Step(0.016);
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WorldStepRoutinesNextFrame);

// The baseline for the routines: one indirect call per item that adds to a shared counter, with no
// waiting or scheduling.
void BM_FunctionCallbacks(benchmark::State& state) {
  long calls = 0;
  std::vector<std::function<void()>> callbacks;
  for (int i = 0; i < kCount; ++i) callbacks.emplace_back([&calls] { ++calls; });
  for (auto _ : state) {
    for (auto& callback : callbacks) callback();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FunctionCallbacks);

}  // namespace

BENCHMARK_MAIN();
