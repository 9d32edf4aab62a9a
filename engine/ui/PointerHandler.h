#pragma once
// What a component implements to hear pointer events from the UI cameras. WidgetCamera::Notify
// calls every enabled component of the object that implements it, in component order.
#include <glm/glm.hpp>

namespace engine {

class GameObject;

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;

  virtual void OnPress(bool pressed) { (void)pressed; }
  virtual void OnClick() {}
  virtual void OnHover(bool over) { (void)over; }
  virtual void OnDragStart() {}
  virtual void OnDrag(glm::vec2 delta) { (void)delta; }
  virtual void OnDragEnd() {}
  // Something dragged was released over this object.
  virtual void OnDrop(GameObject* dragged) { (void)dragged; }
};

}  // namespace engine
