#include "engine/assets/SceneDocument.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/assets/AssetDecoder.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {

// Nesting beyond this is refused before the parser sees it; documents are a few levels deep.
constexpr int kMaxJsonNesting = 512;

bool nestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') --depth;
  }
  return true;
}

bool checkVector(const Json& o, const char* key, std::string* error, const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_array() || it->size() != 3) {
    *error = where + ": \"" + key + "\" must be an array of 3 numbers";
    return false;
  }
  for (auto& v : *it)
    if (!v.is_number() || !(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())) {
      *error = where + ": \"" + key + "\" must be an array of 3 numbers";
      return false;
    }
  return true;
}

bool checkObject(const Json& o, int depth, size_t& count, std::string* error, const std::string& parentPath) {
  if (!o.is_object()) {
    *error = "object at " + (parentPath.empty() ? std::string("root") : parentPath) + " is not a JSON object";
    return false;
  }
  if (++count > SceneDocument::kMaxObjects) {
    *error = "too many objects";
    return false;
  }
  if (depth > SceneDocument::kMaxDepth) {
    *error = "objects nested too deep";
    return false;
  }
  auto name = o.find("name");
  if (name == o.end() || !name->is_string()) {
    *error = "object without a name under " + (parentPath.empty() ? std::string("root") : parentPath);
    return false;
  }
  const std::string path = parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
  for (const char* key : {"position", "rotation", "scale"})
    if (!checkVector(o, key, error, path)) return false;
  if (auto it = o.find("tag"); it != o.end() && !it->is_string()) return *error = path + ": tag must be text", false;
  if (auto it = o.find("layer"); it != o.end() && (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31))
    return *error = path + ": layer must be 0 to 31", false;
  if (auto it = o.find("active"); it != o.end() && !it->is_boolean()) return *error = path + ": active must be true or false", false;
  if (auto it = o.find("components"); it != o.end()) {
    if (!it->is_array()) return *error = path + ": components must be an array", false;
    for (auto& c : *it) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return *error = path + ": a component needs a type name", false;
      if (auto f = c.find("fields"); f != c.end() && !f->is_object())
        return *error = path + ": component fields must be an object", false;
    }
  }
  if (auto it = o.find("children"); it != o.end()) {
    if (!it->is_array()) return *error = path + ": children must be an array", false;
    for (auto& child : *it)
      if (!checkObject(child, depth + 1, count, error, path)) return false;
  }
  return true;
}

struct Built {
  GameObject* object;
  const Json* json;
};

class Reader : public FieldReader {
 public:
  std::unordered_map<std::string, GameObject*> byPath;
  std::unordered_map<long long, GameObject*> byId;
  const SceneDocument::BuildOptions* options = nullptr;

  GameObject* ResolveObject(const Json& value) const override {
    if (!value.is_object()) return nullptr;
    if (auto id = value.find("id"); id != value.end() && id->is_number_integer()) {
      auto it = byId.find(id->get<long long>());
      if (it != byId.end()) return it->second;
    }
    if (auto ref = value.find("ref"); ref != value.end() && ref->is_string()) {
      auto it = byPath.find(ref->get<std::string>());
      if (it != byPath.end()) return it->second;
    }
    return nullptr;
  }

  Component* ResolveComponent(const Json& value) const override {
    GameObject* go = ResolveObject(value);
    if (!go) return nullptr;
    const std::string type = value.value("component", std::string("Transform"));
    const long long index = value.value("index", 0LL);
    long long seen = 0;
    for (auto& c : go->components())
      if (!c->IsDestroyed() && (c->TypeName() == type || c->IsA(type)) && seen++ == index) return c.get();
    return nullptr;
  }

  std::shared_ptr<Object> ResolveAsset(const Json& value, AssetType type) const override {
    if (value.is_object()) {
      if (auto slot = value.find("slot"); slot != value.end() && slot->is_number_integer() && options->assets) {
        const long long i = slot->get<long long>();
        if (i >= 0 && static_cast<size_t>(i) < options->assets->size()) {
          auto& asset = (*options->assets)[static_cast<size_t>(i)];
          return AssetDecoder::Matches(asset.get(), type) ? asset : nullptr;
        }
        return nullptr;
      }
      if (auto path = value.find("asset"); path != value.end() && path->is_string() && options->resolver)
        return options->resolver(path->get<std::string>(), type);
      return nullptr;
    }
    if (value.is_string() && options->resolver) return options->resolver(value.get<std::string>(), type);
    return nullptr;
  }
};

class Writer : public FieldWriter {
 public:
  std::unordered_map<const GameObject*, std::pair<std::string, long long>> paths;
  std::vector<std::shared_ptr<Object>>* assets = nullptr;  // set for in-memory copies

