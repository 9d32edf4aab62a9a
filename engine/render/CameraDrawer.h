#pragma once
// Implemented by components on a camera's object that draw something of their own for that
// camera, after its mesh renderers and before its image effects (the UI camera draws its panels).
namespace engine {

class Camera;

class CameraDrawer {
 public:
  virtual ~CameraDrawer() = default;
  virtual void DrawForCamera(const Camera& camera) = 0;
};

}  // namespace engine
