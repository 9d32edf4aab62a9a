#pragma once
// What one panel hands the backend: its widgets' quads, in the panel's own space, gathered in
// depth order into one mesh per run of widgets that share a material and a texture, clipped to
// the panel's clip rectangle. Each frame it looks at every widget but refills only those whose
// version, texture or placement moved, and rebuilds only the meshes that hold them.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

class Material;
class Mesh;
class Texture;
class WidgetPanel;
class Widget;

struct PanelDrawCall {
  std::shared_ptr<Mesh> mesh;          // in the panel's space: draw with the panel's matrix
  std::shared_ptr<Material> material;  // the widgets' material with their texture as its main texture
};

class PanelDrawList {
 public:
  struct Counters {
    long long widgetsFilled = 0;   // FillGeometry calls
    long long widgetsPlaced = 0;   // widgets moved into panel space again
    long long meshesBuilt = 0;     // draw-call meshes rebuilt
  };

  PanelDrawList();
  ~PanelDrawList();
  PanelDrawList(const PanelDrawList&) = delete;
  PanelDrawList& operator=(const PanelDrawList&) = delete;

  // Brings the calls up to date with the panel's widgets.
  void Update(const WidgetPanel& panel);
  const std::vector<PanelDrawCall>& calls() const { return calls_; }
  const Counters& counters() const { return counters_; }

  // The material widgets without one of their own draw with (alpha-blended sprites).
  static std::shared_ptr<Material> DefaultMaterial();

 private:
  struct Item {
    Handle widget;
    unsigned version = ~0u;
    int depth = 0;
    const Texture* texture = nullptr;
    uint64_t sources = 0;
    const Material* material = nullptr;
    std::shared_ptr<Texture> textureRef;
    std::shared_ptr<Material> materialRef;
    glm::mat4 world{0.0f};
    float alpha = -1.0f;
    uint64_t clipStamp = 0;
    WidgetGeometry local;   // as the widget filled it
    WidgetGeometry placed;  // in panel space, alpha applied, clipped
  };
  struct Batch {
    const Material* material = nullptr;
    const Texture* texture = nullptr;
    size_t first = 0, count = 0;  // items
    bool dirty = true;
  };

  std::shared_ptr<Material> MaterialFor(const std::shared_ptr<Material>& base, const std::shared_ptr<Texture>& texture);
  void Place(Item& item, const glm::mat4& toPanel, float panelAlpha, bool clip, const glm::vec4& clipRect);

  std::vector<Widget*> widgets_;   // in drawing order
  std::vector<Widget*> gathered_;  // in hierarchy order
  std::vector<char> changed_;
  glm::mat4 toPanel_{1.0f};
  uint64_t widgetsStamp_ = ~0ull;
  const WidgetPanel* widgetsOf_ = nullptr;
  std::vector<Item> items_;
  std::vector<Batch> batches_;
  std::vector<PanelDrawCall> calls_;
  glm::mat4 panelWorld_{0.0f};
  // What the last update saw; all the same means nothing to do.
  struct Seen {
    uint64_t subtree = 0, sources = 0, hierarchy = 0, clip = 0;
    float alpha = -1.0f;
    glm::mat4 world{0.0f};  // the panel's: its parents moving moves every widget
    bool operator==(const Seen&) const = default;
  } seen_;
  uint64_t clipStamp_ = 0;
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
