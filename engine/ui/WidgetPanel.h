#pragma once
// A panel gathers the widgets below it (up to the next panel) and orders them: panels by depth,
// then widgets by depth. Its alpha multiplies into every widget's.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

class PanelDrawList;
class Transform;
class Widget;
class World;

class WidgetPanel : public Behaviour {
 public:
  enum class Clipping { None, Clip };

  WidgetPanel();
  ~WidgetPanel() override;

  std::string_view TypeName() const override { return "WidgetPanel"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "WidgetPanel" || Behaviour::IsA(typeName);
  }

  int depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  // Order among renderers outside the UI (drawn with other sorted geometry).
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  float alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  // This panel's alpha times its parent panels'.
  float finalAlpha() const;

  // Clip: only what lies inside the clip region (centre x, y and size in the panel's own
  // space) is drawn.
  Clipping clipping() const { return clipping_; }
  void SetClipping(Clipping clipping);
  const glm::vec4& clipRegion() const { return clipRegion_; }
  void SetClipRegion(const glm::vec4& centreAndSize);
  // The clip region as left, bottom, right, top.
  glm::vec4 clipRect() const;
  unsigned clipVersion() const { return clipVersion_; }

  // The draw calls of the panel's widgets, brought up to date (see PanelDrawList).
  PanelDrawList& UpdateDrawList();
  PanelDrawList* drawList() const { return drawList_.get(); }

  // The panel's visible widgets in drawing order (ascending depth; equal depths keep their
  // order in the hierarchy).
  std::vector<Widget*> widgets() const;

  // The nearest panel on the transform or its parents, or null.
  static WidgetPanel* Find(const Transform* transform);
  // Every active panel of the world in drawing order (ascending depth, then creation order).
  static std::vector<WidgetPanel*> SortedPanels(const World& world);
  static int CompareFunc(const WidgetPanel* a, const WidgetPanel* b);

 private:
  int depth_ = 0;
  int sortingOrder_ = 0;
  float alpha_ = 1.0f;
  Clipping clipping_ = Clipping::None;
  glm::vec4 clipRegion_{0.0f, 0.0f, 100.0f, 100.0f};
  unsigned clipVersion_ = 0;
  std::unique_ptr<PanelDrawList> drawList_;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
