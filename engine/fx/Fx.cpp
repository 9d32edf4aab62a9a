/*
 * Holds the out-of-line parts of the line, trail and particle components, and the name hash of
 * animator states. Each RegisterComponentType enters its class in the ComponentRegistry, and the
 * line and the trail also publish getter and setter pairs through ComponentFields. The trail
 * records its own points in LateUpdate, whereas a line's points are set from outside.
 */
#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/AnimatorStateProgress.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"

namespace engine {

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
  if (index >= 0 && static_cast<size_t>(index) < positions_.size()) positions_[static_cast<size_t>(index)] = p;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
  if (index >= 0 && static_cast<size_t>(index) < positions_.size()) return positions_[static_cast<size_t>(index)];
  return glm::vec3(0.0f);
}

void LineRenderer::RegisterComponentType() {
  // Later calls return early, so the type and its fields are entered once.
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Instance().Register<LineRenderer>("LineRenderer");
  auto& f = ComponentFields::Instance();
  f.AddValue<LineRenderer>("LineRenderer", "startWidth", &LineRenderer::startWidth, &LineRenderer::SetStartWidth);
  f.AddValue<LineRenderer>("LineRenderer", "endWidth", &LineRenderer::endWidth, &LineRenderer::SetEndWidth);
  f.AddValue<LineRenderer>("LineRenderer", "widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::SetWidthMultiplier);
}

void TrailRenderer::LateUpdate() {
  double now = Time::time();
  // Points are appended as time passes, so the expired ones form a run at the front. With time_ 5
  // and now 12, a point made at 6.9 goes (5.1 > 5) and one made at 7.0 stays.
  points_.push_back({transform()->position(), now});
  size_t drop = 0;
  while (drop < points_.size() && now - points_[drop].at > time_) ++drop;
  points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void TrailRenderer::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Instance().Register<TrailRenderer>("TrailRenderer");
  ComponentFields::Instance().AddValue<TrailRenderer>("TrailRenderer", "time", &TrailRenderer::time, &TrailRenderer::SetTime);
}

void ParticleSystem::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Instance().Register<ParticleSystem>("ParticleSystem");
}

int32_t AnimatorStateProgress::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    // Without the cast, a byte from 0x80 up could sign-extend and flip the upper 24 bits of h.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

}  // namespace engine
