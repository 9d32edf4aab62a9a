#pragma once
// A trail left behind a moving object: the positions it passed through in the last `time`
// seconds, recorded after each frame's updates.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  std::string_view TypeName() const override { return "TrailRenderer"; }
  bool IsA(std::string_view typeName) const override { return typeName == "TrailRenderer" || Renderer::IsA(typeName); }

  float time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  int positionCount() const { return static_cast<int>(points_.size()); }
  // Forgets every recorded point.
  void Clear() { points_.clear(); }
  void LateUpdate() override;
  static void RegisterComponentType();

 private:
  struct Point {
    glm::vec3 position;
    double at;
  };
  std::vector<Point> points_;
  float time_ = 5.0f;
};

}  // namespace engine
