/*
 * Finds shaders by name and holds the values and keywords shared by all shaders. Two process-wide
 * stores back this, each with its own mutex: the registry of built-in and registered shaders, and
 * the globals. Built-ins are owned by the registry, while registered shaders are only observed
 * through weak pointers and drop out once their last holder lets go. A lookup goes through the
 * registered ones first and then the built-ins.
 */
#include "engine/render/Shader.h"

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace engine {
namespace {

// The lock guards the registered list; the built-ins are filled in before registry() first returns
// and are only read after that.
struct Registry {
  std::mutex lock;
  std::vector<std::shared_ptr<Shader>> builtins;
  // Most recent registration last; dead entries are dropped as they are met.
  std::vector<std::weak_ptr<Shader>> registered;
};

// The queue passed here also picks the blend and depth states, through the Shader constructor.
std::shared_ptr<Shader> makeBuiltin(std::string name, int queue, std::vector<ShaderProperty> props, int passes = 1) {
  auto shader = std::make_shared<Shader>(std::move(name), queue);
  for (auto& p : props) shader->AddProperty(std::move(p));
  shader->SetPassCount(passes);
  return shader;
}

Registry& registry() {
  // The registry is allocated once and not deleted, so it can still be used while other static
  // objects are destroyed at exit.
  static Registry* r = [] {
    auto* reg = new Registry;
    const ShaderProperty mainTex{"_MainTex", ShaderPropertyType::Texture, glm::vec4(1)};
    const ShaderProperty colour{"_Color", ShaderPropertyType::Color, glm::vec4(1)};
    reg->builtins.push_back(makeBuiltin("Unlit/Texture", Shader::kGeometryQueue, {mainTex}));
    reg->builtins.push_back(makeBuiltin("Custom/SpriteTransparent", Shader::kTransparentQueue, {mainTex, colour}));
    reg->builtins.push_back(makeBuiltin("Mobile/Diffuse", Shader::kGeometryQueue, {mainTex, colour}));
    reg->builtins.push_back(makeBuiltin(
        "Custom/BlurOnce", Shader::kTransparentQueue,
        {mainTex, {"_Light", ShaderPropertyType::Float, glm::vec4(1)}, {"_Parameter", ShaderPropertyType::Float, glm::vec4(0)}},
        3));
    return reg;
  }();
  return *r;
}

// One lock covers all four containers. std::less<> lets find() compare a string_view with the
// stored strings without building a temporary std::string.
struct Globals {
  std::mutex lock;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, glm::vec4, std::less<>> vectors;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
  std::set<std::string, std::less<>> keywords;
};

Globals& globals() {
  static Globals g;
  return g;
}

}  // namespace

void Shader::SetGlobalFloat(std::string_view name, float value) {
  std::lock_guard guard(globals().lock);
  globals().floats[std::string(name)] = value;
}

float Shader::GetGlobalFloat(std::string_view name) {
  std::lock_guard guard(globals().lock);
  auto it = globals().floats.find(name);
  // A name that was never set reads as 0, which a caller can't tell from a stored 0.
  return it == globals().floats.end() ? 0.0f : it->second;
}

void Shader::SetGlobalVector(std::string_view name, const glm::vec4& value) {
  std::lock_guard guard(globals().lock);
  globals().vectors[std::string(name)] = value;
}

glm::vec4 Shader::GetGlobalVector(std::string_view name) {
  std::lock_guard guard(globals().lock);
  auto it = globals().vectors.find(name);
  return it == globals().vectors.end() ? glm::vec4(0) : it->second;
}

void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  std::lock_guard guard(globals().lock);
  globals().textures[std::string(name)] = std::move(texture);
}

// Null means either that the name was never set or that a null texture was stored under it. The
// returned pointer shares ownership, so the texture outlives a later SetGlobalTexture.
std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
  std::lock_guard guard(globals().lock);
  auto it = globals().textures.find(name);
  return it == globals().textures.end() ? nullptr : it->second;
}

void Shader::EnableKeyword(std::string_view keyword) {
  std::lock_guard guard(globals().lock);
  globals().keywords.insert(std::string(keyword));
}

void Shader::DisableKeyword(std::string_view keyword) {
  std::lock_guard guard(globals().lock);
  // Erasing through the iterator keeps the string_view lookup; erasing by key would need a
  // std::string before C++23. A keyword that isn't enabled is ignored.
  auto it = globals().keywords.find(keyword);
  if (it != globals().keywords.end()) globals().keywords.erase(it);
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  std::lock_guard guard(globals().lock);
  return globals().keywords.find(keyword) != globals().keywords.end();
}

// States are chosen once, from the queue given here: 3000 and up gets alpha blending without depth
// writes, 2999 stays opaque. A later SetRenderQueue leaves them as they are, so a shader moved
// between queues needs SetStates as well.
Shader::Shader(std::string name, int renderQueue) : Object(std::move(name)), renderQueue_(renderQueue) {
  if (renderQueue >= kTransparentQueue) {
    states_.blend = BlendMode::Alpha;
    states_.depthWrite = false;
  }
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  // Walking from the back meets the newest registration first. It also makes erasing during the
  // walk work: with a dead entry at index 1 of 3, entry 2 moves down to 1, but it has already been
  // checked and the next index is 0.
  for (size_t i = r.registered.size(); i-- > 0;) {
    auto shader = r.registered[i].lock();
    if (!shader) {
      r.registered.erase(r.registered.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (shader->name() == name) return shader;
  }
  // Built-ins come last, so a registered shader with the same name hides a built-in until it dies
  // or is unregistered.
  for (auto& shader : r.builtins)
    if (shader->name() == name) return shader;
  return nullptr;
}

// Registering the same shader twice adds a second entry, which makes it the newest of its name
// again.
void Shader::Register(const std::shared_ptr<Shader>& shader) {
  if (!shader) return;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  r.registered.push_back(shader);
}

void Shader::Unregister(const Shader* shader) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  // Removes every entry for this shader, repeated ones included, and drops dead entries on the
  // way. A null argument just clears out the dead ones.
  std::erase_if(r.registered, [&](const std::weak_ptr<Shader>& w) {
    auto s = w.lock();
    return !s || s.get() == shader;
  });
}

std::vector<std::string> Shader::BuiltinNames() {
  std::vector<std::string> names;
  for (auto& shader : registry().builtins) names.push_back(shader->name());
  return names;
}

// Names stay unique: declaring a property again replaces the old one at its place in the order.
void Shader::AddProperty(ShaderProperty property) {
  for (auto& p : properties_)
    if (p.name == property.name) {
      p = std::move(property);
      return;
    }
  properties_.push_back(std::move(property));
}

// The pointer leads into properties_, so an AddProperty that appends may leave it dangling; use it
// before adding more.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (auto& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace engine
