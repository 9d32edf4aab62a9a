#pragma once
// Draws the mesh of the object's MeshFilter with its materials.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  std::string_view TypeName() const override { return "MeshRenderer"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "MeshRenderer" || Renderer::IsA(typeName);
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
