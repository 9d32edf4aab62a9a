/*
 * Drags an object, or a clone of it, and reparents it to the container it is dropped on. The
 * object that received OnDragStart passes the later drag calls to its clone through clone_. Its
 * widgets stop being raycast targets from start to release, so the raycast in OnDragEnd has to
 * come before OnDragDropRelease turns them back on.
 */
#include "engine/ui/UIDragDropItem.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIDragDropContainer.h"
#include "engine/ui/UIWidget.h"

namespace engine {

void UIDragDropItem::OnDragStart() {
  if (!interactable || dragging_) return;
  // isClone_ keeps a dragged copy from cloning itself again.
  if (cloneOnDrag && !isClone_) {
    Transform* parent = transform()->parent();
    GameObject* copy = Instantiate(*gameObject(), parent);
    auto* item = copy ? copy->GetComponent<UIDragDropItem>() : nullptr;
    if (!item) return;
    copy->transform()->SetPosition(transform()->position());
    item->isClone_ = true;
    clone_ = item;
    item->dragging_ = true;
    item->OnDragDropStart();
    return;
  }
  dragging_ = true;
  OnDragDropStart();
}

void UIDragDropItem::OnDrag(glm::vec2 delta) {
  if (UIDragDropItem* c = clone_.Get()) {
    c->OnDrag(delta);
    return;
  }
  if (dragging_) OnDragDropMove(delta);
}

void UIDragDropItem::OnDragEnd() {
  if (UIDragDropItem* c = clone_.Get()) {
    // Cleared first, because a clone destroys its object at the end of its own OnDragEnd.
    clone_ = nullptr;
    c->OnDragEnd();
    return;
  }
  if (!dragging_) return;
  dragging_ = false;
  // The item ignores the pointer while dragged, so this finds what lies under it.
  GameObject* surface = UICamera::pointerPresent()
                            ? UICamera::Raycast(gameObject()->world(), UICamera::lastPointerPosition())
                            : nullptr;
  OnDragDropRelease(surface);
}

void UIDragDropItem::OnDragDropStart() {
  parentBeforeDrag_ = transform()->parent();
  SetInteraction(false);
}

void UIDragDropItem::OnDragDropMove(glm::vec2 delta) {
  if (restriction == Restriction::Horizontal) delta.y = 0;
  if (restriction == Restriction::Vertical) delta.x = 0;
  for (UICamera* camera : UICamera::SortedCameras(gameObject()->world())) {
    if (!camera->Sees(gameObject())) continue;
    // The delta is a distance, so the converted origin is subtracted to cancel the camera's own
    // position.
    glm::vec3 move = camera->ScreenToWorldPoint(delta) - camera->ScreenToWorldPoint({0, 0});
    transform()->SetPosition(transform()->position() + move);
    return;
  }
}

void UIDragDropItem::OnDragDropRelease(GameObject* surface) {
  SetInteraction(true);
  UIDragDropContainer* container = surface ? surface->GetComponentInParent<UIDragDropContainer>() : nullptr;
  // Off any container the item returns to its old parent at local position zero; if that parent is
  // gone, it stays where it is.
  if (container) {
    transform()->SetParent(container->target(), true);
  } else if (Transform* back = parentBeforeDrag_.Get()) {
    transform()->SetParent(back, false);
    transform()->SetLocalPosition({0, 0, 0});
  }
  OnDragDropEnd();
}

void UIDragDropItem::OnDragDropEnd() {
  if (isClone_) gameObject()->world().Destroy(gameObject());
}

void UIDragDropItem::SetInteraction(bool on) {
  if (on) {
    for (auto& w : silenced_)
      if (UIWidget* widget = w.Get()) widget->SetRaycastTarget(true);
    silenced_.clear();
    return;
  }
  // Only widgets that were on are noted, so those already off stay off after the release.
  for (UIWidget* w : gameObject()->GetComponentsInChildren<UIWidget>(true))
    if (w->raycastTarget()) {
      w->SetRaycastTarget(false);
      silenced_.emplace_back(w);
    }
}

}  // namespace engine
