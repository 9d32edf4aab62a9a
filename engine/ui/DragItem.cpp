/*
 * Turns the pointer's start, move and end callbacks into the four overridable drag steps. What
 * moves is this item or a fresh copy; while a copy is held in clone_, later moves and the end are
 * passed on to it, and this item's own dragging_ stays false. Widgets silenced at the start answer
 * again only in the release step, so the raycast for the drop surface has to come before it.
 */
#include "engine/ui/DragItem.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/ui/DropContainer.h"
#include "engine/ui/Widget.h"

namespace engine {

void DragItem::OnDragStart() {
  if (!interactable || dragging_) return;
  if (cloneOnDrag && !isClone_) {
    Transform* parent = transform()->parent();
    GameObject* copy = Instantiate(*gameObject(), parent);
    auto* item = copy ? copy->GetComponent<DragItem>() : nullptr;
    if (!item) return;
    copy->transform()->SetPosition(transform()->position());
    // Set before the steps run, since OnDragDropEnd destroys only an item with this mark.
    item->isClone_ = true;
    clone_ = item;
    item->dragging_ = true;
    item->OnDragDropStart();
    return;
  }
  dragging_ = true;
  OnDragDropStart();
}

void DragItem::OnDrag(glm::vec2 delta) {
  if (DragItem* c = clone_.Get()) {
    c->OnDrag(delta);
    return;
  }
  if (dragging_) OnDragDropMove(delta);
}

void DragItem::OnDragEnd() {
  if (DragItem* c = clone_.Get()) {
    // Let go of first, because ending the copy's drag destroys its object.
    clone_ = nullptr;
    c->OnDragEnd();
    return;
  }
  if (!dragging_) return;
  dragging_ = false;
  // The item ignores the pointer while dragged, so this finds what lies under it.
  GameObject* surface = WidgetCamera::pointerPresent()
                            ? WidgetCamera::Raycast(gameObject()->world(), WidgetCamera::lastPointerPosition())
                            : nullptr;
  OnDragDropRelease(surface);
}

void DragItem::OnDragDropStart() {
  parentBeforeDrag_ = transform()->parent();
  SetInteraction(false);
}

void DragItem::OnDragDropMove(glm::vec2 delta) {
  if (restriction == Restriction::Horizontal) delta.y = 0;
  if (restriction == Restriction::Vertical) delta.x = 0;
  for (WidgetCamera* camera : WidgetCamera::SortedCameras(gameObject()->world())) {
    if (!camera->Sees(gameObject())) continue;
    // Subtracting the converted origin leaves only the movement, without the camera's own
    // position.
    glm::vec3 move = camera->ScreenToWorldPoint(delta) - camera->ScreenToWorldPoint({0, 0});
    transform()->SetPosition(transform()->position() + move);
    return;
  }
}

void DragItem::OnDragDropRelease(GameObject* surface) {
  SetInteraction(true);
  DropContainer* container = surface ? surface->GetComponentInParent<DropContainer>() : nullptr;
  if (container) {
    transform()->SetParent(container->target(), true);
  } else if (Transform* back = parentBeforeDrag_.Get()) {
    // Returns to the old parent's origin, not to the spot where the drag began.
    transform()->SetParent(back, false);
    transform()->SetLocalPosition({0, 0, 0});
  }
  OnDragDropEnd();
}

void DragItem::OnDragDropEnd() {
  if (isClone_) gameObject()->world().Destroy(gameObject());
}

void DragItem::SetInteraction(bool on) {
  if (on) {
    for (auto& w : silenced_)
      if (Widget* widget = w.Get()) widget->SetRaycastTarget(true);
    silenced_.clear();
    return;
  }
  for (Widget* w : gameObject()->GetComponentsInChildren<Widget>(true))
    if (w->raycastTarget()) {
      // Only widgets that were answering are recorded, so one already off before the drag stays
      // off after it.
      w->SetRaycastTarget(false);
      silenced_.emplace_back(w);
    }
}

}  // namespace engine
