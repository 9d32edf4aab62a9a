/*
 * Binds client types for scripts on two levels: component types for the engine's component
 * registry, and classes with their members for a Lua state. LuaManager's constructor registers the
 * component types once, before it makes a state, while the three class lists run in turn for each
 * state that RegisterAll fills. Small adapters expose fields as getters and setters, and
 * CallMethodRaw lets one script call into another behaviour's table.
 */
#include "client/script/ScriptBindings.h"

#include "client/input/InputManager.h"
#include "engine/core/ComponentRegistry.h"

#include "client/script/ClickButton.h"
#include "client/script/Lua.h"
#include "client/script/SimpleInputHandler.h"
#include "client/script/SpriteBindings.h"
#include "client/script/SystemBindings.h"
#include "client/script/LuaBehaviour.h"
#include "client/script/SimpleBehavior.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/lua/LuaClass.h"
#include "engine/luabind/LuaEngineBindings.h"
#include "engine/physics/BoxCollider.h"

using HelpLuaCommon::LuaBehaviour;
using HelpLuaCommon::LuaBehaviourBase;

namespace {

engine::LuaTable BehaviourTable(LuaBehaviour* b) { return b->LuaTable(); }
std::string BehaviourLua(LuaBehaviourBase* b) { return b->lua; }
LuaBehaviourBase* ButtonBehaviour(ClickButton* c) { return c->luaBehaviour.Get(); }
void SetButtonBehaviour(ClickButton* c, LuaBehaviourBase* b) { c->luaBehaviour = b; }

// CallMethod(name, up to four values): the values pass through untouched.
int CallMethodRaw(lua_State* L) {
  // Slot 1 is the behaviour, slot 2 the method name and slots 3 to 6 the values, hence the limit
  // of 6.
  auto* b = engine::LuaStack<LuaBehaviourBase*>::Get(L, 1);
  if (!b || !engine::LuaStack<std::string_view>::Is(L, 2) || lua_gettop(L) > 6)
    engine::LuaRaise(L, "No matched override function CallMethod to call");
  engine::LuaTable table = b->CurrentTable();
  // CurrentTable makes no table, so a call before the behaviour has one returns nothing.
  if (!table || !b->scriptTable) return 0;
  engine::LuaFunction fn = b->scriptTable->GetFunction(lua_tostring(L, 2));
  if (!fn) return 0;
  // Counted before the pushes below raise the top. With values 7 and 8, n is 4: the loop copies
  // slots 3 and 4, and the call gets n - 1 = 3 arguments: the table, 7 and 8.
  int n = lua_gettop(L);
  fn.Push(L);
  table.Push(L);
  for (int i = 3; i <= n; ++i) lua_pushvalue(L, i);
  // Unprotected, so an error in the method reaches the calling script, where
  // MyLuaTable::CallMethod would log a warning and return none.
  lua_call(L, n - 1, 1);
  return 1;
}

}  // namespace

void ScriptBindings::RegisterComponentTypes() {
  LuaBehaviour::RegisterComponentType();
  SimpleBehavior::RegisterComponentType();
  SimpleInputHandler::RegisterComponentType();
  // The recogniser that feeds a script input handler on the same object.
  engine::ComponentRegistry::Instance().Register<InputManager>("InputManager");
  ClickButton::RegisterComponentType();
  engine::BoxCollider::RegisterComponentType();
  engine::LineRenderer::RegisterComponentType();
  engine::TrailRenderer::RegisterComponentType();
  engine::ParticleSystem::RegisterComponentType();
  SpriteBindings::RegisterComponentTypes();
}

void ScriptBindings::RegisterEngine(engine::LuaRegistrar& reg) { engine::LuaEngineBindings::Register(reg); }

void ScriptBindings::RegisterPackages(engine::LuaRegistrar& reg) { engine::LuaEngineBindings::RegisterUI(reg); }

// Classes whose base is also in this list come after that base, as SimpleInputHandler follows
// LuaBehaviour.
void ScriptBindings::RegisterSystem(engine::LuaRegistrar& reg) {
  reg.Class<LuaBehaviourBase>("HelpLuaCommon.LuaBehaviourBase")
      .Base<engine::Behaviour>()
      .Getter<&BehaviourLua>("lua")
      .RawMethod("CallMethod", &CallMethodRaw);
  reg.Class<LuaBehaviour>("HelpLuaCommon.LuaBehaviour")
      .Base<LuaBehaviourBase>()
      .Getter<&BehaviourTable>("LuaTable")
      .Method<&LuaBehaviour::ChangeLua>("ChangeLua");
  reg.Class<SimpleBehavior>("SimpleBehavior").Base<engine::Behaviour>();
  reg.Class<SimpleInputHandler>("SimpleInputHandler").Base<LuaBehaviour>().Method<&SimpleInputHandler::AttachInput>("AttachInput");
  reg.Class<ClickButton>("ClickButton")
      .Base<engine::Behaviour>()
      .Method<&ClickButton::OnClick>("OnClick")
      .Property<&ButtonBehaviour, &SetButtonBehaviour>("luaBehaviour")
      .Field<&ClickButton::luaFunction>("luaFunction");
  reg.Class<CloseButton>("CloseButton").Base<ClickButton>();
  Lua::Register(reg);
  SystemBindings::Register(reg);
  SpriteBindings::Register(reg);
}
