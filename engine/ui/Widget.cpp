/*
 * Applies changes to a widget's rectangle, depth and colour and reports them through version
 * counters, so that panels redo only the work a change calls for. Size, pivot and depth go through
 * MarkAsChanged, colour through Notify alone. Visibility, hit tests and drawing order are worked
 * out on request from the current transform and panel.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/WidgetGeometry.h"

namespace engine {

void Widget::SetDepth(int depth) {
  if (depth_ == depth) return;
  depth_ = depth;
  MarkAsChanged();
}

void Widget::SetWidth(int width) { SetDimensions(width, height_); }
void Widget::SetHeight(int height) { SetDimensions(width_, height); }

void Widget::SetDimensions(int width, int height) {
  // Raised to the minimum before comparing, so asking for 0 and then 1 yields 2 both times and
  // counts as one change at most.
  width = std::max(width, 2);
  height = std::max(height, 2);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++shapeVersion_;
  MarkAsChanged();
}

void Widget::SetPivot(Pivot pivot) {
  if (pivot_ == pivot) return;
  pivot_ = pivot;
  ++shapeVersion_;
  MarkAsChanged();
}

void Widget::SetColor(const glm::vec4& color) {
  if (color_ == color) return;
  color_ = color;
  // The bytes must be current before Notify, and the geometry version stays put so the panel can
  // ask for colours only.
  colorBytes_ = WidgetGeometry::ToBytes(color);
  Notify();
}

void Widget::SetAlpha(float alpha) { SetColor({color_.r, color_.g, color_.b, alpha}); }

float Widget::finalAlpha() const {
  WidgetPanel* p = panel();
  return color_.a * (p ? p->finalAlpha() : 1.0f);
}

WidgetPanel* Widget::panel() const { return gameObject() ? WidgetPanel::Find(transform()) : nullptr; }

// The panel's alpha counts too: 0.01 inside a panel of 0.05 gives 0.0005, which is hidden.
bool Widget::isVisible() const { return isActiveAndEnabled() && finalAlpha() > 0.001f; }

std::array<glm::vec3, 4> Widget::worldCorners() const {
  glm::vec4 r = localRect();
  Transform* t = transform();
  return {t->TransformPoint({r.x, r.y, 0}), t->TransformPoint({r.x, r.w, 0}), t->TransformPoint({r.z, r.w, 0}),
          t->TransformPoint({r.z, r.y, 0})};
}

bool Widget::ContainsWorldPoint(const glm::vec3& point) const {
  // Back into the widget's own plane, so scaled and rotated parents are handled alike.
  glm::vec3 local = transform()->InverseTransformPoint(point);
  glm::vec4 r = localRect();
  // Edges count as inside, and local z is ignored.
  return local.x >= r.x && local.x <= r.z && local.y >= r.y && local.y <= r.w;
}

namespace {
uint64_t widgetCounter = 1;
}  // namespace

// Folds two counters into one value. The product wraps past 64 bits once widgetCounter reaches 2,
// so compare stamps for equality, not order.
uint64_t Widget::hierarchyStamp() { return widgetCounter * 0x9E3779B97F4A7C15ull + Transform::hierarchyVersion(); }
void Widget::HierarchyChanged() {
  ++widgetCounter;
  // Also moves changeStamp, or a panel that checks only that would miss the change.
  ++changes_;
}

void Widget::NotifySubtree() {
  if (gameObject()) transform()->MarkSubtreeChanged();
}

void Widget::OnEnable() {
  MarkAsChanged();
  HierarchyChanged();
}

void Widget::OnDisable() { HierarchyChanged(); }

// A plain widget draws nothing of its own.
void Widget::FillGeometry(WidgetGeometry&) const {}
bool Widget::FillColors(glm::u8vec4*, size_t) const { return false; }
bool Widget::FillInPlace(PlacedRange&) const { return false; }

int Widget::CompareDepth(const Widget* a, const Widget* b) {
  WidgetPanel* pa = a->panel();
  WidgetPanel* pb = b->panel();
  if (pa != pb) {
    // A widget without a panel ranks as if its panel had depth 0. Different panels of equal depth
    // fall through to the widgets' own depths.
    int pda = pa ? pa->depth() : 0;
    int pdb = pb ? pb->depth() : 0;
    if (pda != pdb) return pda < pdb ? -1 : 1;
  }
  if (a->depth_ != b->depth_) return a->depth_ < b->depth_ ? -1 : 1;
  return 0;
}

}  // namespace engine
