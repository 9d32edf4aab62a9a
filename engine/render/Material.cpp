/*
 * Keeps a material's own values by name on top of its shader's defaults, and works out the render
 * states to draw with. Each kind of value has its own map, and a setter writes to one map without
 * clearing the name from the others. A getter tries its own map first; some then turn to a related
 * map or to the shader's property before settling on a fixed fallback. The shader may be absent,
 * and each use of it allows for that.
 */
#include "engine/render/Material.h"

namespace engine {
namespace {

template <class Map>
auto* lookup(const Map& map, std::string_view name) {
  auto it = map.find(name);
  // Returning a pointer into the map lets callers tell a stored zero or null texture from a
  // missing entry.
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : Object(std::move(name)), shader_(std::move(shader)) {}

// The maps are copied, so setting a value on the clone leaves this material alone, but the shader
// and the textures themselves stay shared.
std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(shader_, name());
  copy->renderQueue_ = renderQueue_;
  copy->floats_ = floats_;
  copy->ints_ = ints_;
  copy->colors_ = colors_;
  copy->vectors_ = vectors_;
  copy->textures_ = textures_;
  copy->keywords_ = keywords_;
  return copy;
}

int Material::renderQueue() const {
  // A negative queue means none was chosen here; 0 is a real override.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : Shader::kGeometryQueue;
}

ShaderStates Material::renderStates() const {
  ShaderStates states = shader_ ? shader_->states()
                                : ShaderStates{BlendMode::Alpha, DepthTest::LessEqual, false, CullMode::Off};
  // Both factors must be present, or the shader's blend mode stands. Properties the shader
  // declares count as well, so their defaults can replace its mode even if this material sets
  // neither.
  if (!HasProperty("_SrcBlend") || !HasProperty("_DstBlend")) return states;
  const int src = GetInt("_SrcBlend"), dst = GetInt("_DstBlend");
  constexpr int kLast = static_cast<int>(BlendFactor::OneMinusSrcAlpha);
  if (src < 0 || src > kLast || dst < 0 || dst > kLast) return states;  // not a factor: the shader's own
  const auto s = static_cast<BlendFactor>(src), d = static_cast<BlendFactor>(dst);
  using F = BlendFactor;
  // The pairs the named modes stand for keep their mode, so both draw alike.
  if (s == F::One && d == F::Zero) states.blend = BlendMode::Off;
  else if (s == F::SrcAlpha && d == F::OneMinusSrcAlpha) states.blend = BlendMode::Alpha;
  else if (s == F::SrcAlpha && d == F::One) states.blend = BlendMode::Additive;
  else if (s == F::One && d == F::OneMinusSrcAlpha) states.blend = BlendMode::Premultiplied;
  else states.blend = BlendMode::Factors;
  // The factors are stored for the named modes too, so they always agree with the blend chosen
  // above.
  states.srcFactor = s;
  states.dstFactor = d;
  return states;
}

bool Material::HasProperty(std::string_view name) const {
  if (lookup(floats_, name) || lookup(ints_, name) || lookup(colors_, name) || lookup(vectors_, name) ||
      lookup(textures_, name))
    return true;
  return shader_ && shader_->FindProperty(name);
}

float Material::GetFloat(std::string_view name) const {
  if (auto* v = lookup(floats_, name)) return *v;
  // An int only stands in when no float is stored: after SetFloat(name, 2), a later SetInt(name,
  // 3) still reads as 2 here.
  if (auto* v = lookup(ints_, name)) return static_cast<float>(*v);
  if (shader_)
    if (auto* p = shader_->FindProperty(name)) return p->defaultValue.x;
  return 0;
}

void Material::SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }

int Material::GetInt(std::string_view name) const {
  if (auto* v = lookup(ints_, name)) return *v;
  // The cast drops the fraction, so 2.9 reads as 2 and -2.9 as -2.
  if (auto* v = lookup(floats_, name)) return static_cast<int>(*v);
  if (shader_)
    if (auto* p = shader_->FindProperty(name)) return static_cast<int>(p->defaultValue.x);
  return 0;
}

void Material::SetInt(std::string_view name, int value) { ints_[std::string(name)] = value; }

glm::vec4 Material::GetColor(std::string_view name) const {
  if (auto* v = lookup(colors_, name)) return *v;
  if (shader_)
    if (auto* p = shader_->FindProperty(name); p && p->type == ShaderPropertyType::Color) return p->defaultValue;
  return glm::vec4(1);
}

void Material::SetColor(std::string_view name, const glm::vec4& colour) { colors_[std::string(name)] = colour; }

glm::vec4 Material::GetVector(std::string_view name) const {
  if (auto* v = lookup(vectors_, name)) return *v;
  // A colour can be read as a vector, but the shader's defaults are not consulted.
  if (auto* v = lookup(colors_, name)) return *v;
  return glm::vec4(0);
}

void Material::SetVector(std::string_view name, const glm::vec4& value) { vectors_[std::string(name)] = value; }

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  if (auto* v = lookup(textures_, name)) return *v;
  return nullptr;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  // Setting null keeps the entry, so HasProperty still answers true for the name.
  textures_[std::string(name)] = std::move(texture);
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }

}  // namespace engine
