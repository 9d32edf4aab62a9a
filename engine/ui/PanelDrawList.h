#pragma once
// What one panel hands the backend: its widgets' quads, in the panel's own space, gathered in
// depth order into one mesh per run of widgets that share a material and a texture, clipped to
// the panel's clip rectangle. Each widget's placed quads are a range of its run's mesh, and its
// quads as filled are kept. A frame fills again only the widgets whose geometry changed, asks a
// widget whose colour alone changed for its colours, places again the positions of those that
// moved (or of all, when the panel moved; all of every widget when it faded or clipped anew), and
// writes only those arrays over the widget's own range. A widget filled again that lies in its
// range by its position alone, unfaded and uncut, writes its quads straight over it
// (Widget::FillInPlace; a label from its layout's own vertices): only its positions are kept
// (a label's not even those: a move has them made again), its texture coordinates and colours
// being those of the range until a fade or a cut needs them apart. The meshes are laid out again
// only when a range changes length, a widget changes texture or material, or the widgets or
// their order change.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

class Material;
class Mesh;
class Texture;
class Transform;
class WidgetPanel;
class Widget;

// Where a widget's plane lies in its panel's space: the columns of the matrix from one to the
// other, without the fourth row nobody reads.
struct PanelPlacement {
  glm::vec3 x, y, z, w;  // value-initialised (zeros) in a new slot
};

struct PanelDrawCall {
  std::shared_ptr<Mesh> mesh;          // in the panel's space: draw with the panel's matrix
  std::shared_ptr<Material> material;  // the widgets' material with their texture as its main texture
};

class PanelDrawList {
 public:
  struct Counters {
    long long widgetsFilled = 0;   // FillGeometry calls
    long long widgetsPlaced = 0;   // widgets moved into panel space again
    long long meshesBuilt = 0;     // draw-call meshes rewritten (in place or laid out anew)
  };

  PanelDrawList();
  ~PanelDrawList();
  PanelDrawList(const PanelDrawList&) = delete;
  PanelDrawList& operator=(const PanelDrawList&) = delete;

  // Brings the calls up to date with the panel's widgets.
  void Update(const WidgetPanel& panel);
  // A widget of the list marked itself changed (Widget::MarkAsChanged): while nothing under the
  // panel moves, an update looks only at the widgets that said so.
  void WidgetChanged(uint32_t slot) {
    if (slot < slotCount_) slots_[slot].queued = queued_ = true;
  }
  const std::vector<PanelDrawCall>& calls() const { return calls_; }
  const Counters& counters() const { return counters_; }

  // The material widgets without one of their own draw with (alpha-blended sprites).
  static const std::shared_ptr<Material>& DefaultMaterial();

