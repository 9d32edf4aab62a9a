/*
 * Gives each renderer its list of materials and copies a shared one only when a caller asks for a
 * material of its own. owned_ runs parallel to materials_, so whatever replaces or resizes one
 * must update the other.
 */
#include "engine/render/Renderer.h"

namespace engine {

const std::shared_ptr<Material>& Renderer::sharedMaterial() const {
  static const std::shared_ptr<Material> none;
  return materials_.empty() ? none : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    owned_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

// The copy takes the place of the shared material in slot 0, so later calls return the same copy
// and sharedMaterial() returns it too. A material named "Stone" gives "Stone (Instance)".
std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty() || !materials_[0]) return nullptr;
  if (!owned_[0]) {
    auto copy = materials_[0]->Clone();
    copy->SetName(materials_[0]->name() + " (Instance)");
    materials_[0] = std::move(copy);
    owned_[0] = true;
  }
  return materials_[0];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  // Null slots stay null, and slots already owned are not cloned again.
  for (size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i] && !owned_[i]) {
      auto copy = materials_[i]->Clone();
      copy->SetName(materials_[i]->name() + " (Instance)");
      materials_[i] = std::move(copy);
      owned_[i] = true;
    }
  return materials_;
}

}  // namespace engine
