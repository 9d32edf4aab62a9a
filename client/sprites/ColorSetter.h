#pragma once
// Tints every renderer of its object and the object's descendants with one colour, switching
// their materials between opaque and alpha blending as the colour's alpha asks. Renderers
// tagged "AvoidColorSetter" are left alone. The tinted materials are the renderers' own copies;
// they belong to their renderers, so destroying the setter leaves them to the renderers.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {
class Material;
}

namespace HelpLuaCommon::Sprites {

class ColorSetter : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "ColorSetter"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ColorSetter" || Behaviour::IsA(typeName); }
  static void RegisterComponentType();

  glm::vec4 color() const { return color_; }
  void SetColor(const glm::vec4& colour);
  // The materials being tinted that are still alive (none before the first real change).
  std::vector<std::shared_ptr<engine::Material>> Materials() const;
  bool collected() const { return materials_.has_value(); }

 protected:
  void OnDestroy() override { materials_.reset(); }

 private:
  void Collect();
  glm::vec4 color_{1.0f};
  std::optional<std::vector<std::weak_ptr<engine::Material>>> materials_;
};

}  // namespace HelpLuaCommon::Sprites
