// The UI kit's draw lists: one panel of 1,000 widgets (500 atlas sprites and 500 labels in the
// sample's Arial) in which every widget changes in one frame, one kind of change at a time,
// against a plain copy of the vertex bytes the panel draws; ten of them changing; the same panel
// when nothing changed; and the draw calls of the 1,000-widget panel and of the sample's login
// screen (printed as counters).
//
// Each timed frame makes the change through the widgets' own setters and brings the draw list up
// to date, so a figure is the whole cost of the UI's part of such a frame:
//   moved        every widget's transform moves a pixel (its positions are placed again)
//   recoloured   every widget takes another colour
//   regenerated  every widget is marked changed (MarkAsChanged): all of its geometry is filled
//                again and every vertex rewritten; a label's glyph layout is kept, its text
//                being the same
//   resized      every widget takes another size (a label lays its text out again in it)
//   text         every label takes another text (shaped and laid out again)
// Each frame alternates between two states, so every change is a real one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/assets/SceneDocument.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/AtlasSprite.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/WidgetTypes.h"

using namespace engine;

namespace {

constexpr int kWidgets = 1000;

std::shared_ptr<TrueTypeFont> SampleFont() {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_shared<TrueTypeFont>("Arial.ttf", std::move(bytes));
}

// A list of 500 rows, each an icon and its caption: the sprites draw from one atlas and the
// labels from the glyph atlas, above them, so the panel needs one draw call for each.
struct ThousandWidgets {
  World world;
  WidgetPanel* panel = nullptr;
  std::vector<AtlasSprite*> sprites;
  std::vector<TextLabel*> labels;
  std::vector<Widget*> all;
  std::vector<glm::vec3> places;  // by widget of `all`
  std::vector<std::string> texts[2];

