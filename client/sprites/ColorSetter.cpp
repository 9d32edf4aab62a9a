/*
 * Gathers the materials once, at the first colour that differs from the current one, and writes
 * each later colour to those still alive. Renderers added after that are not picked up.
 */
#include "client/sprites/ColorSetter.h"

#include "client/sprites/MySprite.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace HelpLuaCommon::Sprites {

void ColorSetter::RegisterComponentType() {
  engine::ComponentRegistry::Instance().Register<ColorSetter>("ColorSetter");
}

void ColorSetter::SetColor(const glm::vec4& colour) {
  if (SameColor(colour, color_)) return;
  color_ = colour;
  if (!materials_) Collect();
  // Alpha 0.5 sets the pair 5 and 10; alpha 1 or more sets 1 and 0.
  const bool blend = colour.a < 1;
  for (const auto& m : Materials()) {
    m->SetColor(colour);
    m->SetInt("_SrcBlend", blend ? 5 : 1);
    m->SetInt("_DstBlend", blend ? 10 : 0);
  }
}

void ColorSetter::Collect() {
  // Set even when no renderer is found, so the search is not repeated.
  materials_.emplace();
  for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
    // The tag counts only on the renderer's own object; a tagged parent does not exempt its
    // children.
    if (r->gameObject()->CompareTag("AvoidColorSetter")) continue;
    if (auto m = r->material()) materials_->push_back(m);
  }
}

std::vector<std::shared_ptr<engine::Material>> ColorSetter::Materials() const {
  std::vector<std::shared_ptr<engine::Material>> live;
  if (!materials_) return live;
  for (const auto& w : *materials_)
    if (auto m = w.lock()) live.push_back(std::move(m));
  return live;
}

}  // namespace HelpLuaCommon::Sprites
