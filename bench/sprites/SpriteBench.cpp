// 100,000 moving sprites sharing one texture, drawn through their shared mesh, against a plain
// copy of the same vertex bytes and against one mesh and draw call per sprite; and the quadtree's
// area queries against a linear scan of the same rectangles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "client/assets/ImageRes.h"
#include "client/sprites/MySprite.h"
#include "client/sprites/SpriteManager.h"
#include "client/util/QTree.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullRenderBackend.h"

namespace {

using HelpLuaCommon::AssetsRes::ImageRes;
using HelpLuaCommon::Sprites::MySprite;
using HelpLuaCommon::Sprites::SpriteManager;

constexpr int kSprites = 100000;

struct Field {
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  std::vector<engine::Transform*> transforms;
  float t = 0;

  explicit Field(bool ownMeshes) {
    world->MakeCurrent();
    engine::Graphics::SetBackend(std::make_unique<engine::NullRenderBackend>());
    world->CreateGameObject("camera")->AddComponent<engine::Camera>();
    auto image = std::make_shared<ImageRes>("field.png", 64, 64, true, true);
    transforms.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
      MySprite* s = SpriteManager::Instance()->CreateSprite();
      s->SetRes(image);
      s->SetPixelRateX(0.01f);
      if (ownMeshes) s->ChangeToMesh(false);
      transforms.push_back(s->transform());
    }
    world->Step(1.0 / 60);
  }
  ~Field() {
    SpriteManager::Instance()->Clear();
    world.reset();
  }
  // Each sprite moved through its transform's position setter, as a script or component does.
  void Move() {
    t += 1.0f / 60;
    for (int i = 0; i < kSprites; ++i)
      transforms[i]->SetLocalPosition({static_cast<float>(i % 400) * 0.1f + t, static_cast<float>(i / 400) * 0.1f, 0});
  }
  // Kept out of line so a profiler can count one frame's work alone (callgrind --toggle-collect).
  [[gnu::noinline]] void Frame() {
    Move();
    world->Step(1.0 / 60);
  }
  static int DrawCalls() {
    return static_cast<engine::NullRenderBackend&>(engine::Graphics::backend()).counters().drawCalls;
  }
};

void Report(benchmark::State& state, int drawsBefore, int drawsAfter) {
  state.counters["draws_per_frame"] = static_cast<double>(drawsAfter - drawsBefore) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());  // frames
}

void BM_BatchedSpritesFrame(benchmark::State& state) {
  Field field(false);
  const int before = Field::DrawCalls();
  for (auto _ : state) field.Frame();
  Report(state, before, Field::DrawCalls());
}
BENCHMARK(BM_BatchedSpritesFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// The frame's two parts apart: the moves alone, and the frame after them (the sprite pass
// refilling the shared mesh, the upload, the draw).
void BM_BatchedSpritesMovesOnly(benchmark::State& state) {
  Field field(false);
  for (auto _ : state) field.Move();
}
BENCHMARK(BM_BatchedSpritesMovesOnly)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BatchedSpritesPassOnly(benchmark::State& state) {
  Field field(false);
  for (auto _ : state) {
    state.PauseTiming();
    field.Move();
    state.ResumeTiming();
    field.world->Step(1.0 / 60);
  }
}
BENCHMARK(BM_BatchedSpritesPassOnly)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MeshPerSpriteFrame(benchmark::State& state) {
  Field field(true);
  const int before = Field::DrawCalls();
  for (auto _ : state) field.Frame();
  Report(state, before, Field::DrawCalls());
}
BENCHMARK(BM_MeshPerSpriteFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: the moved vertices' bytes (4 positions per sprite) copied once, as an upload would.
void BM_PlainVertexCopy(benchmark::State& state) {
  std::vector<glm::vec3> from(static_cast<size_t>(kSprites) * 4, glm::vec3(1)), to(from.size());
  for (auto _ : state) {
    from[static_cast<size_t>(state.iterations()) % from.size()].x += 1;
    std::memcpy(to.data(), from.data(), from.size() * sizeof(glm::vec3));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainVertexCopy)->Unit(benchmark::kMillisecond)->Iterations(200);

struct Rects {
  std::vector<RectInt> rects, queries;
  Rects() {
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> pos(0, 9990), size(1, 10), qpos(0, 9900), qsize(10, 100);
    for (int i = 0; i < 100000; ++i) rects.emplace_back(pos(rng), pos(rng), size(rng), size(rng));
    for (int i = 0; i < 10000; ++i) queries.emplace_back(qpos(rng), qpos(rng), qsize(rng), qsize(rng));
  }
};

void BM_QTreeInsertAndQuery(benchmark::State& state) {
  Rects data;
  size_t found = 0;
  for (auto _ : state) {
    QTree tree(0, 0, 10000, 10000, 160);
    for (size_t i = 0; i < data.rects.size(); ++i) {
      const auto& r = data.rects[i];
      tree.AddRect(static_cast<int64_t>(i), r.left, r.top, r.width, r.height);
    }
    for (const auto& q : data.queries) found += tree.GetInterects(q.left, q.top, q.width, q.height).size();
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QTreeInsertAndQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LinearScanQuery(benchmark::State& state) {
  Rects data;
  size_t found = 0;
  for (auto _ : state) {
    std::vector<RectInt> stored = data.rects;  // "inserting": keeping the list
    for (const auto& q : data.queries) {
      std::vector<int64_t> ids;
      for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i].Intersect(q)) ids.push_back(static_cast<int64_t>(i));
      found += ids.size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinearScanQuery)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
