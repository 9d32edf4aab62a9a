#pragma once
// Pointer events of one object as plain callbacks, for code that does not want its own
// component: UIEventListener::Get(object)->onClick = ...
#include <functional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/ui/UIEventHandler.h"

namespace engine {

class GameObject;

class UIEventListener : public Behaviour, public UIEventHandler {
 public:
  using VoidDelegate = std::function<void(GameObject*)>;
  using BoolDelegate = std::function<void(GameObject*, bool)>;
  using VectorDelegate = std::function<void(GameObject*, glm::vec2)>;
  using ObjectDelegate = std::function<void(GameObject*, GameObject*)>;

  // The object's listener, added when it has none.
  static UIEventListener* Get(GameObject* object);

  std::string_view TypeName() const override { return "UIEventListener"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "UIEventListener" || Behaviour::IsA(typeName);
  }

  VoidDelegate onClick;
  BoolDelegate onPress;
  BoolDelegate onHover;
  VoidDelegate onDragStart;
  VectorDelegate onDrag;
  VoidDelegate onDragEnd;
  ObjectDelegate onDrop;

  void OnClick() override;
  void OnPress(bool pressed) override;
  void OnHover(bool over) override;
  void OnDragStart() override;
  void OnDrag(glm::vec2 delta) override;
  void OnDragEnd() override;
  void OnDrop(GameObject* dragged) override;
};

}  // namespace engine
