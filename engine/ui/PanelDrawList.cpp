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

uint64_t key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }

// Reads a placement where it lies (the caller's copy, apart from the vertices written).
using Lanes = float __attribute__((vector_size(16)));

// Four vertices at a time moved by an offset whose axes repeat across the three lanes (m0 =
// x y z x, m1 = y z x y, m2 = z x y z); returns how many vertices it moved.
[[gnu::always_inline]] inline size_t moveQuads(const float* from, size_t n, Lanes m0, Lanes m1, Lanes m2, float* to) {
  size_t v = 0;
  for (; v + 4 <= n; v += 4, from += 12, to += 12) {
    Lanes a, b, c;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, from + 4, sizeof b);
    std::memcpy(&c, from + 8, sizeof c);
    a += m0;
    b += m1;
    c += m2;
    std::memcpy(to, &a, sizeof a);
    std::memcpy(to + 4, &b, sizeof b);
    std::memcpy(to + 8, &c, sizeof c);
  }
  return v;
}

// Moves `n` vertices by p's first three lanes.
[[gnu::always_inline]] inline void moveBy(const float* from, size_t n, Lanes p, float* to) {
  const size_t v = moveQuads(from, n, __builtin_shufflevector(p, p, 0, 1, 2, 0), __builtin_shufflevector(p, p, 1, 2, 0, 1),
                             __builtin_shufflevector(p, p, 2, 0, 1, 2), to);
  for (size_t k = 3 * v; k < 3 * n; k += 3) {
    to[k] = from[k] + p[0];
    to[k + 1] = from[k + 1] + p[1];
    to[k + 2] = from[k + 2] + p[2];
  }
}

// A widget right below its panel, neither turned nor scaled (most widgets), lies in the panel's
// space by its position alone: that position, in the first three lanes of `p` (the fourth, read
// with them, is nobody's: each array of the slots is followed by another). Its placement's
// twelve floats are then three lanes, 1 0 0 0 | 1 0 0 0 | 1 x y z (see positionPlacement).
[[gnu::always_inline]] inline bool byPositionAlone(uint32_t transformSlot, uint32_t panelSlot, Lanes& p) {
  using Slots = Transform::Slots;
  const Slots::Ref r = Slots::At(transformSlot);
  if (r.parent() != panelSlot || (r.flags() & (Slots::kTurned | Slots::kScaled))) return false;
  std::memcpy(&p, &r.position(), sizeof p);
  return true;
}
[[gnu::always_inline]] inline void positionPlacement(Lanes p, Lanes (&lanes)[3]) {
  using Words = uint32_t __attribute__((vector_size(16)));
  const Lanes unit{1.0f, 0.0f, 0.0f, 0.0f}, zero{};
  lanes[0] = lanes[1] = unit;
  // x y z moved up a lane (one shift), the one put in below them by its bits.
  lanes[2] = (Lanes)((Words)__builtin_shufflevector(zero, p, 0, 4, 5, 6) | (Words)unit);
}
// The same, kept as the placement (lane by lane, not through a copy of the three).
[[gnu::always_inline]] inline void keepPositionPlacement(Lanes p, PanelPlacement& to) {
  static_assert(sizeof(PanelPlacement) == 3 * sizeof(Lanes), "twelve packed floats");
  Lanes lanes[3];
  positionPlacement(p, lanes);
  char* at = reinterpret_cast<char*>(&to);
  std::memcpy(at, &lanes[0], sizeof(Lanes));
  std::memcpy(at + sizeof(Lanes), &lanes[1], sizeof(Lanes));
  std::memcpy(at + 2 * sizeof(Lanes), &lanes[2], sizeof(Lanes));
}

struct Placement {
  const glm::vec3 &x, &y, &z, &w;
  explicit Placement(const PanelPlacement& m) : x(m.x), y(m.y), z(m.z), w(m.w) {}
  // A point of a widget's plane in panel space: the columns summed as the full product sums
  // them, so the result is the same.
  glm::vec3 operator()(const glm::vec3& p) const { return (x * p.x + y * p.y) + (z * p.z + w); }

