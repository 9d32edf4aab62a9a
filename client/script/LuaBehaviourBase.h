#pragma once
// A component whose behaviour is a script table: it fetches the table of its script (module
// path `lua`), hands it "gameObject", "transform" and "behaviour", and forwards every lifecycle
// moment to the table's method of the same name. Per-frame calls use the "Update" and
// "LateUpdate" functions looked up once, when the table is made.
#include <memory>
#include <string>

#include "client/script/MyLuaTable.h"
#include "engine/core/Behaviour.h"

namespace HelpLuaCommon {

class LuaBehaviourBase : public engine::Behaviour {
 public:
  static constexpr const char* DEFAULT_LUA_VALUE = "Utils/LuaData";

  std::string_view TypeName() const override { return "LuaBehaviourBase"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "LuaBehaviourBase" || engine::Behaviour::IsA(typeName);
  }

  // Calls the table's method `name` with the table first; none when there is no table, no such
  // method or the call failed.
  template <class... A>
  engine::LuaRef CallMethod(const std::string& name, A&&... args) {
    if (!scriptTable) return {};
    return scriptTable->CallMethod(name, std::forward<A>(args)...);
  }
  template <class V>
  void Handle(const std::string& name, V&& value) {
    CallMethod(name, std::forward<V>(value));
  }
  // The script table, made on first need; empty when the script could not be fetched.
  engine::LuaTable EnsureTable();
  // The table when it exists, without making one.
  engine::LuaTable CurrentTable() const { return scriptTable ? scriptTable->table() : engine::LuaTable(); }

  std::string lua;
  std::unique_ptr<MyLuaTable> scriptTable;
  engine::LuaFunction updateFunction;
  engine::LuaFunction lateUpdateFunction;
  // The table again, beside the per-frame functions, so a frame call touches this object only.
  engine::LuaTable frameTable;

  void Update() override;
  void LateUpdate() override;

 protected:
  virtual void OnTableCreated(const engine::LuaTable& table) { (void)table; }
  void DropTable();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

 private:
  void SetupTable();
};

}  // namespace HelpLuaCommon
