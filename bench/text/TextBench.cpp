// Text layout against bare HarfBuzz shaping of the same paragraph, and a label drawn again when
// nothing changed against one laid out anew.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include <hb.h>

#include "engine/assets/TrueTypeFont.h"
#include "engine/core/World.h"
#include "engine/text/FontFace.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Unicode.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/WidgetGeometry.h"

namespace {

const char* kParagraph =
    "The quick brown fox jumps over the lazy dog while a [ff8000]colour tag[-] changes the ink; "
    "labels wrap their text to their width, align each line and draw every glyph from one atlas.";

std::shared_ptr<engine::TrueTypeFont> Font() {
  static std::shared_ptr<engine::TrueTypeFont> font = [] {
    std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/content/sample/v1/resources/Arial.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_shared<engine::TrueTypeFont>("Arial.ttf", std::move(bytes));
  }();
  return font;
}

engine::TextSettings Settings() {
  engine::TextSettings s;
  s.font = Font();
  s.fontSize = 24;
  s.region = {400, 400};
  s.overflow = engine::TextSettings::Overflow::ResizeHeight;
  return s;
}

void BM_LayoutParagraph(benchmark::State& state) {
  const std::u32string text = engine::unicode::Utf8ToUtf32(kParagraph);
  auto s = Settings();
  engine::GlyphAtlas& atlas = engine::GlyphAtlas::Shared();
  for (auto _ : state) {
    auto wrapped = engine::TextLayout::Wrap(text, s);
    auto mesh = engine::TextLayout::Build(wrapped.text, wrapped.pixelSize, s, {-200, -200, 200, 200}, atlas);
    benchmark::DoNotOptimize(mesh.quads.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// What the layout cannot do without: shaping the paragraph once per line it wraps into (the
// layout shapes to measure and again to place).
void BM_HarfBuzzShapeParagraph(benchmark::State& state) {
  const std::u32string text = engine::unicode::Utf8ToUtf32(kParagraph);
  auto face = engine::FontFace::Get(Font(), 24);
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      hb_buffer_t* buffer = hb_buffer_create();
      hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                          static_cast<int>(text.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(face->hbFont(), buffer, nullptr, 0);
      unsigned count = 0;
      benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, &count));
      hb_buffer_destroy(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LabelFillUnchanged(benchmark::State& state) {
  engine::World world;
  auto* label = world.CreateGameObject("label")->AddComponent<engine::TextLabel>();
  label->SetTrueTypeFont(Font());
  label->SetDimensions(400, 400);
  label->SetText(kParagraph);
  engine::WidgetGeometry g;
  label->FillGeometry(g);
  for (auto _ : state) {
    g.Clear();
    label->FillGeometry(g);
    benchmark::DoNotOptimize(g.positions.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LabelFillNewText(benchmark::State& state) {
  engine::World world;
  auto* label = world.CreateGameObject("label")->AddComponent<engine::TextLabel>();
  label->SetTrueTypeFont(Font());
  label->SetDimensions(400, 400);
  engine::WidgetGeometry g;
  const std::string texts[2] = {kParagraph, std::string(kParagraph) + "!"};
  int k = 0;
  for (auto _ : state) {
    label->SetText(texts[k ^= 1]);
    g.Clear();
    label->FillGeometry(g);
    benchmark::DoNotOptimize(g.positions.data());
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LayoutParagraph);
BENCHMARK(BM_HarfBuzzShapeParagraph);
BENCHMARK(BM_LabelFillUnchanged);
BENCHMARK(BM_LabelFillNewText);
BENCHMARK_MAIN();