  // Widgets are mostly moved and scaled in their panel's plane, not turned: each coordinate then
  // takes one multiply and one add, the numbers the full product gives (the terms it adds are
  // zeros), four vertices at a time.
  bool AxisAligned() const {
    // Bit patterns, so that -0 counts as 0 and one test covers all six.
    auto bits = [](const float& f) {
      uint32_t b;
      std::memcpy(&b, &f, sizeof b);
      return b;
    };
    return ((bits(x.y) | bits(x.z) | bits(y.x) | bits(y.z) | bits(z.x) | bits(z.y)) << 1) == 0;
  }
  void ScaleAndMove(const glm::vec3* in, size_t n, glm::vec3* out) const {
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "positions are packed floats");
    // Twelve floats (four vertices) are three lanes of four, with the axes repeating across them.
    const Lanes m0 = {w.x, w.y, w.z, w.x}, m1 = {w.y, w.z, w.x, w.y}, m2 = {w.z, w.x, w.y, w.z};
    const float* from = &in[0].x;
    float* to = &out[0].x;
    size_t v = 0;
    // Most widgets are not scaled: a move alone, the same sums without the products by one.
    if (x.x == 1.0f && y.y == 1.0f && z.z == 1.0f) {
      v = moveQuads(from, n, m0, m1, m2, to);
      from += 3 * v, to += 3 * v;
    }
    const Lanes s0 = {x.x, y.y, z.z, x.x}, s1 = {y.y, z.z, x.x, y.y}, s2 = {z.z, x.x, y.y, z.z};
    for (; v + 4 <= n; v += 4, from += 12, to += 12) {
      Lanes a, b, c;
      std::memcpy(&a, from, sizeof a);
      std::memcpy(&b, from + 4, sizeof b);
      std::memcpy(&c, from + 8, sizeof c);
      a = a * s0 + m0;
      b = b * s1 + m1;
      c = c * s2 + m2;
      std::memcpy(to, &a, sizeof a);
      std::memcpy(to + 4, &b, sizeof b);
      std::memcpy(to + 8, &c, sizeof c);
    }
    for (; v < n; ++v, from += 3, to += 3) {
      to[0] = from[0] * x.x + w.x;
      to[1] = from[1] * y.y + w.y;
      to[2] = from[2] * z.z + w.z;
    }
  }
};

// The same, for a placement already in lanes.
inline bool samePlacement(Lanes a0, Lanes a1, Lanes a2, const Lanes (&b)[3]) {
  using Words = uint32_t __attribute__((vector_size(16)));
  const Words differ = ((Words)a0 ^ (Words)b[0]) | ((Words)a1 ^ (Words)b[1]) | ((Words)a2 ^ (Words)b[2]);
  uint64_t folded[2];
  std::memcpy(folded, &differ, sizeof folded);
  return (folded[0] | folded[1]) == 0;
}

// Bit for bit: a placement that only looks equal is placed again, which costs nothing but time.
inline bool samePlacement(const PanelPlacement& a, const PanelPlacement& b) {
  using Words = uint32_t __attribute__((vector_size(16)));
  static_assert(sizeof(PanelPlacement) == 3 * sizeof(Words), "twelve packed floats");
  Words x[3], y[3];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  const Words differ = (x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]);
  uint64_t folded[2];
  std::memcpy(folded, &differ, sizeof folded);
  return (folded[0] | folded[1]) == 0;
}

// A widget's positions placed in panel space.
inline void placePositions(const glm::vec3* in, size_t n, const PanelPlacement& toPanel, glm::vec3* out) {
  // The scale-and-move lanes are made before anything is written.
  if (Placement(toPanel).AxisAligned()) {
    Placement(toPanel).ScaleAndMove(in, n, out);
    return;
  }
  const PanelPlacement at = toPanel;  // not read again through the vertices written
  const Placement place(at);
  for (size_t v = 0; v < n; ++v) out[v] = place(in[v]);
}

// Appends `n` vertices of `from`, starting at `first`.
void appendRange(WidgetGeometry& to, const WidgetGeometry& from, size_t first, size_t n) {
  to.positions.append(from.positions.data() + first, n);
  to.uvs.append(from.uvs.data() + first, n);
  to.colors.append(from.colors.data() + first, n);
}

// A widget's vertices copied: one quad inline, more by the library (its copy beats a loop of
// quads from a few quads up).
template <class T>
void copyVertices(const T* from, size_t n, T* to) {
  if (n == 4) {
    std::memcpy(to, from, 4 * sizeof(T));
    return;
  }
  std::memcpy(to, from, n * sizeof(T));
}

}  // namespace

PanelDrawList::PanelDrawList() = default;
PanelDrawList::~PanelDrawList() { Dismiss(); }

void PanelDrawList::Enlist() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].widget->drawList_ = this;
    slots_[i].widget->drawSlot_ = static_cast<uint32_t>(i);
  }
}

void PanelDrawList::Dismiss() {
  // By handle: a widget that is gone is not written to.
  for (const Cold& c : cold_)
    if (auto* w = static_cast<Widget*>(Object::Resolve(c.widget)); w && w->drawList_ == this) w->drawList_ = nullptr;
}

