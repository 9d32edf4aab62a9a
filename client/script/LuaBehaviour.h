#pragma once
// A script behaviour with a typed field schema: values set on the component in a scene or
// prefab (numbers, flags, texts, object references, other script behaviours' tables) arrive in
// the script table as fields. Schema lines read "<type> <name>"; numbers, floats (as their bit
// pattern) and flags live in `ints`, texts in `strings`, objects in `items`.
#include <string>
#include <optional>
#include <variant>
#include <vector>

#include "client/script/LuaBehaviourBase.h"
#include "engine/core/Object.h"

namespace HelpLuaCommon {

class LuaBehaviour;

// A value set from C++: none, a number, a float, a flag, a text or an engine object.
using LuaFieldValue = std::variant<std::monostate, int, float, bool, std::string, engine::Object*>;

struct Category {
  std::vector<std::string> names;
  std::vector<std::string> types;  // type words, parallel to names
  int index = -1;                  // 0 objects, 1 numbers, 2 texts
  bool bound = false;              // false: a fresh category with no storage
  LuaBehaviour* owner = nullptr;

  int IndexOf(const std::string& name) const;
  void SetValue(const std::string& name, const LuaFieldValue& value);
  // Pushes the script value of the field (nil for a name the category does not hold).
  void PushValue(lua_State* L, const std::string& name) const;
  void Refresh(const Category& fresh);
};

struct FakeField {
  std::string name;
  std::string type;
  int category = -1;
};

class LuaBehaviour : public LuaBehaviourBase {
 public:
  std::string_view TypeName() const override { return "LuaBehaviour"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "LuaBehaviour" || LuaBehaviourBase::IsA(typeName);
  }

  // The script table, made when needed.
  engine::LuaTable LuaTable() { return EnsureTable(); }
  std::vector<FakeField> GetFakeFields();
  // Throws std::runtime_error "Not support type: <word>" for a type word that names nothing.
  void UpdateSchema();
  void SetValue(const std::string& field, const LuaFieldValue& value);
  void ChangeLua(const std::string& path);
  // Pushes a field's script value onto the table's state.
  void PushFieldValue(lua_State* L, const FakeField& field);

  // Category 0-2 of a type word; -1 when the field is dropped; throws for an unknown word.
  static int GetCategoryIndex(const std::string& typeWord);
  // Document fields of "LuaBehaviour" and its registration by name; runs once.
  static void RegisterComponentType();
  // Stored values changed from outside (a document): categories are rebuilt on next use.
  void StoredValuesChanged() { categories.reset(); }

  std::vector<std::string> schema;
  std::vector<engine::Ref<engine::Object>> items;
  std::vector<int32_t> ints;
  std::vector<std::string> strings;
  std::optional<std::vector<Category>> categories;

 protected:
  void OnTableCreated(const engine::LuaTable& table) override;
};

}  // namespace HelpLuaCommon
