#pragma once
// A shader with values for its named properties: floats, ints, colours, vectors and textures.
// The main texture is the texture "_MainTex", the colour the colour "_Color".
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

// Materials live in shared pointers; whoever was handed a plain pointer can take a hold of its own.
class Material : public Object, public std::enable_shared_from_this<Material> {
 public:
  explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
  // A copy with the same shader, queue, keywords and property values.
  std::shared_ptr<Material> Clone() const;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }

  // The material's own queue, or the shader's when none is set (-1).
  int renderQueue() const;
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }
  glm::vec4 color() const { return GetColor("_Color"); }
  void SetColor(const glm::vec4& colour) { SetColor("_Color", colour); }

  // The shader's states, with the blend the material's "_SrcBlend" and "_DstBlend" integers
  // choose when it has both (their own or declared by the shader); the built-in sprite states
  // when there is no shader.
  ShaderStates renderStates() const;

  // A property counts as present when set on the material or declared by its shader.
  bool HasProperty(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  int GetInt(std::string_view name) const;
  void SetInt(std::string_view name, int value);
  glm::vec4 GetColor(std::string_view name) const;  // white when unset
  void SetColor(std::string_view name, const glm::vec4& colour);
  glm::vec4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, const glm::vec4& value);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);

  void EnableKeyword(std::string keyword) { keywords_.insert(std::move(keyword)); }
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, int, std::less<>>& ints() const { return ints_; }
  const std::map<std::string, glm::vec4, std::less<>>& colors() const { return colors_; }
  const std::map<std::string, glm::vec4, std::less<>>& vectors() const { return vectors_; }
  const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& textures() const { return textures_; }

 private:
  std::shared_ptr<Shader> shader_;
  int renderQueue_ = -1;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, glm::vec4, std::less<>> colors_;
  std::map<std::string, glm::vec4, std::less<>> vectors_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
