/*
 * Turns the typed schema lines of a script component into fields of its script table. UpdateSchema
 * sorts the lines into three categories, for objects, numbers and texts, and a field's position in
 * its category is also its slot in items, ints or strings. OnTableCreated copies the fields into a
 * new table, while SetValue writes storage first and then the live table. The categories are built
 * on demand and dropped when a document replaces the schema or a stored list, so these can load in
 * either order.
 */
#include "client/script/LuaBehaviour.h"

#include <cstring>
#include <stdexcept>

#include "engine/assets/AssetType.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"
#include "client/util/Logger.h"
#include "engine/core/GameObject.h"

namespace HelpLuaCommon {
namespace {

bool IsNumberWord(const std::string& t) { return t == "int" || t == "float" || t == "bool"; }

// Type words naming engine object types (the engine's, the system's, by plain name).
bool IsObjectType(std::string_view word) {
  constexpr std::string_view kEngineNamespace = "engine.";
  if (word.substr(0, kEngineNamespace.size()) == kEngineNamespace) word.remove_prefix(kEngineNamespace.size());
  static const char* kCore[] = {"Object", "GameObject", "Component", "Behaviour", "Transform"};
  for (const char* t : kCore)
    if (word == t) return true;
  // Assets are engine objects too: textures, materials, shaders, clips, fonts, text, meshes.
  static const char* kAssets[] = {"Mesh", "RenderTexture", "AssetBundle"};
  for (const char* t : kAssets)
    if (word == t) return true;
  if (engine::AssetTypeFromName(word)) return true;
  // A component's type word counts as an object only once the component is registered, so
  // registration has to come before the schema is read.
  return engine::ComponentRegistry::Instance().Find(word) != nullptr;
}

// Types that exist but are no engine objects: such fields are dropped.
bool IsOtherType(std::string_view word) {
  static const char* kValues[] = {"Vector2", "Vector3", "Vector4", "Quaternion", "Color", "Rect", "double", "long", "byte"};
  for (const char* t : kValues)
    if (word == t) return true;
  return false;
}

// Floats share the ints list with whole numbers, so their bits are copied, not converted: 1.0 is
// held as 1065353216 and comes back exactly.
float FloatOf(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
int32_t BitsOf(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// Builds the list anew in the fresh order, carrying a value over only if name and type both match
// and its slot exists. With kept int fields a, b holding 1, 2 and fresh int fields b, c, b is
// found at slot 1 and c nowhere, so the result is 2, 0.
template <class T>
void RefreshValues(std::vector<T>& values, const Category& kept, const Category& fresh, const T& fallback) {
  std::vector<T> next;
  next.reserve(fresh.names.size());
  for (size_t i = 0; i < fresh.names.size(); ++i) {
    int old = kept.IndexOf(fresh.names[i]);
    // The type has to match too because int, float and bool share one list: the bits of a float
    // would be a meaningless int.
    bool keep = old >= 0 && kept.types[static_cast<size_t>(old)] == fresh.types[i] && static_cast<size_t>(old) < values.size();
    next.push_back(keep ? values[static_cast<size_t>(old)] : fallback);
  }
  values = std::move(next);
}

// Stored lists may be shorter than the schema. Writing slot 3 of a list with one entry grows it to
// four, with the fallback in the gap.
template <class T>
void PadTo(std::vector<T>& values, size_t index, const T& fallback) {
  if (values.size() <= index) values.resize(index + 1, fallback);
}

}  // namespace

int Category::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

void Category::SetValue(const std::string& name, const LuaFieldValue& value) {
  int at = IndexOf(name);
  if (at < 0 || !owner) return;
  auto i = static_cast<size_t>(at);
  const std::string& type = types[i];
  if (type == "int" || type == "float" || type == "bool") {
    int32_t stored = 0;
    // An int given to a float field is converted before its bits are taken, so 3 reads back as
    // 3.0; a float given to an int field loses its fraction, 2.9 becoming 2.
    if (auto* n = std::get_if<int>(&value)) stored = type == "float" ? BitsOf(static_cast<float>(*n)) : (type == "bool" ? (*n != 0) : *n);
    else if (auto* f = std::get_if<float>(&value)) stored = type == "float" ? BitsOf(*f) : static_cast<int32_t>(*f);
    else if (auto* b = std::get_if<bool>(&value)) stored = *b ? 1 : 0;
    PadTo(owner->ints, i, 0);
    owner->ints[i] = stored;
  } else if (type == "string") {
    PadTo(owner->strings, i, std::string());
    auto* s = std::get_if<std::string>(&value);
    owner->strings[i] = s ? *s : std::string();
  } else {
    PadTo(owner->items, i, engine::Ref<engine::Object>());
    auto* o = std::get_if<engine::Object*>(&value);
    owner->items[i] = o ? engine::Ref<engine::Object>(*o) : engine::Ref<engine::Object>();
  }
}

void Category::PushValue(lua_State* L, const std::string& name) const {
  int at = IndexOf(name);
  if (at < 0 || !owner) {
    lua_pushnil(L);
    return;
  }
  auto i = static_cast<size_t>(at);
  const std::string& type = types[i];
  if (IsNumberWord(type)) {
    int32_t v = i < owner->ints.size() ? owner->ints[i] : 0;
    if (type == "int") lua_pushnumber(L, v);
    else if (type == "float") lua_pushnumber(L, static_cast<double>(FloatOf(v)));
    else lua_pushboolean(L, v != 0);
  } else if (type == "string") {
    if (i < owner->strings.size()) lua_pushlstring(L, owner->strings[i].data(), owner->strings[i].size());
    else lua_pushnil(L);
  } else {
    engine::Object* object = i < owner->items.size() ? owner->items[i].Get() : nullptr;
    if (type == "LuaTable") {
      LuaBehaviour* other = nullptr;
      // The reference may be a game object or a component on one; either way the table is that of
      // the LuaBehaviour found on the object. LuaTable() makes it if needed, so pushing a field
      // can bring another script's table into being.
      if (auto* go = dynamic_cast<engine::GameObject*>(object)) other = go->GetComponent<LuaBehaviour>();
      else if (auto* c = dynamic_cast<engine::Component*>(object)) other = c->gameObject()->GetComponent<LuaBehaviour>();
      engine::LuaTable table = other ? other->LuaTable() : engine::LuaTable();
      table.Push(L);
    } else {
      engine::LuaPushPointer<engine::Object>(L, object);
    }
  }
}

void Category::Refresh(const Category& fresh) {
  if (owner) {
    // Storage is rearranged while names and types still describe the old order, because
    // RefreshValues looks up old slots through them; replacing them first would match values to
    // the wrong fields.
    if (index == 0) RefreshValues(owner->items, *this, fresh, engine::Ref<engine::Object>());
    else if (index == 1) RefreshValues(owner->ints, *this, fresh, 0);
    else RefreshValues(owner->strings, *this, fresh, std::string());
  }
  names = fresh.names;
  types = fresh.types;
}

int LuaBehaviour::GetCategoryIndex(const std::string& word) {
  if (IsNumberWord(word)) return 1;
  if (word == "string") return 2;
  if (word == "LuaTable") return 0;
  if (IsObjectType(word)) return 0;
  if (IsOtherType(word)) return -1;
  throw std::runtime_error("Not support type: " + word);
}

void LuaBehaviour::UpdateSchema() {
  // On the first build the stored lists are taken as already matching the schema and stay
  // untouched. Later calls compare with the present categories and move the values to their new
  // slots.
  bool refresh = categories.has_value();
  std::vector<Category> fresh(3);
  for (int i = 0; i < 3; ++i) {
    fresh[static_cast<size_t>(i)].index = i;
    fresh[static_cast<size_t>(i)].owner = refresh ? nullptr : this;
    fresh[static_cast<size_t>(i)].bound = !refresh;
  }
  for (const std::string& raw : schema) {
    size_t b = raw.find_first_not_of(" \t\r\n");
    size_t e = raw.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) continue;
    std::string line = raw.substr(b, e - b + 1);
    size_t space = line.find(' ');
    // Exactly one space may remain after trimming: "int hp" is taken, while "int max hp" is
    // skipped.
    if (space == std::string::npos || line.find(' ', space + 1) != std::string::npos) continue;
    std::string type = line.substr(0, space);
    std::string name = line.substr(space + 1);
    if (type.empty() || name.empty()) continue;
    // An unknown type word throws here, before the component has changed, since the work so far is
    // all in fresh.
    int category = GetCategoryIndex(type);
    if (category < 0) continue;
    // Skipped lines take no slot. The lines "int hp", "string title", "float speed" give ints[0]
    // to hp, ints[1] to speed and strings[0] to title.
    Category& c = fresh[static_cast<size_t>(category)];
    if (c.IndexOf(name) >= 0) continue;
    c.names.push_back(name);
    c.types.push_back(type);
  }
  if (!refresh) {
    categories = std::move(fresh);
    return;
  }
  for (size_t i = 0; i < 3; ++i) (*categories)[i].Refresh(fresh[i]);
}

std::vector<FakeField> LuaBehaviour::GetFakeFields() {
  if (!categories) UpdateSchema();
  std::vector<FakeField> out;
  for (const Category& c : *categories)
    for (size_t i = 0; i < c.names.size(); ++i) out.push_back({c.names[i], c.types[i], c.index});
  return out;
}

void LuaBehaviour::PushFieldValue(lua_State* L, const FakeField& field) {
  if (!categories) UpdateSchema();
  (*categories)[static_cast<size_t>(field.category)].PushValue(L, field.name);
}

void LuaBehaviour::OnTableCreated(const engine::LuaTable& table) {
  lua_State* L = table.State();
  if (!L) return;
  std::vector<FakeField> fields;
  try {
    fields = GetFakeFields();
  } catch (const std::exception& e) {
    // A bad type word is logged and ends the copying, so the table stays without schema fields but
    // its creation goes on.
    Logger::LogError(e.what());
    return;
  }
  table.Push(L);
  for (const FakeField& f : fields) {
    // Key and value lie above the table, hence -3 below; lua_rawset takes both off, leaving the
    // table on top for the next field, and runs no metamethods.
    lua_pushlstring(L, f.name.data(), f.name.size());
    PushFieldValue(L, f);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

void LuaBehaviour::SetValue(const std::string& field, const LuaFieldValue& value) {
  if (!categories) UpdateSchema();
  for (Category& c : *categories) {
    if (c.IndexOf(field) < 0) continue;
    c.SetValue(field, value);
    // Without a live table the stored value is enough, since OnTableCreated copies it when one is
    // made.
    engine::LuaTable table = CurrentTable();
    if (lua_State* L = table.State()) {
      table.Push(L);
      lua_pushlstring(L, field.data(), field.size());
      c.PushValue(L, field);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
    return;
  }
}

void LuaBehaviour::ChangeLua(const std::string& path) {
  if (path == lua) return;
  // EnsureTable returns the existing table while there is one, so the old one has to go first. The
  // new script gets Awake here, but no OnEnable or Start.
  DropTable();
  lua = path;
  EnsureTable();
  CallMethod("Awake");
}

void LuaBehaviour::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::ComponentRegistry::Instance().Register<LuaBehaviour>("LuaBehaviour");
  auto& fields = engine::ComponentFields::Instance();
  using engine::Json;
  auto self = [](engine::Component& c) -> LuaBehaviour& { return static_cast<LuaBehaviour&>(c); };
  auto cself = [](const engine::Component& c) -> const LuaBehaviour& { return static_cast<const LuaBehaviour&>(c); };
  fields.Add("LuaBehaviour", {"lua", [self](engine::Component& c, const Json& j, const engine::FieldReader&) {
                                if (j.is_string()) self(c).lua = j.get<std::string>();
                              },
                              [cself](const engine::Component& c, const engine::FieldWriter&) { return Json(cself(c).lua); }});
  fields.Add("LuaBehaviour", {"schema", [self](engine::Component& c, const Json& j, const engine::FieldReader&) {
                                auto& b = self(c);
                                b.schema.clear();
                                if (j.is_array())
                                  for (auto& line : j)
                                    if (line.is_string()) b.schema.push_back(line.get<std::string>());
                                // With the categories gone, the next use binds the lists as they
                                // stand; otherwise UpdateSchema would move values that already
                                // match the new schema.
                                b.StoredValuesChanged();
                              },
                              [cself](const engine::Component& c, const engine::FieldWriter&) { return Json(cself(c).schema); }});
  fields.Add("LuaBehaviour", {"ints", [self](engine::Component& c, const Json& j, const engine::FieldReader&) {
                                auto& b = self(c);
                                b.ints.clear();
                                if (j.is_array())
                                  for (auto& v : j) b.ints.push_back(v.is_number_integer() ? engine::ComponentFields::FromJson<int>(v) : 0);
                                b.StoredValuesChanged();
                              },
                              [cself](const engine::Component& c, const engine::FieldWriter&) { return Json(cself(c).ints); }});
  fields.Add("LuaBehaviour", {"strings", [self](engine::Component& c, const Json& j, const engine::FieldReader&) {
                                auto& b = self(c);
                                b.strings.clear();
                                if (j.is_array())
                                  for (auto& v : j) b.strings.push_back(v.is_string() ? v.get<std::string>() : std::string());
                                b.StoredValuesChanged();
                              },
                              [cself](const engine::Component& c, const engine::FieldWriter&) { return Json(cself(c).strings); }});
  fields.Add("LuaBehaviour",
             {"items",
              [self](engine::Component& c, const Json& j, const engine::FieldReader& reader) {
                auto& b = self(c);
                b.items.clear();
                if (j.is_array()) {
                  for (auto& v : j) {
                    engine::Object* o = nullptr;
                    if (v.is_object() && v.contains("component")) o = reader.ResolveComponent(v);
                    else if (!v.is_null()) o = reader.ResolveObject(v);
                    b.items.emplace_back(o);
                  }
                }
                b.StoredValuesChanged();
              },
              [cself](const engine::Component& c, const engine::FieldWriter& writer) {
                Json out = Json::array();
                // One entry is written per slot, with null where there is no game object or
                // component, so the positions survive saving and loading.
                for (auto& ref : cself(c).items) {
                  engine::Object* o = ref.Get();
                  if (auto* go = dynamic_cast<engine::GameObject*>(o)) out.push_back(writer.RefTo(go));
                  else if (auto* comp = dynamic_cast<engine::Component*>(o)) out.push_back(writer.RefTo(comp));
                  else out.push_back(nullptr);
                }
                return out;
              }});
}

}  // namespace HelpLuaCommon
