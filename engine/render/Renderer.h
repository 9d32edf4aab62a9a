#pragma once
// What draws an object: materials, enabled flag and a sort order. A renderer draws only while
// enabled on an active object.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"

namespace engine {

enum class ShadowCastingMode { Off, On };

class Renderer : public Behaviour {
 public:
  std::string_view TypeName() const override { return "Renderer"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "Renderer" || Behaviour::IsA(typeName);
  }

  const std::shared_ptr<Material>& sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The renderer's own copy of its first material, made on first use (shared ones stay as they are).
  std::shared_ptr<Material> material();
  std::vector<std::shared_ptr<Material>> materials();

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  ShadowCastingMode shadowCastingMode() const { return shadowCasting_; }
  void SetShadowCastingMode(ShadowCastingMode mode) { shadowCasting_ = mode; }
  bool receiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }
  bool isVisible() const { return visible_; }

 protected:
  friend class RenderPipeline;
  bool visible_ = false;

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // which slots hold the renderer's own copy
  int sortingOrder_ = 0;
  ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
};

}  // namespace engine
