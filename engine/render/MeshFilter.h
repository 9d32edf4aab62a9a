#pragma once
// Holds the mesh that the object's MeshRenderer draws.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  std::string_view TypeName() const override { return "MeshFilter"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "MeshFilter" || Component::IsA(typeName);
  }

  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
  // The mesh, made empty on first use when there is none.
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
