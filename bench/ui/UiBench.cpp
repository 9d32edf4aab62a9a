// The UI kit's draw lists: 1,000 sprites of one panel all rebuilt in a frame, against a plain
// copy of the vertex bytes they make; the same panel when nothing changed; and the draw calls of
// the 1,000-widget panel and of the sample's login screen (printed as counters).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/assets/SceneDocument.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/WidgetTypes.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/AtlasSprite.h"

using namespace engine;

namespace {

struct ThousandWidgets {
  World world;
  WidgetPanel* panel = nullptr;
  std::vector<AtlasSprite*> sprites;

  ThousandWidgets() {
    auto* root = world.CreateGameObject("ui");
    auto* cameraObject = world.CreateGameObject("camera", root->transform());
    cameraObject->AddComponent<Camera>()->SetOrthographic(true);
    cameraObject->AddComponent<WidgetCamera>();
    auto* atlas = world.CreateGameObject("atlas")->AddComponent<ImageAtlas>();
    atlas->SetTexture(Texture2D::Create(256, 256));
    atlas->AddSprite({"box", 0, 0, 32, 32, 8, 8, 8, 8});
    atlas->AddSprite({"icon", 32, 0, 32, 32});
    auto* panelObject = world.CreateGameObject("panel", root->transform());
    panel = panelObject->AddComponent<WidgetPanel>();
    for (int i = 0; i < 1000; ++i) {
      auto* go = world.CreateGameObject("w", panelObject->transform());
      go->transform()->SetLocalPosition({(i % 40) * 26.0f - 520.0f, (i / 40) * 30.0f - 375.0f, 0});
      auto* s = go->AddComponent<AtlasSprite>();
      s->SetAtlas(atlas);
      s->SetSpriteName(i % 2 ? "icon" : "box");
      s->SetDimensions(24, 28);
      s->SetDepth(i);
      sprites.push_back(s);
    }
    world.Step(0.02f);
  }
};

ThousandWidgets& widgets() {
  static ThousandWidgets w;
  return w;
}

void BM_UiRebuildAllWidgets(benchmark::State& state) {
  auto& w = widgets();
  for (auto _ : state) {
    for (AtlasSprite* s : w.sprites) s->MarkAsChanged();
    w.panel->UpdateDrawList();
    benchmark::DoNotOptimize(w.panel->drawList()->calls().data());
  }
}
BENCHMARK(BM_UiRebuildAllWidgets);

// Ten of the thousand widgets changed (every hundredth): only their ranges are refilled and
// written over; the meshes keep the rest.
void BM_UiRebuildTenWidgets(benchmark::State& state) {
  auto& w = widgets();
  for (auto _ : state) {
    for (size_t i = 0; i < w.sprites.size(); i += 100) w.sprites[i]->MarkAsChanged();
    w.panel->UpdateDrawList();
    benchmark::DoNotOptimize(w.panel->drawList()->calls().data());
  }
}
BENCHMARK(BM_UiRebuildTenWidgets);

void BM_UiNothingChanged(benchmark::State& state) {
  auto& w = widgets();
  w.panel->UpdateDrawList();
  for (auto _ : state) {
    w.panel->UpdateDrawList();
    benchmark::DoNotOptimize(w.panel->drawList()->calls().data());
  }
}
BENCHMARK(BM_UiNothingChanged);

// Something outside the panel moved: the panel looks at each widget and finds nothing to redo.
void BM_UiNothingChangedInThePanelWhileOthersMove(benchmark::State& state) {
  auto& w = widgets();
  static GameObject* mover = w.world.CreateGameObject("mover");
  float x = 0;
  for (auto _ : state) {
    mover->transform()->SetLocalPosition({x += 1.0f, 0, 0});
    w.panel->UpdateDrawList();
    benchmark::DoNotOptimize(w.panel->drawList()->calls().data());
  }
}
BENCHMARK(BM_UiNothingChangedInThePanelWhileOthersMove);

// The peer: the same vertex bytes (positions, texture coordinates, colours, indices) copied
// into new arrays, as the least any rebuild of them must do.
void BM_PlainCopyOfTheVertexBytes(benchmark::State& state) {
  auto& w = widgets();
  w.panel->UpdateDrawList();
  const Mesh& mesh = *w.panel->drawList()->calls().front().mesh;
  for (auto _ : state) {
    std::vector<glm::vec3> positions(mesh.vertices());
    std::vector<glm::vec2> uvs(mesh.uv());
    std::vector<glm::u8vec4> colors(mesh.colors32());
    std::vector<int> triangles(mesh.triangles());
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(uvs.data());
    benchmark::DoNotOptimize(colors.data());
    benchmark::DoNotOptimize(triangles.data());
  }
  state.counters["vertices"] = static_cast<double>(mesh.vertexCount());
}
BENCHMARK(BM_PlainCopyOfTheVertexBytes);

int drawCallsOf(World& world) {
  auto backend = std::make_unique<NullRenderBackend>();
  auto* counters = backend.get();
  Graphics::SetBackend(std::move(backend));
  world.Step(0.02f);
  int calls = counters->counters().drawCalls;
  Graphics::SetBackend(nullptr);
  return calls;
}

void BM_DrawCalls(benchmark::State& state) {
  int thousand = drawCallsOf(widgets().world);
  // The sample's login screen, with the components of the client left out: its widgets remain.
  int login = -1;
  std::ifstream in(PROJECT_SOURCE_DIR "/content/sample/v1/hotres/scenes/Login.scene");
  std::stringstream text;
  text << in.rdbuf();
  World loginWorld;
  if (auto doc = SceneDocument::Parse(text.str())) {
    doc->Build(loginWorld, {});
    for (Camera* camera : loginWorld.FindObjectsOfType<Camera>()) camera->SetEnabled(true);
    login = drawCallsOf(loginWorld);
  }
  for (auto _ : state) benchmark::DoNotOptimize(thousand);
  state.counters["thousand_widgets"] = thousand;
  state.counters["login_screen"] = login;
}
BENCHMARK(BM_DrawCalls)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  WidgetTypes::RegisterComponentTypes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
