/*
 * Gathers the visible widgets that belong to a panel, orders them by depth and hands the panel to
 * its draw list to be turned into draw calls. Panels nest: the nearest one up the hierarchy owns a
 * widget, and alphas multiply on the way to the root. Clip changes are counted in clipVersion_,
 * while enabling or disabling goes through the hierarchy stamp.
 */
#include "engine/ui/UIPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/UIWidget.h"

namespace engine {

UIPanel::UIPanel() = default;
UIPanel::~UIPanel() = default;

void UIPanel::OnEnable() { UIWidget::HierarchyChanged(); }
void UIPanel::OnDisable() { UIWidget::HierarchyChanged(); }

void UIPanel::SetClipping(Clipping clipping) {
  if (clipping_ == clipping) return;
  clipping_ = clipping;
  ++clipVersion_;
}

void UIPanel::SetClipRegion(const glm::vec4& centreAndSize) {
  if (clipRegion_ == centreAndSize) return;
  clipRegion_ = centreAndSize;
  ++clipVersion_;
}

glm::vec4 UIPanel::clipRect() const {
  // Negative sizes count as zero. Centre (10, 20) with size (100, 40) gives (-40, 0, 60, 40).
  const glm::vec2 half = glm::max(glm::vec2(clipRegion_.z, clipRegion_.w), glm::vec2(0.0f)) * 0.5f;
  return {clipRegion_.x - half.x, clipRegion_.y - half.y, clipRegion_.x + half.x, clipRegion_.y + half.y};
}

PanelDrawList& UIPanel::UpdateDrawList() {
  if (!drawList_) drawList_ = std::make_unique<PanelDrawList>();
  drawList_->Update(*this);
  return *drawList_;
}

void UIPanel::SetAlpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

float UIPanel::finalAlpha() const {
  // The search starts at the parent, because starting here would find this panel again and recurse
  // without end. Alpha 0.5 inside a panel of 0.5 gives 0.25.
  Transform* parent = transform()->parent();
  UIPanel* above = parent ? Find(parent) : nullptr;
  return alpha_ * (above ? above->finalAlpha() : 1.0f);
}

std::vector<UIWidget*> UIPanel::widgets() const {
  std::vector<UIWidget*> out;
  for (UIWidget* w : gameObject()->GetComponentsInChildren<UIWidget>())
    if (w->panel() == this && w->isVisible()) out.push_back(w);
  // The stable sort keeps widgets of equal depth in the order the search returned them.
  std::stable_sort(out.begin(), out.end(), [](const UIWidget* a, const UIWidget* b) { return a->depth() < b->depth(); });
  return out;
}

UIPanel* UIPanel::Find(const Transform* transform) {
  for (const Transform* t = transform; t; t = t->parent())
    if (auto* p = t->gameObject()->GetComponent<UIPanel>()) return p;
  return nullptr;
}

std::vector<UIPanel*> UIPanel::SortedPanels(const World& world) {
  std::vector<UIPanel*> out;
  for (UIPanel* p : world.FindObjectsOfType<UIPanel>())
    if (p->isActiveAndEnabled()) out.push_back(p);
  std::stable_sort(out.begin(), out.end(), [](const UIPanel* a, const UIPanel* b) { return CompareFunc(a, b) < 0; });
  return out;
}

int UIPanel::CompareFunc(const UIPanel* a, const UIPanel* b) {
  // Equal depths must give 0, so that neither panel sorts before the other and the stable sort
  // keeps their order.
  if (a->depth_ != b->depth_) return a->depth_ < b->depth_ ? -1 : 1;
  return 0;
}

}  // namespace engine
