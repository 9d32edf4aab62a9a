#include "engine/ui/PanelDrawList.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace {

struct ClipVertex {
  glm::vec3 p;
  glm::vec2 uv;
  glm::vec4 c;
};

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  return {a.p + (b.p - a.p) * t, a.uv + (b.uv - a.uv) * t, a.c + (b.c - a.c) * t};
}

// Sutherland-Hodgman against one edge: keeps the side where side(v) >= 0.
template <class Side>
int clipAgainst(const ClipVertex* in, int n, ClipVertex* out, Side side) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % n];
    float da = side(a.p), db = side(b.p);
    if (da >= 0) out[m++] = a;
    if ((da >= 0) != (db >= 0)) out[m++] = lerp(a, b, da / (da - db));
  }
  return m;
}

void appendQuad(WidgetGeometry& g, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ClipVertex& d) {
  for (const ClipVertex* v : {&a, &b, &c, &d}) {
    g.positions.push_back(v->p);
    g.uvs.push_back(v->uv);
    g.colors.push_back(glm::u8vec4(glm::clamp(v->c, 0.0f, 255.0f) + 0.5f));
  }
}

}  // namespace

PanelDrawList::PanelDrawList() = default;
PanelDrawList::~PanelDrawList() = default;

std::shared_ptr<Material> PanelDrawList::DefaultMaterial() {
  static std::shared_ptr<Material> material =
      std::make_shared<Material>(Shader::Find("Custom/SpriteTransparent"), "UI default");
  return material;
}

std::shared_ptr<Material> PanelDrawList::MaterialFor(const std::shared_ptr<Material>& base,
                                                     const std::shared_ptr<Texture>& texture) {
  std::erase_if(materials_, [](const MaterialKey& k) { return k.texture && k.textureRef.expired(); });
  for (auto& k : materials_)
    if (k.base == base.get() && k.texture == texture.get()) return k.material;
  // Widgets name a material and a texture apart; a draw call needs both in one material.
  auto material = base->Clone();
  material->SetMainTexture(texture);
  materials_.push_back({base.get(), texture.get(), texture, material});
  return material;
}

void PanelDrawList::Place(Item& item, const glm::mat4& toPanel, float panelAlpha, bool clip, const glm::vec4& clipRect) {
  ++counters_.widgetsPlaced;
  WidgetGeometry& out = item.placed;
  out.Clear();
  const WidgetGeometry& in = item.local;
  const size_t n = in.vertexCount();
  out.positions.reserve(n);
  out.uvs.reserve(n);
  out.colors.reserve(n);
  const bool fadeAlpha = panelAlpha < 1.0f;
  const float left = clipRect.x, bottom = clipRect.y, right = clipRect.z, top = clipRect.w;
  for (size_t q = 0; q + 3 < n; q += 4) {
    glm::vec3 p[4];
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int k = 0; k < 4; ++k) {
      p[k] = glm::vec3(toPanel * glm::vec4(in.positions[q + k], 1.0f));
      lo = glm::min(lo, p[k]);
      hi = glm::max(hi, p[k]);
    }
    glm::u8vec4 c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = in.colors[q + k];
      if (fadeAlpha) c[k].a = static_cast<uint8_t>(c[k].a * panelAlpha + 0.5f);
    }
    const bool inside = !clip || (lo.x >= left && hi.x <= right && lo.y >= bottom && hi.y <= top);
    if (inside) {
      out.positions.insert(out.positions.end(), p, p + 4);
      out.uvs.insert(out.uvs.end(), in.uvs.begin() + q, in.uvs.begin() + q + 4);
      out.colors.insert(out.colors.end(), c, c + 4);
      continue;
    }
    if (hi.x <= left || lo.x >= right || hi.y <= bottom || lo.y >= top) continue;
    // Partly outside: cut the quad to the rectangle and lay the rest out as a fan of quads.
    ClipVertex a[12], b[12];
    for (int k = 0; k < 4; ++k) a[k] = {p[k], in.uvs[q + k], glm::vec4(c[k])};
    int m = 4;
    m = clipAgainst(a, m, b, [&](glm::vec3 v) { return v.x - left; });
    m = clipAgainst(b, m, a, [&](glm::vec3 v) { return right - v.x; });
    m = clipAgainst(a, m, b, [&](glm::vec3 v) { return v.y - bottom; });
    m = clipAgainst(b, m, a, [&](glm::vec3 v) { return top - v.y; });
    int i = 1;
    for (; i + 2 < m; i += 2) appendQuad(out, a[0], a[i], a[i + 1], a[i + 2]);
    if (i + 1 < m) appendQuad(out, a[0], a[i], a[i + 1], a[i + 1]);
  }
}