  Json RefTo(const GameObject* object) const override {
    auto it = paths.find(object);
    if (it == paths.end()) return nullptr;
    Json out{{"ref", it->second.first}};
    if (assets) out["id"] = it->second.second;
    return out;
  }

  Json RefTo(const Component* component) const override {
    if (!component) return nullptr;
    Json out = RefTo(component->gameObject());
    if (out.is_null()) return out;
    const std::string type(component->TypeName());
    long long index = 0;
    for (auto& c : component->gameObject()->components()) {
      if (c.get() == component) break;
      if (!c->IsDestroyed() && (c->TypeName() == type || c->IsA(type))) ++index;
    }
    out["component"] = type;
    if (index) out["index"] = index;
    return out;
  }

  Json AssetRef(const std::shared_ptr<Object>& asset) const override {
    if (!asset) return nullptr;
    if (assets) {
      assets->push_back(asset);
      return Json{{"slot", assets->size() - 1}};
    }
    const std::string path = AssetDecoder::PathOf(asset.get());
    return path.empty() ? Json(nullptr) : Json{{"asset", path}};
  }
};

void collectPaths(const GameObject* go, const std::string& parentPath, Writer& w, long long& nextId) {
  const std::string path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
  w.paths.emplace(go, std::make_pair(path, nextId++));
  for (Transform* child : go->transform()->children()) collectPaths(child->gameObject(), path, w, nextId);
}

Json captureObject(const GameObject* go, const Writer& w) {
  Json o;
  o["name"] = go->name();
  if (w.assets) o["id"] = w.paths.at(go).second;
  if (go->tag() != "Untagged") o["tag"] = go->tag();
  if (go->layer() != 0) o["layer"] = go->layer();
  if (!go->activeSelf()) o["active"] = false;
  Transform* t = go->transform();
  o["position"] = ComponentFields::ToJson(t->localPosition());
  o["rotation"] = ComponentFields::ToJson(t->localEulerAngles());
  o["scale"] = ComponentFields::ToJson(t->localScale());
  Json components = Json::array();
  for (auto& c : go->components()) {
    if (c->IsDestroyed() || c.get() == t) continue;
    Json entry{{"type", std::string(c->TypeName())}};
    if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->enabled()) entry["enabled"] = false;
    Json fields = Json::object();
    for (auto& field : ComponentFields::Instance().Of(c->TypeName()))
      if (field.get) fields[field.name] = field.get(*c, w);
    if (!fields.empty()) entry["fields"] = std::move(fields);
    components.push_back(std::move(entry));
  }
  if (!components.empty()) o["components"] = std::move(components);
  Json children = Json::array();
  for (Transform* child : t->children())
    if (!child->gameObject()->IsDestroyed()) children.push_back(captureObject(child->gameObject(), w));
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

size_t countObjects(const Json& o) {
  size_t n = 1;
  if (auto it = o.find("children"); it != o.end())
    for (auto& c : *it) n += countObjects(c);
  return n;
}

GameObject* buildObject(World& world, const Json& o, Transform* parent, const std::string& parentPath,
                        std::vector<Built>& built, Reader& reader) {
  const std::string name = o["name"].get<std::string>();
  GameObject* go = world.CreateGameObject(name, parent);
  if (!parent) go->SetActive(false);  // roots wait inactive until every field is set
  else go->SetActive(o.value("active", true));
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  reader.byPath.emplace(path, go);
  if (auto id = o.find("id"); id != o.end() && id->is_number_integer()) reader.byId.emplace(id->get<long long>(), go);
  if (auto it = o.find("tag"); it != o.end()) go->SetTag(it->get<std::string>());
  if (auto it = o.find("layer"); it != o.end()) go->SetLayer(it->get<int>());
  Transform* t = go->transform();
  if (auto it = o.find("position"); it != o.end()) t->SetLocalPosition(ComponentFields::FromJson<glm::vec3>(*it));
  if (auto it = o.find("rotation"); it != o.end()) t->SetLocalEulerAngles(ComponentFields::FromJson<glm::vec3>(*it));
  if (auto it = o.find("scale"); it != o.end()) t->SetLocalScale(ComponentFields::FromJson<glm::vec3>(*it));
  built.push_back({go, &o});
  if (auto it = o.find("children"); it != o.end())
    for (auto& child : *it) buildObject(world, child, t, path, built, reader);
  return go;
}

}  // namespace