const std::shared_ptr<Material>& PanelDrawList::DefaultMaterial() {
  static const std::shared_ptr<Material> material =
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

void PanelDrawList::Place(const Quads& in, const PanelPlacement& toPanel, WidgetGeometry& out) const {
  const size_t n = in.count;
  const Placement place(toPanel);
  const bool fadeAlpha = alpha_ < 1.0f;
  const float left = clipRect_.x, bottom = clipRect_.y, right = clipRect_.z, top = clipRect_.w;
  for (size_t q = 0; q + 3 < n; q += 4) {
    glm::vec3 p[4];
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (int k = 0; k < 4; ++k) {
      p[k] = place(in.positions[q + k]);
      lo = glm::min(lo, p[k]);
      hi = glm::max(hi, p[k]);
    }
    glm::u8vec4 c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = in.colors[q + k];
      if (fadeAlpha) c[k].a = static_cast<uint8_t>(c[k].a * alpha_ + 0.5f);
    }
    const bool inside = !clip_ || (lo.x >= left && hi.x <= right && lo.y >= bottom && hi.y <= top);
    if (inside) {
      out.positions.append(p, 4);
      out.uvs.append(in.uvs + q, 4);
      out.colors.append(c, 4);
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

inline PanelPlacement PanelDrawList::PlacementOf(size_t i) const {
  // A widget right below the panel and not turned lies in the panel's space by its own position
  // and scale: its matrix is not needed (nor made). The numbers are those the matrices give when
  // the panel stands at the origin. Its parent, turn, scale and position are read straight from
  // the transform slot arrays (one look-up, the object not visited).
  using Slots = Transform::Slots;
  const Slots::Ref r = Slots::At(slots_[i].transformSlot);
  if (r.parent() == panelSlot_ && !(r.flags() & Slots::kTurned)) {
    const glm::vec3& k = r.scale();
    return {{k.x, 0.0f, 0.0f}, {0.0f, k.y, 0.0f}, {0.0f, 0.0f, k.z}, r.position()};
  }
  const glm::mat4& world = cold_[i].transform->localToWorldMatrix();
  const glm::mat4 m = panelAtOrigin_ ? world : toPanel_ * world;
  return {m[0], m[1], m[2], m[3]};
}

void PanelDrawList::PlaceInto(const Quads& in, const PanelPlacement& toPanel, uint32_t run, uint32_t first,
                              unsigned parts) {
  const size_t n = in.count;
  if (parts & kPositionsPart) placePositions(in.positions, n, toPanel, EditRun(run, kPositionsPart).positions + first);
  if (parts & kUVsPart) copyVertices(in.uvs, n, EditRun(run, kUVsPart).uvs + first);
  if (parts & kColorsPart) {
    glm::u8vec4* colors = EditRun(run, kColorsPart).colors + first;
    if (alpha_ < 1.0f) {
      for (size_t v = 0; v < n; ++v) {
        colors[v] = in.colors[v];
        colors[v].a = static_cast<uint8_t>(in.colors[v].a * alpha_ + 0.5f);
      }
    } else {
      copyVertices(in.colors, n, colors);
    }
  }
}

void PanelDrawList::CopyRange(const WidgetGeometry& from, const Edit& to, uint32_t first) {
  const size_t n = from.vertexCount();
  copyVertices(from.positions.data(), n, to.positions + first);
  copyVertices(from.uvs.data(), n, to.uvs + first);
  copyVertices(from.colors.data(), n, to.colors + first);
}

PanelDrawList::Edit& PanelDrawList::TakeArrays(Edit& e, uint32_t run, unsigned parts) {
  // Only the arrays written count as changed, so a backend sends only those.
  Mesh& mesh = *calls_[run].mesh;
  if (!e.parts) ++editedRuns_;
  if ((parts & kPositionsPart) && !e.positions) e.positions = mesh.EditVertices().data();
  if ((parts & kUVsPart) && !e.uvs) e.uvs = mesh.EditUV().data();
  if ((parts & kColorsPart) && !e.colors) e.colors = mesh.EditColors32().data();
  e.parts |= parts;
  return e;
}

void PanelDrawList::Gather(const WidgetPanel& panel) {
  Dismiss();
  std::vector<Widget*> widgets;
  for (Widget* w : panel.gameObject()->GetComponentsInChildren<Widget>())
    if (w->panel() == &panel && w->isActiveAndEnabled()) widgets.push_back(w);
  // Widgets that stay keep what they had (their quads stay in the meshes until laid out anew).
  std::unordered_map<uint64_t, size_t> byWidget;
  byWidget.reserve(cold_.size());
  for (size_t i = 0; i < cold_.size(); ++i) byWidget[key(cold_[i].widget)] = i;
  std::vector<Slot> slots(widgets.size());
  std::vector<PanelPlacement> placements(widgets.size());
  std::vector<WidgetGeometry> kept(widgets.size());
  std::vector<Cold> cold(widgets.size());
  bool same = widgets.size() == slots_.size();
  for (size_t i = 0; i < widgets.size(); ++i) {
    Widget* w = widgets[i];
    const Handle h = w->GetHandle();
    if (auto it = byWidget.find(key(h)); it != byWidget.end()) {
      slots[i] = slots_[it->second];
      placements[i] = placements_[it->second];
      kept[i] = std::move(kept_[it->second]);
      cold[i] = std::move(cold_[it->second]);
    } else {
      slots[i].widget = w;
      cold[i].transform = w->transform();
      slots[i].transformSlot = w->transform()->slot();
      slots[i].depth = w->depth();
      slots[i].queued = true;  // to be filled
      cold[i].widget = h;
      same = false;
    }
    cold[i].order = static_cast<uint32_t>(i);
  }
  std::vector<Handle> before;
  if (same) {
    before.reserve(cold_.size());
    for (const Cold& c : cold_) before.push_back(c.widget);
  }
  slots_ = std::move(slots);
  slotCount_ = static_cast<uint32_t>(slots_.size());
  placements_ = std::move(placements);
  kept_ = std::move(kept);
  cold_ = std::move(cold);
  Order();
  Enlist();
  for (size_t i = 0; i < cold_.size() && same; ++i) same = cold_[i].widget == before[i];
  if (!same) layoutStale_ = true;
}

void PanelDrawList::Order() {
  // Depth first; equal depths keep their order in the hierarchy.
  std::vector<uint32_t> order(slots_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (slots_[a].depth != slots_[b].depth) return slots_[a].depth < slots_[b].depth;
    return cold_[a].order < cold_[b].order;
  });
  bool sorted = true;
  for (uint32_t i = 0; i < order.size() && sorted; ++i) sorted = order[i] == i;
  if (sorted) return;
  std::vector<Slot> slots(slots_.size());
  std::vector<PanelPlacement> placements(slots_.size());
  std::vector<WidgetGeometry> kept(slots_.size());
  std::vector<Cold> cold(slots_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    slots[i] = slots_[order[i]];
    placements[i] = placements_[order[i]];
    kept[i] = std::move(kept_[order[i]]);
    cold[i] = std::move(cold_[order[i]]);
  }
  slots_ = std::move(slots);
  placements_ = std::move(placements);
  kept_ = std::move(kept);
  cold_ = std::move(cold);
  Enlist();
  layoutStale_ = true;
}

void PanelDrawList::Relayout() {
  layoutStale_ = false;
  // Runs of neighbours that draw alike share a call; widgets with nothing to draw join any run.
  struct Arrays {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u8vec4> colors;
    size_t firstSlot = 0;
  };
  std::vector<Arrays> next;
  const Slot* previous = nullptr;
  const Material* const fallback = DefaultMaterial().get();
  auto drawnWith = [fallback](const Slot& s) { return s.material ? s.material : fallback; };
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    Cold& cold = cold_[i];
    const bool fresh = cold.pending != kNone;
    const uint32_t n = fresh ? cold.pendingCount : s.count;
    if (n == 0) {
      s.run = kNone;
      s.first = s.count = 0;
      cold.pending = kNone;
      NoteKept(s, kept_[i]);
      continue;
    }
    if (!previous || drawnWith(*previous) != drawnWith(s) || previous->texture != s.texture)
      next.push_back({{}, {}, {}, i});
    previous = &s;
    Arrays& a = next.back();
    const uint32_t first = static_cast<uint32_t>(a.positions.size());
    // From where it was placed this update, or from where it stood in the old meshes.
    const glm::vec3* p;
    const glm::vec2* uv;
    const glm::u8vec4* c;
    if (fresh) {
      p = pending_.positions.data() + cold.pending;
      uv = pending_.uvs.data() + cold.pending;
      c = pending_.colors.data() + cold.pending;
    } else {
      const Mesh& old = *calls_[s.run].mesh;
      p = old.vertices().data() + s.first;
      uv = old.uv().data() + s.first;
      c = old.colors32().data() + s.first;
    }
    a.positions.insert(a.positions.end(), p, p + n);
    a.uvs.insert(a.uvs.end(), uv, uv + n);
    a.colors.insert(a.colors.end(), c, c + n);
    s.run = static_cast<uint32_t>(next.size() - 1);
    s.first = first;
    s.count = n;
    cold.pending = kNone;
    NoteKept(s, kept_[i]);
  }
  pending_.Clear();
  calls_.resize(next.size());
  for (size_t k = 0; k < next.size(); ++k) {
    ++counters_.meshesBuilt;
    PanelDrawCall& call = calls_[k];
    if (!call.mesh) {
      call.mesh = std::make_shared<Mesh>("UI draw call");
      call.mesh->MarkDynamic();
    }
    const size_t vertices = next[k].positions.size();
    call.mesh->SetVertices(std::move(next[k].positions));
    call.mesh->SetUV(std::move(next[k].uvs));
    call.mesh->SetColors32(std::move(next[k].colors));
    // Four vertices a quad, two triangles each: the same indices for the same count of quads.
    if (call.mesh->triangles().size() != vertices / 4 * 6) {
      std::vector<int> triangles(vertices / 4 * 6);
      int* index = triangles.data();
      for (int v = 0; v + 3 < static_cast<int>(vertices); v += 4, index += 6) {
        index[0] = v;
        index[1] = v + 1;
        index[2] = v + 2;
        index[3] = v;
        index[4] = v + 2;
        index[5] = v + 3;
      }
      call.mesh->SetTriangles(std::move(triangles));
    }
    const Cold& first = cold_[next[k].firstSlot];
    call.material = MaterialFor(first.material ? first.material : DefaultMaterial(), first.texture);
  }
}

bool PanelDrawList::RefillKept(size_t i, const Pass& pass) {
  Slot& s = slots_[i];
  WidgetGeometry& kept = kept_[i];
  s.flags &= ~(kPositionsInWidget | kKeptInMesh | kKeptColorsStale);
  kept.Clear();
  s.widget->FillGeometry(kept);
  NoteKept(s, kept);
  ++counters_.widgetsFilled;
  const Material* material = kept.material ? kept.material : pass.defaultMaterial;
  const Material* drawnWith = s.material ? s.material : pass.defaultMaterial;
  return kept.vertexCount() == s.count && kept.texture == s.texture && material == drawnWith;
}

bool PanelDrawList::RestoreKept(Slot& s, WidgetGeometry& kept) const {
  s.flags &= ~kKeptInMesh;
  const size_t n = kept.vertexCount();
  if (s.run == kNone || n != s.count) return false;
  const Mesh& mesh = *calls_[s.run].mesh;
  kept.uvs.clear();
  kept.uvs.append(mesh.uv().data() + s.first, n);
  kept.colors.clear();
  kept.colors.append(mesh.colors32().data() + s.first, n);
  // Colours written straight into the range since are there too.
  s.flags &= ~kKeptColorsStale;
  return true;
}

inline bool PanelDrawList::RefillInPlace(Slot& s, Lanes p, PanelPlacement* placement, Pass& pass, RunArrays& at,
                                         bool reshaped) {
  if (!s.keptAt) return false;
  if (s.run != at.run) [[unlikely]] at.Take(s.run, EditRun(s.run));
  PlacedRange& range = at.range;
  range.offset = p;
  range.positions = at.positions + s.first;
  range.uvs = at.uvs + s.first;
  range.colors = at.colors + s.first;
  range.local = s.keptAt;
  range.count = s.count;
  range.texture = nullptr;
  range.material = nullptr;
  range.localKept = true;
  Widget* w = s.widget;
  if (!w->FillInPlace(range)) return false;
  const unsigned geometryVersion = w->geometryVersion();
  // (A new depth, seldom, has the slots put in order again.)
  const int depth = w->depth();
  if ((reshaped || geometryVersion != s.geometryVersion) && depth != s.depth) [[unlikely]] {
    pass.reorder = true;
    s.depth = depth;
  }
  s.version = w->version();
  s.geometryVersion = geometryVersion;
  // No stale colours, and a placement by position kept (by the caller, or here).
  s.queued = false;
  s.flags = kKeptInMesh | kPlacedByPosition | (range.localKept ? 0 : kPositionsInWidget);
  NoteStyle(s, range.texture, range.material);
  if (placement) keepPositionPlacement(range.offset, *placement);
  return true;
}

inline void PanelDrawList::NoteStyle(Slot& s, Texture* texture, Material* own) {
  // A new texture or material only moves the widget to another run; a hold is taken of it
  // here, once, not at every refill. (Its own material is compared as it is named, so that a
  // widget without one costs no look-up of the default.)
  if (texture != s.texture || own != s.material) [[unlikely]] {
    Cold& c = cold_[&s - slots_.data()];
    s.texture = texture;
    s.material = own;
    c.texture = texture ? texture->weak_from_this().lock() : nullptr;
    c.material = own ? own->weak_from_this().lock() : nullptr;
    layoutStale_ = true;
  }
}

inline void PanelDrawList::UpdateSlot(size_t i, Pass& pass, bool triedInPlace) {
  Slot& s = slots_[i];
  // A widget that did not say it changed is as it was (every change of a widget in the list
  // tells the list): only its matrix is looked at.
  const bool queued = s.queued || pass.refillAll;
  if (!pass.lookAtAll && !queued) return;
  s.queued = false;
  Widget* w = s.widget;
  WidgetGeometry& kept = kept_[i];
  bool refill = pass.refillAll || (queued && w->geometryVersion() != s.geometryVersion);
  const bool recolour = !refill && queued && w->version() != s.version;
  // While nothing under the panel moved, no widget's matrix can have changed. Bit for bit: a
  // matrix that only looks equal is placed again, which costs nothing but time.
  PanelPlacement placement;
  bool placed = false, moved = pass.placeAll;
  if (pass.lookAtMatrices) {
    placement = PlacementOf(i);
    placed = true;
    moved |= !samePlacement(placement, placements_[i]);
  }
  if (!refill && !recolour && !moved) return;
  // What the placement rewrites: a move alone leaves the texture coordinates and colours as
  // they are, a change of the colour alone the positions and texture coordinates.
  unsigned parts = kAllParts;
  if (!pass.restyle) parts = (moved ? unsigned{kPositionsPart} : 0u) | (recolour ? unsigned{kColorsPart} : 0u);
  const uint32_t count = static_cast<uint32_t>(kept.vertexCount());
  const bool inPlace = !clip_ && count == s.count && s.run != kNone;
  // A widget filled straight into its range kept neither its texture coordinates and colours
  // (the range holds them) nor, when its fill makes them again as cheaply, its positions: what
  // reads them here (a move, a fade, a cut) takes them back first. A recolour in place, unfaded,
  // reads none of them (its colours go to the range too).
  if (s.has(kPositionsInWidget) && !refill && (!inPlace || pass.restyle || alpha_ < 1.0f || (parts & kPositionsPart)))
    refill = !RefillKept(i, pass);
  if (s.has(kKeptInMesh) && !refill && (!inPlace || pass.restyle || alpha_ < 1.0f)) refill = !RestoreKept(s, kept);
  if (recolour) {
    s.version = w->version();
    ++counters_.widgetsFilled;
    if (inPlace && !pass.restyle && alpha_ >= 1.0f) {
      // Straight into the mesh, as they are drawn; the kept quads' colours are made again only
      // when something reads them.
      refill = !w->FillColors(EditRun(s.run, kColorsPart).colors + s.first, count);
      s.set(kKeptColorsStale, !refill);
      parts &= ~unsigned{kColorsPart};
    } else {
      // Over the kept quads; a widget that cannot tell is filled again.
      refill = count && !w->FillColors(kept.colors.data(), count);
      s.flags &= ~kKeptColorsStale;
    }
  }
  if (s.has(kKeptColorsStale) && !refill && ((parts & kColorsPart) || !inPlace)) {
    refill = !w->FillColors(kept.colors.data(), count);
    s.flags &= ~kKeptColorsStale;
  }
  if (refill) {
    // Straight into its range when it lies there by its position alone, unfaded and uncut.
    RunArrays at;
    if (Lanes p; !triedInPlace && !clip_ && alpha_ >= 1.0f && byPositionAlone(s.transformSlot, panelSlot_, p) &&
                 RefillInPlace(s, p, &placements_[i], pass, at, false)) {
      if (!recolour) ++counters_.widgetsFilled;
      ++counters_.widgetsPlaced;
      return;
    }
    parts = kAllParts;
    const unsigned version = w->version();
    if (w->geometryVersion() != s.geometryVersion) {
      const int depth = w->depth();
      pass.reorder |= depth != s.depth;
      s.depth = depth;
    }
    if (!recolour) ++counters_.widgetsFilled;
    s.version = version;
    s.geometryVersion = w->geometryVersion();
    s.flags &= ~(kKeptColorsStale | kKeptInMesh | kPositionsInWidget);
    kept.Clear();
    w->FillGeometry(kept);
    NoteKept(s, kept);
    NoteStyle(s, kept.texture, kept.material);
  }
  const Quads quads{kept.positions.data(), kept.uvs.data(), kept.colors.data(),
                    static_cast<uint32_t>(kept.vertexCount())};
  ++counters_.widgetsPlaced;
  // Nothing to cut and as many vertices as before: straight over its own range, and without
  // the matrix when only the colours are written.
  if (inPlace && quads.count == count && !(parts & kPositionsPart)) {
    if (parts) PlaceInto(quads, placements_[i], s.run, s.first, parts);
    return;
  }
  if (inPlace && quads.count == count && alpha_ >= 1.0f && !placed) {
    // Filled again (or restyled) where it lies by its position alone: its vertices go straight
    // over its range, the positions moved as the moves above move them.
    if (Lanes p; byPositionAlone(s.transformSlot, panelSlot_, p)) {
      keepPositionPlacement(p, placements_[i]);
      s.flags |= kPlacedByPosition;
      const size_t n = quads.count;
      if (parts & kPositionsPart) moveBy(&quads.positions->x, n, p, &(EditRun(s.run, kPositionsPart).positions + s.first)->x);
      if (parts & kUVsPart) copyVertices(quads.uvs, n, EditRun(s.run, kUVsPart).uvs + s.first);
      if (parts & kColorsPart) copyVertices(quads.colors, n, EditRun(s.run, kColorsPart).colors + s.first);
      return;
    }
  }
  if (!placed) placement = PlacementOf(i);
  const PanelPlacement& toPanel = placements_[i] = placement;
  s.flags &= ~kPlacedByPosition;
  if (inPlace && quads.count == count) {
    PlaceInto(quads, toPanel, s.run, s.first, parts);
    return;
  }
  placed_.Clear();
  Place(quads, toPanel, placed_);
  const uint32_t m = static_cast<uint32_t>(placed_.vertexCount());
  if (m == s.count && (m == 0 || s.run != kNone)) {
    if (m) {
      CopyRange(placed_, EditRun(s.run), s.first);
    }
    return;
  }
  cold_[i].pending = static_cast<uint32_t>(pending_.vertexCount());
  cold_[i].pendingCount = m;
  appendRange(pending_, placed_, 0, m);
  layoutStale_ = true;
}

void PanelDrawList::UpdateSlotApart(size_t i, Pass& pass, bool triedInPlace) { UpdateSlot(i, pass, triedInPlace); }

void PanelDrawList::Update(const WidgetPanel& panel) {
  const uint64_t stamp = Widget::hierarchyStamp();
  const float panelAlpha = panel.finalAlpha();
  const bool clip = panel.clipping() == WidgetPanel::Clipping::Clip;
  const uint64_t clipStamp = (clip ? 1 : 0) | (uint64_t(panel.clipVersion()) << 1);
  const Seen seen{panel.transform()->subtreeChangeCount(), Widget::sourcesStamp(), stamp, clipStamp, panelAlpha,
                  panel.transform()->localToWorldMatrix()};
  // No widget or transform under the panel changed, the panel did not move and no atlas changed:
  // the calls stand as they are.
  if (seen == seen_ && widgetsOf_ == &panel && !queued_) return;
  queued_ = false;
  // What widgets draw from changed (an atlas): every widget is asked again.
  const bool refillAll = seen.sources != seen_.sources;
  seen_ = seen;
  // Widgets tell the list when they change; transforms do not, so a move below the panel has
  // every widget looked at.
  bool lookAtAll = refillAll;
  if (stamp != widgetsStamp_ || &panel != widgetsOf_) {
    widgetsStamp_ = stamp;
    widgetsOf_ = &panel;
    Gather(panel);
    lookAtAll = true;
  }
  bool lookAtMatrices = lookAtAll;
  if (const uint64_t moves = panel.transform()->subtreeMoveCount(); moves != moves_) {
    moves_ = moves;
    lookAtAll = lookAtMatrices = true;
  }

  // The panel moving places every widget's positions again, from what it filled; fading or
  // clipping anew rewrites all of each widget's vertices.
  bool placeAll = false, restyle = false;
  const glm::mat4& panelWorld = panel.transform()->localToWorldMatrix();
  if (panelWorld != panelWorld_) {
    panelWorld_ = panelWorld;
    toPanel_ = glm::inverse(panelWorld);
    panelAtOrigin_ = toPanel_ == glm::mat4(1.0f);
    placeAll = true;
  }
  const glm::vec4 clipRect = panel.clipRect();
  if (panelAlpha != alpha_ || clip != clip_ || (clip && clipRect != clipRect_)) {
    alpha_ = panelAlpha;
    clip_ = clip;
    clipRect_ = clipRect;
    placeAll = restyle = true;
  }
  lookAtAll |= placeAll;

  panelSlot_ = panel.transform()->slot();
  edits_.assign(calls_.size(), Edit{});
  editedRuns_ = 0;
  Pass pass{refillAll, lookAtAll, lookAtMatrices, placeAll, restyle, DefaultMaterial().get()};
  // (Held apart: the loops call widgets, which the compiler cannot tell leave the slots alone.)
  const size_t slots = slots_.size();
  if (!lookAtAll && !clip_ && alpha_ >= 1.0f) {
    // Nothing moved, faded or cut anew: only widgets that said they changed are looked at, and
    // one whose colour alone changed writes its colours straight into the mesh.
    RunArrays at, colours;
    long long inPlace = 0;  // filled (or recoloured) and placed, counted once after the loop
    Slot* const first = slots_.data();
    const PanelPlacement* const placements = placements_.data();
    const PanelPlacement* placement = placements;
    for (Slot* it = first; it != first + slots; ++it, ++placement) {
      Slot& s = *it;
      if (!s.queued) continue;
      Widget* w = s.widget;
      // Filled again: straight into its range when it can be. Its placement is kept as it is:
      // with nothing moved since the last update, it is still the one that update kept (the
      // update that last placed the widget kept the placement it placed it by), and where it
      // was kept by its position alone, its last lane holds that position.
      if (w->geometryVersion() != s.geometryVersion) {
        // The widget four slots on is filled soon too when many are (a frame in which a few
        // changed fetches nothing for the others, and one of colours alone reads other lines):
        // the lines of it a fill reads (its table pointer, then what follows the widget's own
        // fields) are fetched meanwhile.
        if (it + 4 < first + slots) {
          const char* ahead = reinterpret_cast<const char*>(it[4].widget);
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 3 * 64);
          __builtin_prefetch(ahead + 4 * 64);
        }
        Lanes p;
        if (s.has(kPlacedByPosition)) {
          Lanes last;
          std::memcpy(&last, reinterpret_cast<const char*>(placement) + 2 * sizeof last, sizeof last);
          p = __builtin_shufflevector(last, Lanes{}, 1, 2, 3, 4);
        } else if (!byPositionAlone(s.transformSlot, panelSlot_, p)) {
          UpdateSlotApart(it - first, pass, true);
          continue;
        }
        if (RefillInPlace(s, p, nullptr, pass, at, true)) ++inPlace;
        else UpdateSlotApart(it - first, pass, true);
        continue;
      }
      const bool colourOnly = s.keptAt != nullptr;
      if (colourOnly && w->version() == s.version) {
        s.queued = false;
        continue;
      }
      if (colourOnly && s.run != colours.run) [[unlikely]] colours.Take(s.run, EditRun(s.run, kColorsPart));
      if (colourOnly && w->FillColors(colours.colors + s.first, s.count)) {
        s.queued = false;
        s.flags |= kKeptColorsStale;
        s.version = w->version();
        ++inPlace;
        continue;
      }
      // Anything else, or a widget that cannot tell its colours apart from its geometry.
      UpdateSlotApart(it - first, pass, false);
    }
    counters_.widgetsFilled += inPlace;
    counters_.widgetsPlaced += inPlace;
  } else if (!refillAll && !restyle && !clip_) {
    // Things moved (or the panel did): a widget that said nothing has only its positions placed
    // again, and only when its placement changed.
    for (size_t i = 0; i < slots; ++i) {
      Slot& s = slots_[i];
      if (s.queued || !s.keptAt || s.has(kPositionsInWidget)) {
        UpdateSlot(i, pass);
        continue;
      }
      // Most widgets: the placement is the position alone, and the positions are moved by it
      // (the same sums as placing them), the placement kept and compared in registers, bit for bit.
      if (Lanes p; byPositionAlone(s.transformSlot, panelSlot_, p)) {
        Lanes now[3], old[3];
        positionPlacement(p, now);
        static_assert(sizeof(PanelPlacement) == sizeof old, "twelve packed floats");
        std::memcpy(old, &placements_[i], sizeof old);
        if (!placeAll && samePlacement(now[0], now[1], now[2], old)) continue;
        std::memcpy(&placements_[i], now, sizeof now);
        ++counters_.widgetsPlaced;
        moveBy(&s.keptAt->x, s.count, p, &(EditRun(s.run, kPositionsPart).positions + s.first)->x);
        continue;
      }
      const PanelPlacement placement = PlacementOf(i);
      if (!placeAll && samePlacement(placement, placements_[i])) continue;
      placements_[i] = placement;
      s.flags &= ~kPlacedByPosition;
      ++counters_.widgetsPlaced;
      placePositions(s.keptAt, s.count, placement, EditRun(s.run, kPositionsPart).positions + s.first);
    }
  } else {
    for (size_t i = 0; i < slots; ++i) UpdateSlot(i, pass);
  }
  if (pass.reorder) Order();
  if (layoutStale_) Relayout();
  else counters_.meshesBuilt += editedRuns_;
}

}  // namespace engine
