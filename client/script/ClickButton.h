#pragma once
// A button that calls a script function when clicked: the method `luaFunction` of the script
// behaviour `luaBehaviour`, or, without one, the global function of that name.
#include <string>

#include "client/script/LuaBehaviourBase.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/PointerHandler.h"

class ClickButton : public engine::Behaviour, public engine::PointerHandler {
 public:
  std::string_view TypeName() const override { return "ClickButton"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ClickButton" || Behaviour::IsA(typeName); }

  void OnClick() override;
  static void RegisterComponentType();

  engine::Ref<HelpLuaCommon::LuaBehaviourBase> luaBehaviour;
  std::string luaFunction;
};

// A ClickButton with nothing added (the close buttons of the dialogs).
class CloseButton : public ClickButton {
 public:
  std::string_view TypeName() const override { return "CloseButton"; }
  bool IsA(std::string_view typeName) const override { return typeName == "CloseButton" || ClickButton::IsA(typeName); }
};