std::optional<SceneDocument> SceneDocument::Parse(std::string_view text, std::string* error) {
  std::string why;
  auto fail = [&](std::string reason) -> std::optional<SceneDocument> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (text.size() > kMaxTextBytes) return fail("document too large");
  if (!nestingWithin(text, kMaxJsonNesting)) return fail("document nested too deep");
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("document is not a JSON object");
  SceneDocument doc;
  if (auto it = j.find("type"); it != j.end()) {
    if (!it->is_string()) return fail("document type must be text");
    doc.type_ = it->get<std::string>();
  } else {
    doc.type_ = "Prefab";
  }
  auto objects = j.find("objects");
  if (objects == j.end() || !objects->is_array()) return fail("document has no \"objects\" array");
  size_t count = 0;
  for (auto& o : *objects)
    if (!checkObject(o, 1, count, &why, {})) return fail(why);
  doc.objectCount_ = count;
  doc.json_ = std::move(j);
  return doc;
}

SceneDocument SceneDocument::Capture(const std::vector<const GameObject*>& roots, std::string type) {
  Writer w;
  long long nextId = 1;
  for (auto* root : roots) collectPaths(root, {}, w, nextId);
  SceneDocument doc;
  doc.type_ = std::move(type);
  doc.json_ = Json{{"type", doc.type_}, {"objects", Json::array()}};
  for (auto* root : roots) doc.json_["objects"].push_back(captureObject(root, w));
  for (auto& o : doc.json_["objects"]) doc.objectCount_ += countObjects(o);
  return doc;
}

SceneDocument SceneDocument::CaptureForCopy(const std::vector<const GameObject*>& roots,
                                            std::vector<std::shared_ptr<Object>>* assets) {
  Writer w;
  w.assets = assets;
  long long nextId = 1;
  for (auto* root : roots) collectPaths(root, {}, w, nextId);
  SceneDocument doc;
  doc.type_ = "Prefab";
  doc.json_ = Json{{"type", doc.type_}, {"objects", Json::array()}};
  for (auto* root : roots) doc.json_["objects"].push_back(captureObject(root, w));
  for (auto& o : doc.json_["objects"]) doc.objectCount_ += countObjects(o);
  return doc;
}

std::vector<std::string> SceneDocument::RootNames() const {
  std::vector<std::string> names;
  for (auto& o : json_["objects"]) names.push_back(o["name"].get<std::string>());
  return names;
}

std::vector<GameObject*> SceneDocument::Build(World& world, const BuildOptions& options) const {
  ComponentFields::RegisterBuiltins();
  Reader reader;
  reader.options = &options;
  std::vector<Built> built;
  std::vector<std::pair<GameObject*, bool>> roots;
  for (auto& o : json_["objects"]) {
    GameObject* root = buildObject(world, o, nullptr, {}, built, reader);
    roots.emplace_back(root, o.value("active", true));
  }
  // Components first, so that fields can refer to any component of the document.
  struct Pending {
    Component* component;
    const Json* json;
  };
  std::vector<Pending> pending;
  for (auto& b : built) {
    auto it = b.json->find("components");
    if (it == b.json->end()) continue;
    for (auto& c : *it) {
      const std::string type = c["type"].get<std::string>();
      if (type == "Transform") {
        pending.push_back({b.object->transform(), &c});
        continue;
      }
      Component* component = b.object->AddComponent(type);
      if (!component) continue;  // unknown type: AddComponent warned
      if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour && !c.value("enabled", true))
        behaviour->SetEnabled(false);
      pending.push_back({component, &c});
    }
  }
  for (auto& p : pending) {
    auto fieldsJson = p.json->find("fields");
    if (fieldsJson == p.json->end()) continue;
    const auto& known = ComponentFields::Instance().Of(p.component->TypeName());
    for (auto& item : fieldsJson->items()) {
      const std::string& name = item.key();
      const Json& value = item.value();
      auto field = std::find_if(known.begin(), known.end(), [&, &key = name](auto& f) { return f.name == key; });
      if (field == known.end() || !field->set) {
        EngineLog::Warning("Document: " + std::string(p.component->TypeName()) + " has no field " + name);
        continue;
      }
      try {
        field->set(*p.component, value, reader);
      } catch (const std::exception& e) {
        EngineLog::Warning("Document: field " + name + " of " + std::string(p.component->TypeName()) + ": " + e.what());
      }
    }
  }
  std::vector<GameObject*> out;
  for (auto& [root, active] : roots) {
    if (!options.nameSuffix.empty()) root->SetName(root->name() + options.nameSuffix);
    if (options.parent) root->transform()->SetParent(options.parent, false);
    if (!options.keepInactive) root->SetActive(active);
    out.push_back(root);
  }
  return out;
}

}  // namespace engine
