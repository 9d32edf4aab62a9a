/*
 * Works out which widgets a panel draws, in what order, and with what alpha and clip rectangle.
 * Membership follows the hierarchy: a widget belongs to the panel it reports as its own, and Find
 * walks up the parents to the nearest one, so switching a panel on or off announces a hierarchy
 * change. The draw list is made on the first UpdateDrawList, so drawList() is null until then.
 */
#include "engine/ui/WidgetPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/Widget.h"

namespace engine {

WidgetPanel::WidgetPanel() = default;
WidgetPanel::~WidgetPanel() = default;

void WidgetPanel::OnEnable() { Widget::HierarchyChanged(); }
void WidgetPanel::OnDisable() { Widget::HierarchyChanged(); }

void WidgetPanel::SetClipping(Clipping clipping) {
  if (clipping_ == clipping) return;
  clipping_ = clipping;
  // Counts real changes only, so setting the same clipping or region again leaves the version as
  // it was.
  ++clipVersion_;
}

void WidgetPanel::SetClipRegion(const glm::vec4& centreAndSize) {
  if (clipRegion_ == centreAndSize) return;
  clipRegion_ = centreAndSize;
  ++clipVersion_;
}

glm::vec4 WidgetPanel::clipRect() const {
  // A negative size counts as zero and collapses the rectangle onto its centre. The default region
  // (0, 0, 100, 100) gives (-50, -50, 50, 50).
  const glm::vec2 half = glm::max(glm::vec2(clipRegion_.z, clipRegion_.w), glm::vec2(0.0f)) * 0.5f;
  return {clipRegion_.x - half.x, clipRegion_.y - half.y, clipRegion_.x + half.x, clipRegion_.y + half.y};
}

PanelDrawList& WidgetPanel::UpdateDrawList() {
  if (!drawList_) drawList_ = std::make_unique<PanelDrawList>();
  drawList_->Update(*this);
  return *drawList_;
}

void WidgetPanel::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

float WidgetPanel::finalAlpha() const {
  Transform* parent = transform()->parent();
  // The search starts at the parent because Find also looks at the transform it is given; starting
  // here would find this panel again and recurse without end.
  WidgetPanel* above = parent ? Find(parent) : nullptr;
  return alpha_ * (above ? above->finalAlpha() : 1.0f);
}

std::vector<Widget*> WidgetPanel::widgets() const {
  std::vector<Widget*> out;
  for (Widget* w : gameObject()->GetComponentsInChildren<Widget>())
    if (w->panel() == this && w->isVisible()) out.push_back(w);
  std::stable_sort(out.begin(), out.end(), [](const Widget* a, const Widget* b) { return a->depth() < b->depth(); });
  return out;
}

WidgetPanel* WidgetPanel::Find(const Transform* transform) {
  for (const Transform* t = transform; t; t = t->parent())
    if (auto* p = t->gameObject()->GetComponent<WidgetPanel>()) return p;
  return nullptr;
}

std::vector<WidgetPanel*> WidgetPanel::SortedPanels(const World& world) {
  std::vector<WidgetPanel*> out;
  for (WidgetPanel* p : world.FindObjectsOfType<WidgetPanel>())
    if (p->isActiveAndEnabled()) out.push_back(p);
  std::stable_sort(out.begin(), out.end(), [](const WidgetPanel* a, const WidgetPanel* b) { return CompareFunc(a, b) < 0; });
  return out;
}

int WidgetPanel::CompareFunc(const WidgetPanel* a, const WidgetPanel* b) {
  if (a->depth_ != b->depth_) return a->depth_ < b->depth_ ? -1 : 1;
  return 0;
}

}  // namespace engine
