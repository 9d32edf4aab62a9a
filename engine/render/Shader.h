#pragma once
// A shader: found by its name ("Unlit/Texture"), with a default render queue, the properties
// it declares and, for a backend, its program sources. Built-in shaders always exist; shaders
// loaded from bundles register their name while something holds them.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace engine {

enum class ShaderPropertyType { Float, Int, Color, Vector, Texture };

// How a shader's output meets what is already drawn. Factors: the pair in srcFactor/dstFactor.
enum class BlendMode { Off, Alpha, Additive, Premultiplied, Factors };
// Blend factors in the numbering materials store in their "_SrcBlend" and "_DstBlend" integers.
enum class BlendFactor {
  Zero,
  One,
  DstColor,
  SrcColor,
  OneMinusDstColor,
  SrcAlpha,
  OneMinusSrcColor,
  DstAlpha,
  OneMinusDstAlpha,
  SrcAlphaSaturate,
  OneMinusSrcAlpha
};
enum class DepthTest { Always, Less, LessEqual };
enum class CullMode { Off, Back, Front };

struct ShaderStates {
  BlendMode blend = BlendMode::Off;
  DepthTest depthTest = DepthTest::LessEqual;
  bool depthWrite = true;
  CullMode cull = CullMode::Off;
  BlendFactor srcFactor = BlendFactor::One;   // with BlendMode::Factors
  BlendFactor dstFactor = BlendFactor::Zero;
  bool operator==(const ShaderStates&) const = default;
};

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  glm::vec4 defaultValue{0.0f};  // x for floats and ints
};

class Shader : public Object {
 public:
  static constexpr int kGeometryQueue = 2000;
  static constexpr int kTransparentQueue = 3000;

  explicit Shader(std::string name, int renderQueue = kGeometryQueue);

  // The live shader of that name, the most recently registered one first; none when unknown.
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Makes the shader findable by its name while it lives (a later one of the same name wins).
  static void Register(const std::shared_ptr<Shader>& shader);
  // Stops Find from answering with this shader (its holders keep it).
  static void Unregister(const Shader* shader);
  // The names of the built-in shaders.
  static std::vector<std::string> BuiltinNames();

  // Values every shader sees unless its material sets its own (grab and depth textures, fog).
  static void SetGlobalFloat(std::string_view name, float value);
  static float GetGlobalFloat(std::string_view name);
  static void SetGlobalVector(std::string_view name, const glm::vec4& value);
  static glm::vec4 GetGlobalVector(std::string_view name);
  static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
  static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);

  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }
  bool isSupported() const { return true; }
  int passCount() const { return passCount_; }
  void SetPassCount(int count) { passCount_ = count < 1 ? 1 : count; }

  // Blend, depth and cull states. Until set, a shader of a transparent queue blends by alpha
  // and leaves the depth buffer alone; any other draws opaque and writes depth.
  const ShaderStates& states() const { return states_; }
  void SetStates(const ShaderStates& states) { states_ = states; }

  const std::vector<ShaderProperty>& properties() const { return properties_; }
  void AddProperty(ShaderProperty property);
  const ShaderProperty* FindProperty(std::string_view name) const;

  // Program sources by stage name ("vertex", "fragment"), GLSL without its version line; a
  // backend gives shaders without sources the built-in program of their name.
  const std::map<std::string, std::string>& sources() const { return sources_; }
  void SetSource(std::string stage, std::string text) { sources_[std::move(stage)] = std::move(text); }

 private:
  int renderQueue_;
  int passCount_ = 1;
  std::vector<ShaderProperty> properties_;
  ShaderStates states_;
  std::map<std::string, std::string> sources_;
};

}  // namespace engine
