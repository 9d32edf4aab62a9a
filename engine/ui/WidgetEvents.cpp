/*
 * Forwards each pointer event of an object to the matching callback, with the object itself as the
 * first argument; a callback left empty is skipped.
 */
#include "engine/ui/WidgetEvents.h"

#include "engine/core/GameObject.h"

namespace engine {

WidgetEvents* WidgetEvents::Get(GameObject* object) {
  // A null object gives null back, so a chained Get(object)->onClick needs an object that exists.
  if (!object) return nullptr;
  if (auto* l = object->GetComponent<WidgetEvents>()) return l;
  return object->AddComponent<WidgetEvents>();
}

void WidgetEvents::OnClick() {
  if (onClick) onClick(gameObject());
}
void WidgetEvents::OnPress(bool pressed) {
  if (onPress) onPress(gameObject(), pressed);
}
void WidgetEvents::OnHover(bool over) {
  if (onHover) onHover(gameObject(), over);
}
void WidgetEvents::OnDragStart() {
  if (onDragStart) onDragStart(gameObject());
}
void WidgetEvents::OnDrag(glm::vec2 delta) {
  if (onDrag) onDrag(gameObject(), delta);
}
void WidgetEvents::OnDragEnd() {
  if (onDragEnd) onDragEnd(gameObject());
}
void WidgetEvents::OnDrop(GameObject* dragged) {
  if (onDrop) onDrop(gameObject(), dragged);
}

}  // namespace engine
