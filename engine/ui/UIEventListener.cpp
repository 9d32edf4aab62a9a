/*
 * Forwards each pointer event to the matching callback, with the listener's own GameObject as
 * first argument; an event whose callback is empty is ignored.
 */
#include "engine/ui/UIEventListener.h"

#include "engine/core/GameObject.h"

namespace engine {

UIEventListener* UIEventListener::Get(GameObject* object) {
  if (!object) return nullptr;
  // Callers asking for the same object share one listener, so assigning a callback replaces the
  // one set before.
  if (auto* l = object->GetComponent<UIEventListener>()) return l;
  return object->AddComponent<UIEventListener>();
}

void UIEventListener::OnClick() {
  if (onClick) onClick(gameObject());
}
void UIEventListener::OnPress(bool pressed) {
  if (onPress) onPress(gameObject(), pressed);
}
void UIEventListener::OnHover(bool over) {
  if (onHover) onHover(gameObject(), over);
}
void UIEventListener::OnDragStart() {
  if (onDragStart) onDragStart(gameObject());
}
void UIEventListener::OnDrag(glm::vec2 delta) {
  if (onDrag) onDrag(gameObject(), delta);
}
void UIEventListener::OnDragEnd() {
  if (onDragEnd) onDragEnd(gameObject());
}
void UIEventListener::OnDrop(GameObject* dragged) {
  if (onDrop) onDrop(gameObject(), dragged);
}

}  // namespace engine
