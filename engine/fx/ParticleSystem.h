#pragma once
// A particle emitter's settings as far as the game changes them: whether it plays and how its
// particles follow the scale of the object's hierarchy.
#include "engine/core/Component.h"

namespace engine {

enum class ParticleSystemScalingMode { Hierarchy = 0, Local = 1, Shape = 2 };

class ParticleSystem : public Component {
 public:
  std::string_view TypeName() const override { return "ParticleSystem"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ParticleSystem" || Component::IsA(typeName); }

  ParticleSystemScalingMode scalingMode() const { return scalingMode_; }
  void SetScalingMode(ParticleSystemScalingMode mode) { scalingMode_ = mode; }
  bool isPlaying() const { return playing_; }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  static void RegisterComponentType();

 private:
  ParticleSystemScalingMode scalingMode_ = ParticleSystemScalingMode::Local;
  bool playing_ = true;
};

}  // namespace engine