  ThousandWidgets() {
    auto* root = world.CreateGameObject("ui");
    auto* cameraObject = world.CreateGameObject("camera", root->transform());
    cameraObject->AddComponent<Camera>()->SetOrthographic(true);
    cameraObject->AddComponent<WidgetCamera>();
    auto* atlas = world.CreateGameObject("atlas")->AddComponent<ImageAtlas>();
    atlas->SetTexture(Texture2D::Create(256, 256));
    atlas->AddSprite({"box", 0, 0, 32, 32, 8, 8, 8, 8});
    atlas->AddSprite({"icon", 32, 0, 32, 32});
    auto font = SampleFont();
    auto* panelObject = world.CreateGameObject("panel", root->transform());
    panel = panelObject->AddComponent<WidgetPanel>();
    for (int row = 0; row < kWidgets / 2; ++row) {
      const glm::vec3 at{(row % 10) * 100.0f - 500.0f, (row / 10) * 14.0f - 350.0f, 0};
      auto* icon = world.CreateGameObject("icon", panelObject->transform());
      icon->transform()->SetLocalPosition(at);
      auto* s = icon->AddComponent<AtlasSprite>();
      s->SetAtlas(atlas);
      s->SetSpriteName(row % 2 ? "icon" : "box");
      s->SetDimensions(12, 12);
      s->SetDepth(row);
      sprites.push_back(s);
      all.push_back(s);
      places.push_back(at);

      auto* caption = world.CreateGameObject("caption", panelObject->transform());
      const glm::vec3 captionAt = at + glm::vec3(46, 0, 0);
      caption->transform()->SetLocalPosition(captionAt);
      auto* l = caption->AddComponent<TextLabel>();
      l->SetTrueTypeFont(font);
      l->SetFontSize(12);
      l->SetDimensions(76, 14);
      l->SetDepth(kWidgets + row);
      texts[0].push_back("Item " + std::to_string(row + 1));
      texts[1].push_back("Slot " + std::to_string(kWidgets - row));
      l->SetText(texts[0].back());
      labels.push_back(l);
      all.push_back(l);
      places.push_back(captionAt);
    }
    world.Step(0.02f);
  }
};

ThousandWidgets& widgets() {
  static ThousandWidgets w;
  return w;
}

void Update(ThousandWidgets& w) {
  w.panel->UpdateDrawList();
  benchmark::DoNotOptimize(w.panel->drawList()->calls().data());
}

// One frame of each kind: the changes, then the draw list brought up to date. Kept out of line
// so that an instruction count (valgrind --tool=callgrind --toggle-collect='*Frame*') sees
// exactly the frames.
[[gnu::noinline]] void MoveFrame(ThousandWidgets& w, int frame) {
  const glm::vec3 step(static_cast<float>(frame & 1), 0, 0);
  for (size_t i = 0; i < w.all.size(); ++i) w.all[i]->transform()->SetLocalPosition(w.places[i] + step);
  Update(w);
}

const glm::vec4 kColours[2] = {{1, 1, 1, 1}, {1, 0.8f, 0.5f, 0.9f}};

[[gnu::noinline]] void RecolourFrame(ThousandWidgets& w, int frame) {
  for (Widget* widget : w.all) widget->SetColor(kColours[frame & 1]);
  Update(w);
}

[[gnu::noinline]] void RegenerateFrame(ThousandWidgets& w, int) {
  for (Widget* widget : w.all) widget->MarkAsChanged();
  Update(w);
}

[[gnu::noinline]] void ResizeFrame(ThousandWidgets& w, int frame) {
  const int grow = frame & 1;
  for (AtlasSprite* s : w.sprites) s->SetDimensions(12 + grow, 12);
  for (TextLabel* l : w.labels) l->SetDimensions(76 + grow, 14);
  Update(w);
}

[[gnu::noinline]] void NewTextFrame(ThousandWidgets& w, int frame) {
  const auto& texts = w.texts[frame & 1];
  for (size_t i = 0; i < w.labels.size(); ++i) w.labels[i]->SetText(texts[i]);
  Update(w);
}

// Ten of the thousand widgets changed colour (every hundredth): only they are refilled and
// written over; the meshes keep the rest.
[[gnu::noinline]] void RecolourTenFrame(ThousandWidgets& w, int frame) {
  for (size_t i = 0; i < w.all.size(); i += 100) w.all[i]->SetColor(kColours[frame & 1]);
  Update(w);
}

template <void (*frameOf)(ThousandWidgets&, int)>
void BM_Frames(benchmark::State& state) {
  auto& w = widgets();
  int frame = 0;
  for (auto _ : state) frameOf(w, ++frame);
  // Back as the other benches expect it (the first texts, the first colour, the first places).
  if (frame & 1) frameOf(w, ++frame);
}
BENCHMARK(BM_Frames<MoveFrame>)->Name("BM_UiMoveAllWidgets");
BENCHMARK(BM_Frames<RecolourFrame>)->Name("BM_UiRecolourAllWidgets");
BENCHMARK(BM_Frames<RegenerateFrame>)->Name("BM_UiRegenerateAllWidgets");
BENCHMARK(BM_Frames<ResizeFrame>)->Name("BM_UiResizeAllWidgets");
BENCHMARK(BM_Frames<NewTextFrame>)->Name("BM_UiNewTextInAllLabels");
BENCHMARK(BM_Frames<RecolourTenFrame>)->Name("BM_UiRecolourTenWidgets");

void BM_UiNothingChanged(benchmark::State& state) {
  auto& w = widgets();
  Update(w);
  for (auto _ : state) Update(w);
}
BENCHMARK(BM_UiNothingChanged);

// Something outside the panel moved: the panel has nothing to look at.
void BM_UiNothingChangedInThePanelWhileOthersMove(benchmark::State& state) {
  auto& w = widgets();
  static GameObject* mover = w.world.CreateGameObject("mover");
  float x = 0;
  for (auto _ : state) {
    mover->transform()->SetLocalPosition({x += 1.0f, 0, 0});
    Update(w);
  }
}
BENCHMARK(BM_UiNothingChangedInThePanelWhileOthersMove);

// The peer: the panel's vertex bytes (positions, texture coordinates, colours, indices of every
// draw call) copied into new arrays, as the least any rebuild of them must do.
void BM_PlainCopyOfTheVertexBytes(benchmark::State& state) {
  auto& w = widgets();
  w.panel->UpdateDrawList();
  std::vector<const Mesh*> meshes;
  size_t vertices = 0;
  for (const PanelDrawCall& call : w.panel->drawList()->calls()) {
    meshes.push_back(call.mesh.get());
    vertices += call.mesh->vertices().size();
  }
  for (auto _ : state) {
    for (const Mesh* mesh : meshes) {
      std::vector<glm::vec3> positions(mesh->vertices());
      std::vector<glm::vec2> uvs(mesh->uv());
      std::vector<glm::u8vec4> colors(mesh->colors32());
      std::vector<int> triangles(mesh->triangles());
      benchmark::DoNotOptimize(positions.data());
      benchmark::DoNotOptimize(uvs.data());
      benchmark::DoNotOptimize(colors.data());
      benchmark::DoNotOptimize(triangles.data());
    }
  }
  state.counters["vertices"] = static_cast<double>(vertices);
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
