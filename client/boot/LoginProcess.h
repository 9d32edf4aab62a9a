#pragma once
// The login screen's progress bar and the light that sweeps along its filled part.
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class AtlasSprite;
class Camera;
}  // namespace engine

class LoginProcess : public engine::Behaviour {
 public:
  static constexpr int kFullWidth = 860;

  std::string_view TypeName() const override { return "LoginProcess"; }
  bool IsA(std::string_view name) const override { return name == "LoginProcess" || Behaviour::IsA(name); }

  // Set in the scene.
  engine::Ref<engine::GameObject> processEffect;
  engine::Ref<engine::AtlasSprite> processUI;
  engine::Ref<engine::Transform> processLight;
  engine::Ref<engine::GameObject> processContainer, effect1, effect2, effect1_cn, effect2_cn, effectContainer,
      rolePanel, roleLight, roleLight2;

  // Bar fill from 0 to 1; ignored until the bar has had its first frame.
  void SetProcess(float p);
  void IncreaseStepProcess();

  int fullWidth() const { return fullWidth_; }
  float currentWidth() const { return currentWidth_; }
  float lightPhase() const { return phase_; }

  static void RegisterType();

 public:
  // Frame calls (public so the world can tell which ones a type has).
  void LateUpdate() override;

 protected:
  void Awake() override;

 private:
  void Place();
  void Initialise();

  int fullWidth_ = 0;
  glm::vec3 barStart_{0.0f};
  float currentWidth_ = 0;
  float phase_ = 0;
  float lightTime_ = 0;
};