 private:
  static constexpr uint32_t kNone = ~0u;
  // What every update looks at, one per widget in drawing order: small, side by side, and one
  // cache line each.
  struct alignas(64) Slot {
    Widget* widget = nullptr;
    // Its kept quads' positions while they are exactly as many as its range holds (none: they
    // are not, or it has no range), so that a fill or move in place reads no other array.
    glm::vec3* keptAt = nullptr;
    const Texture* texture = nullptr;
    const Material* material = nullptr;  // the widget's own (none: it draws with the default UI material)
    uint32_t transformSlot = 0;  // its place in the transform slot arrays
    unsigned version = ~0u;          // the widget's at the last fill
    unsigned geometryVersion = ~0u;  // and its geometry's
    int depth = 0;
    uint32_t run = kNone;  // the call whose mesh holds the placed quads
    uint32_t first = 0;    // their first vertex there
    uint32_t count = 0;    // and how many
    bool queued = false;   // the widget said it changed since the last update
    uint8_t flags = 0;     // of SlotFlag
    bool has(uint8_t f) const { return flags & f; }
    void set(uint8_t f, bool on) { flags = on ? flags | f : flags & ~f; }
  };
  // (Grown past its line, a slot would cost every update a second line a widget.)
  static_assert(sizeof(Slot) == 64);
  enum SlotFlag : uint8_t {
    // Filled straight into its range by a widget whose fill makes its positions again as
    // cheaply as they are copied (Widget::FillInPlace): they are not kept (see kKeptInMesh).
    kPositionsInWidget = 1,
    kKeptColorsStale = 2,  // its new colours went straight into the mesh
    // Filled straight into its range, where its texture coordinates and colours (as filled,
    // not faded, not cut) are kept: its kept quads hold only their positions.
    kKeptInMesh = 4,
    // Its placement was kept while it lay in the panel by its position alone, in the form
    // 1 0 0 0 | 1 0 0 0 | 1 x y z: while nothing moves, that is where it lies.
    kPlacedByPosition = 8,
  };
  // What only a change of the widgets, their order or their run needs, by slot.
  struct Cold {
    Handle widget;
    const Transform* transform = nullptr;
    uint32_t order = 0;  // place in the hierarchy: equal depths keep it
    uint32_t pending = kNone;  // placed anew with another count: first vertex in pending_
    uint32_t pendingCount = 0;
    // Holds of the slot's texture and material (none: the default), taken when they change.
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> material;
  };
  // Some of a stream's vertices.
  struct Quads {
    const glm::vec3* positions;
    const glm::vec2* uvs;
    const glm::u8vec4* colors;
    uint32_t count;
  };
  // Which of a widget's vertex arrays a placement writes.
  enum Part : unsigned { kPositionsPart = 1, kUVsPart = 2, kColorsPart = 4, kAllParts = 7 };
  // Where a run's mesh is rewritten in place during one update: the arrays taken for writing.
  struct Edit {
    glm::vec3* positions = nullptr;
    glm::vec2* uvs = nullptr;
    glm::u8vec4* colors = nullptr;
    unsigned parts = 0;
  };

  // What an update found, for each slot.
  struct Pass {
    bool refillAll, lookAtAll, lookAtMatrices, placeAll, restyle;
    const Material* defaultMaterial;
    bool reorder = false;
  };
  // Brings one widget's vertices up to date.
  // (Inlined into both of the update's loops: its flags stay in registers.)
  // (triedInPlace: RefillInPlace was tried and failed.)
  [[gnu::always_inline]] inline void UpdateSlot(size_t slot, Pass& pass, bool triedInPlace = false);
  // The same out of line, for a loop that seldom needs it (its own work keeps the registers).
  [[gnu::noinline]] void UpdateSlotApart(size_t slot, Pass& pass, bool triedInPlace);
  void Gather(const WidgetPanel& panel);
  // The slot's kept quads were filled again, or its range changed (see Slot::keptAt).
  static void NoteKept(Slot& s, WidgetGeometry& kept) {
    s.keptAt = s.run != kNone && kept.vertexCount() == s.count ? kept.positions.data() : nullptr;
  }
  // Tells each widget where it stands in the list (or that it left it).
  void Enlist();
  void Dismiss();
  void Order();
  void Relayout();
  [[gnu::always_inline]] Edit& EditRun(uint32_t run, unsigned parts = kAllParts) {
    Edit& e = edits_[run];
    return (e.parts & parts) == parts ? e : TakeArrays(e, run, parts);
  }
  Edit& TakeArrays(Edit& e, uint32_t run, unsigned parts);
  // Writes all of `from` over the vertices from `first` on.
  static void CopyRange(const WidgetGeometry& from, const Edit& to, uint32_t first);
  // Takes back into the kept quads what a widget filled straight into its range kept there
  // (false: its range is gone, and it must be filled again).
  bool RestoreKept(Slot& s, WidgetGeometry& kept) const;
  // Fills the kept quads again for a widget whose positions were not kept (false: they came out
  // otherwise than its range holds, and it must be placed anew).
  bool RefillKept(size_t slot, const Pass& pass);
  // What a loop that fills widgets in place holds from one widget to the next: the arrays of
  // the run it last wrote, and the range it hands each (its fields written over one by one).
  struct RunArrays {
    uint32_t run = kNone;
    glm::vec3* positions = nullptr;
    glm::vec2* uvs = nullptr;
    glm::u8vec4* colors = nullptr;
    PlacedRange range{};
    void Take(uint32_t r, const Edit& e) {
      run = r;
      positions = e.positions;
      uvs = e.uvs;
      colors = e.colors;
    }
  };
  // Fills a widget that lies in the panel by its position alone (`p`, found by the caller)
  // straight over its range (Widget::FillInPlace) when it has as many vertices, keeping their
  // positions; false (nothing written but the arrays taken) when it does not. The caller counts
  // it, and knows the panel neither fades nor cuts; `placement` (if any) takes the placement the
  // fill was placed by. `reshaped`: the caller saw its geometry version move (the fill changes
  // it no more than it changes anything).
  using Lanes = PlacedRange::Lanes;
  [[gnu::always_inline]] inline bool RefillInPlace(Slot& s, Lanes p, PanelPlacement* placement, Pass& pass,
                                                   RunArrays& at, bool reshaped);
  // A widget filled names its texture and material (own: none for the default).
  [[gnu::always_inline]] inline void NoteStyle(Slot& s, Texture* texture, Material* own);
  // Places a widget's quads in panel space, fades and clips them, appending to `out`.
  void Place(const Quads& in, const PanelPlacement& toPanel, WidgetGeometry& out) const;
  // The same without clipping, written over the range from `first` of a run's mesh: only the
  // parts named (the others hold what the same quads made before).
  void PlaceInto(const Quads& in, const PanelPlacement& toPanel, uint32_t run, uint32_t first, unsigned parts);
  // Where the slot's widget lies in the panel's space now.
  [[gnu::always_inline]] inline PanelPlacement PlacementOf(size_t slot) const;
  std::shared_ptr<Material> MaterialFor(const std::shared_ptr<Material>& base, const std::shared_ptr<Texture>& texture);

