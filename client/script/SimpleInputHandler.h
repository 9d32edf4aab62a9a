#pragma once
// A script behaviour that receives the gestures of the recogniser on its object and turns them
// into script method calls: Click, Drag, DragExit, Press, Click2, Drag2, DragExit2.
#include <memory>

#include "client/input/InputHandler.h"
#include "client/script/LuaBehaviour.h"

class SimpleInputHandler : public HelpLuaCommon::LuaBehaviour, public InputHandler {
 public:
  std::string_view TypeName() const override { return "SimpleInputHandler"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "SimpleInputHandler" || LuaBehaviour::IsA(typeName);
  }

  // Becomes (true) or stops being (false) the receiver of the object's recogniser.
  void AttachInput(bool attach);
  void AddInputAction(std::shared_ptr<InputAction> action) override;
  static void RegisterComponentType();

 protected:
  void Awake() override;
};