void PanelDrawList::Update(const WidgetPanel& panel) {
  const uint64_t stamp = Widget::hierarchyStamp();
  const float panelAlpha = panel.finalAlpha();
  const bool clip = panel.clipping() == WidgetPanel::Clipping::Clip;
  const uint64_t clipStamp = (clip ? 1 : 0) | (uint64_t(panel.clipVersion()) << 1);
  const Seen seen{panel.transform()->subtreeChangeCount(), Widget::sourcesStamp(), stamp, clipStamp, panelAlpha,
                  panel.transform()->localToWorldMatrix()};
  // No widget or transform under the panel changed, the panel did not move and no atlas changed:
  // the calls stand as they are.
  if (seen == seen_ && widgetsOf_ == &panel) return;
  seen_ = seen;
  const uint64_t sources = seen.sources;
  // The widgets and their order change only when the hierarchy does or a depth changed.
  bool reorder = false;
  if (stamp != widgetsStamp_ || &panel != widgetsOf_) {
    widgetsStamp_ = stamp;
    widgetsOf_ = &panel;
    widgets_.clear();
    for (Widget* w : panel.gameObject()->GetComponentsInChildren<Widget>())
      if (w->panel() == &panel && w->isActiveAndEnabled()) widgets_.push_back(w);
    gathered_ = widgets_;
    reorder = true;
  }
  if (!reorder && widgets_.size() == items_.size())
    for (size_t i = 0; i < widgets_.size() && !reorder; ++i) reorder = widgets_[i]->depth() != items_[i].depth;
  if (reorder || widgets_.size() != items_.size()) {
    widgets_ = gathered_;
    std::stable_sort(widgets_.begin(), widgets_.end(), [](const Widget* a, const Widget* b) { return a->depth() < b->depth(); });
    // Items follow their widgets into the new order.
    std::unordered_map<uint64_t, size_t> byWidget;
    for (size_t i = 0; i < items_.size(); ++i)
      byWidget[(uint64_t(items_[i].widget.index) << 32) | items_[i].widget.generation] = i;
    std::vector<Item> next(widgets_.size());
    for (size_t i = 0; i < widgets_.size(); ++i) {
      Handle h = widgets_[i]->GetHandle();
      auto it = byWidget.find((uint64_t(h.index) << 32) | h.generation);
      if (it != byWidget.end()) next[i] = std::move(items_[it->second]);
      else next[i].widget = h;
    }
    items_ = std::move(next);
    batches_.clear();  // every run is looked at again
  }

  const glm::mat4& panelWorld = panel.transform()->localToWorldMatrix();
  const bool panelMoved = panelWorld != panelWorld_;
  if (panelMoved) panelWorld_ = panelWorld;
  const glm::mat4 toPanel = panelMoved || reorder ? glm::inverse(panelWorld) : toPanel_;
  toPanel_ = toPanel;
  const glm::vec4 clipRect = panel.clipRect();

  changed_.assign(items_.size(), 0);
  for (size_t i = 0; i < items_.size(); ++i) {
    Widget* w = widgets_[i];
    Item& item = items_[i];
    item.depth = w->depth();
    // Texture and material are asked for again only when the widget or what it draws from
    // changed; new pixels in the same texture need nothing here (the backend uploads them).
    bool refill = item.version != w->version();
    bool restyled = false;
    if (refill || item.sources != sources) {
      item.sources = sources;
      auto texture = w->drawTexture();
      if (texture.get() != item.texture) {
        refill = true;
        item.texture = texture.get();
        item.textureRef = std::move(texture);
      }
      auto material = w->drawMaterial();
      if (!material) material = DefaultMaterial();
      // A new material only moves the widget to another run; its quads stay as they are.
      if (material.get() != item.material) {
        restyled = true;
        item.material = material.get();
        item.materialRef = std::move(material);
      }
    }
    if (refill) {
      ++counters_.widgetsFilled;
      item.version = w->version();
      item.local.Clear();
      w->FillGeometry(item.local);
    }
    const glm::mat4& world = w->transform()->localToWorldMatrix();
    const bool moved = world != item.world;
    if (refill || moved || panelMoved || item.alpha != panelAlpha || item.clipStamp != clipStamp) {
      item.world = world;
      item.alpha = panelAlpha;
      item.clipStamp = clipStamp;
      Place(item, toPanel * world, panelAlpha, clip, clipRect);
      changed_[i] = 1;
    } else if (restyled) {
      changed_[i] = 1;
    }
  }

  // Runs of neighbours that draw alike share a call; widgets with nothing to draw join any run.
  std::vector<Batch> next;
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    if (item.placed.empty()) continue;
    if (!next.empty() && next.back().material == item.material && next.back().texture == item.texture) {
      next.back().count = i + 1 - next.back().first;
      continue;
    }
    next.push_back({item.material, item.texture, i, 1, false});
  }
  calls_.resize(next.size());
  for (size_t k = 0; k < next.size(); ++k) {
    Batch& b = next[k];
    bool dirty = k >= batches_.size() || batches_[k].material != b.material || batches_[k].texture != b.texture ||
                 batches_[k].first != b.first || batches_[k].count != b.count || !calls_[k].mesh;
    for (size_t i = b.first; i < b.first + b.count && !dirty; ++i) dirty = changed_[i] != 0;
    if (!dirty) continue;
    ++counters_.meshesBuilt;
    size_t vertices = 0;
    for (size_t i = b.first; i < b.first + b.count; ++i) vertices += items_[i].placed.vertexCount();
    std::vector<glm::vec3> positions(vertices);
    std::vector<glm::vec2> uvs(vertices);
    std::vector<glm::u8vec4> colors(vertices);
    std::vector<int> triangles(vertices / 4 * 6);
    size_t at = 0;
    for (size_t i = b.first; i < b.first + b.count; ++i) {
      const WidgetGeometry& g = items_[i].placed;
      const size_t n = g.vertexCount();
      std::copy_n(g.positions.data(), n, positions.data() + at);
      std::copy_n(g.uvs.data(), n, uvs.data() + at);
      std::copy_n(g.colors.data(), n, colors.data() + at);
      at += n;
    }
    int* index = triangles.data();
    for (int v = 0; v + 3 < static_cast<int>(vertices); v += 4, index += 6) {
      index[0] = v;
      index[1] = v + 1;
      index[2] = v + 2;
      index[3] = v;
      index[4] = v + 2;
      index[5] = v + 3;
    }
    PanelDrawCall& call = calls_[k];
    if (!call.mesh) {
      call.mesh = std::make_shared<Mesh>("UI draw call");
      call.mesh->MarkDynamic();
    }
    call.mesh->Clear();
    call.mesh->SetVertices(std::move(positions));
    call.mesh->SetUV(std::move(uvs));
    call.mesh->SetColors32(std::move(colors));
    call.mesh->SetTriangles(std::move(triangles));
    const Item& first = items_[b.first];
    call.material = MaterialFor(first.materialRef, first.textureRef);
  }
  batches_ = std::move(next);
}

}  // namespace engine