  std::vector<Slot> slots_;
  uint32_t slotCount_ = 0;  // slots_.size(), held for WidgetChanged
  std::vector<PanelPlacement> placements_;  // each widget's when last placed
  std::vector<Cold> cold_;
  std::vector<Edit> edits_;        // by run, during an update
  size_t editedRuns_ = 0;
  WidgetGeometry placed_;          // scratch for one widget's clipped quads
  WidgetGeometry pending_;         // quads placed with a new count, until the layout takes them
  // Each widget's quads as it filled them, by slot: filled in place, and kept for placing again
  // after a move, or for new colours, without a refill.
  std::vector<WidgetGeometry> kept_;
  bool layoutStale_ = true;
  bool queued_ = false;  // some widget said it changed since the last update
  uint64_t widgetsStamp_ = ~0ull;
  uint64_t moves_ = ~0ull;  // the panel's subtree moves at the last update
  const WidgetPanel* widgetsOf_ = nullptr;
  std::vector<PanelDrawCall> calls_;
  glm::mat4 panelWorld_{0.0f};
  glm::mat4 toPanel_{1.0f};
  uint32_t panelSlot_ = 0;  // the panel transform's slot
  bool panelAtOrigin_ = true;  // toPanel_ is the identity: widget matrices are used as they are
  // The panel's state the placed quads were made with.
  float alpha_ = 1.0f;
  bool clip_ = false;
  glm::vec4 clipRect_{0.0f};
  // What the last update saw; all the same means nothing to do.
  struct Seen {
    uint64_t subtree = 0, sources = 0, hierarchy = 0, clip = 0;
    float alpha = -1.0f;
    glm::mat4 world{0.0f};  // the panel's: its parents moving moves every widget
    bool operator==(const Seen&) const = default;
  } seen_;
  struct MaterialKey {
    const Material* base;
    const Texture* texture;
    std::weak_ptr<Texture> textureRef;
    std::shared_ptr<Material> material;
  };
  std::vector<MaterialKey> materials_;
  Counters counters_;
};

}  // namespace engine
