/*
 * Runs a component's life cycle through a script table that is made on first need and kept until
 * dropped. EnsureTable builds the table, caches its per-frame functions and sets the engine
 * references; Update and LateUpdate use the cached functions, while the other events go by name
 * through CallMethod. DropTable clears table and cache together, so the next EnsureTable starts
 * afresh.
 */
#include "client/script/LuaBehaviourBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace HelpLuaCommon {

engine::LuaTable LuaBehaviourBase::EnsureTable() {
  if (scriptTable) return scriptTable->table();
  if (lua.empty()) {
    // The default script gets no per-frame calls.
    lua = DEFAULT_LUA_VALUE;
    scriptTable = std::make_unique<MyLuaTable>(DEFAULT_LUA_VALUE);
  } else {
    scriptTable = std::make_unique<MyLuaTable>(lua);
    updateFunction = scriptTable->GetFunction("Update");
    lateUpdateFunction = scriptTable->GetFunction("LateUpdate");
  }
  // The table is already stored when this runs, so a field that leads back to this component finds
  // it and does not build another.
  SetupTable();
  return scriptTable->table();
}

void LuaBehaviourBase::SetupTable() {
  const engine::LuaTable& table = scriptTable->table();
  frameTable = table;
  if (!table) return;
  scriptTable->SetValue("gameObject", gameObject());
  scriptTable->SetValue("transform", transform());
  scriptTable->SetValue("behaviour", static_cast<engine::Component*>(this));
  OnTableCreated(table);
}

void LuaBehaviourBase::DropTable() {
  if (scriptTable) scriptTable->Dispose();
  scriptTable.reset();
  updateFunction.Reset();
  lateUpdateFunction.Reset();
  frameTable.Reset();
}

void LuaBehaviourBase::Awake() {
  EnsureTable();
  CallMethod("Awake");
}

void LuaBehaviourBase::OnEnable() { CallMethod("OnEnable"); }
void LuaBehaviourBase::Start() { CallMethod("Start"); }

void LuaBehaviourBase::Update() {
  if (updateFunction) MyLuaTable::CallFrame(updateFunction, frameTable);
}

void LuaBehaviourBase::LateUpdate() {
  if (lateUpdateFunction) MyLuaTable::CallFrame(lateUpdateFunction, frameTable);
}

void LuaBehaviourBase::OnDisable() { CallMethod("OnDisable"); }
void LuaBehaviourBase::OnApplicationPause(bool paused) { CallMethod("OnApplicationPause", paused); }
void LuaBehaviourBase::OnApplicationFocus(bool focused) { CallMethod("OnApplicationFocus", focused); }

void LuaBehaviourBase::OnDestroy() {
  // The script hears of its end first, since DropTable disposes its table.
  CallMethod("OnDestroy");
  DropTable();
}

}  // namespace HelpLuaCommon
