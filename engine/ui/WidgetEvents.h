#pragma once
// Pointer events of one object as plain callbacks, for code that does not want its own
// component: WidgetEvents::Get(object)->onClick = ...
#include <functional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class GameObject;

class WidgetEvents : public Behaviour, public PointerHandler {
 public:
  using ObjectCallback = std::function<void(GameObject*)>;
  using ObjectFlagCallback = std::function<void(GameObject*, bool)>;
  using ObjectDeltaCallback = std::function<void(GameObject*, glm::vec2)>;
  using ObjectPairCallback = std::function<void(GameObject*, GameObject*)>;

  // The object's listener, added when it has none.
  static WidgetEvents* Get(GameObject* object);

  std::string_view TypeName() const override { return "WidgetEvents"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "WidgetEvents" || Behaviour::IsA(typeName);
  }

  ObjectCallback onClick;
  ObjectFlagCallback onPress;
  ObjectFlagCallback onHover;
  ObjectCallback onDragStart;
  ObjectDeltaCallback onDrag;
  ObjectCallback onDragEnd;
  ObjectPairCallback onDrop;

  void OnClick() override;
  void OnPress(bool pressed) override;
  void OnHover(bool over) override;
  void OnDragStart() override;
  void OnDrag(glm::vec2 delta) override;
  void OnDragEnd() override;
  void OnDrop(GameObject* dragged) override;
};

}  // namespace engine
