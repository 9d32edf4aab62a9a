#pragma once
// Implemented by components on a camera's object that take part in its rendering: they are
// called around the camera's draw, and OnRenderImage may rework the finished image (an image
// effect) by drawing source into destination.
namespace engine {

class Camera;
class RenderTexture;

class CameraListener {
 public:
  virtual ~CameraListener() = default;
  virtual void OnPreCull(Camera&) {}
  virtual void OnPreRender(Camera&) {}
  virtual void OnPostRender(Camera&) {}
  // Return false when the listener has no image effect (the image then passes unchanged).
  virtual bool OnRenderImage(Camera&, RenderTexture* source, RenderTexture* destination) {
    (void)source;
    (void)destination;
    return false;
  }
};

}  // namespace engine
