/*
 * Forwards touch gestures to the methods of a script. On waking, the component attaches itself to
 * the InputManager of its own game object; each action then arrives in AddInputAction, which picks
 * a script method by the action's id and passes positions as plain numbers.
 */
#include "client/script/SimpleInputHandler.h"

#include "client/input/IA_OnePointClick.h"
#include "client/input/IA_OnePointDrag.h"
#include "client/input/IA_OnePointPress.h"
#include "client/input/IA_TwoPointDrag.h"
#include "client/input/InputActionID.h"
#include "client/input/InputManager.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

void SimpleInputHandler::Awake() {
  // The base wakes first, so its setup has run before the manager learns of this handler.
  LuaBehaviour::Awake();
  AttachInput(true);
}

void SimpleInputHandler::AttachInput(bool attach) {
  auto* manager = gameObject()->GetComponent<InputManager>();
  // Without an InputManager on the object nothing is attached and no error is raised.
  if (!manager) return;
  if (attach) manager->AttachInputHandler(this);
  else manager->DetachInputHandler(this);
}

void SimpleInputHandler::AddInputAction(std::shared_ptr<InputAction> action) {
  if (!action) return;
  switch (action->id) {
    case InputActionID::IA_ONEPOINT_CLICK:
      // The cast checks the class behind the id; on a mismatch the action is dropped and the
      // script is not called.
      if (auto* a = dynamic_cast<IA_OnePointClick*>(action.get())) CallMethod("Click", a->pos.x, a->pos.y);
      break;
    case InputActionID::IA_ONEPOINT_DRAG:
      if (auto* a = dynamic_cast<IA_OnePointDrag*>(action.get())) CallMethod("Drag", a->pos.x, a->pos.y);
      break;
    case InputActionID::IA_ONEPOINT_DRAG_EXIT: CallMethod("DragExit"); break;
    case InputActionID::IA_ONEPOINT_PRESS:
      if (auto* a = dynamic_cast<IA_OnePointPress*>(action.get())) CallMethod("Press", a->pos.x, a->pos.y);
      break;
    case InputActionID::IA_TWOPOINT_CLICK: CallMethod("Click2"); break;
    case InputActionID::IA_TWOPOINT_DRAG:
      if (auto* a = dynamic_cast<IA_TwoPointDrag*>(action.get()))
        CallMethod("Drag2", a->pos0.x, a->pos0.y, a->pos1.x, a->pos1.y);
      break;
    case InputActionID::IA_TWOPOINT_DRAG_EXIT: CallMethod("DragExit2"); break;
    default: break;  // double clicks and the rest are not handed to scripts
  }
}

void SimpleInputHandler::RegisterComponentType() {
  // Later calls return early, so the fields below are added just once.
  static bool done = false;
  if (done) return;
  done = true;
  LuaBehaviour::RegisterComponentType();
  engine::ComponentRegistry::Instance().Register<SimpleInputHandler>("SimpleInputHandler");
  // The same stored fields as every script behaviour.
  auto& fields = engine::ComponentFields::Instance();
  // The loop runs over a copy, because Add writes to the same registry the list came from.
  for (const auto& field : std::vector<engine::ComponentField>(fields.Of("LuaBehaviour"))) fields.Add("SimpleInputHandler", field);
}
