#pragma once
// A view of the world drawn once per frame in the render phase, in order of depth, into the
// screen or its target texture.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderTexture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  std::string_view TypeName() const override { return "Camera"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "Camera" || Behaviour::IsA(typeName);
  }

  // The first enabled camera tagged "MainCamera" of the current world.
  static Camera* main();
  // Enabled cameras of the current world, by depth.
  static std::vector<Camera*> allCameras();

  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  glm::vec4 backgroundColor() const { return background_; }
  void SetBackgroundColor(const glm::vec4& colour) { background_ = colour; }
  int cullingMask() const { return cullingMask_; }
  void SetCullingMask(int mask) { cullingMask_ = mask; }
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool ortho) { orthographic_ = ortho; }
  float orthographicSize() const { return orthoSize_; }
  void SetOrthographicSize(float size) { orthoSize_ = size; }
  float fieldOfView() const { return fov_; }
  void SetFieldOfView(float degrees) { fov_ = degrees; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  // Viewport in normalised screen coordinates: x, y, width, height.
  glm::vec4 rect() const { return rect_; }
  void SetRect(const glm::vec4& r) { rect_ = r; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }
  bool depthTextureEnabled() const { return depthTexture_; }
  void SetDepthTextureEnabled(bool on) { depthTexture_ = on; }

  // Pixel size of what it draws into: its target, or its part of the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 worldToCameraMatrix() const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;

  // Draws this camera now (outside the frame's render phase), as the render phase does.
  void Render();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float depth_ = 0;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  glm::vec4 background_{0.19f, 0.3f, 0.47f, 0.0f};
  int cullingMask_ = -1;
  bool orthographic_ = false;
  float orthoSize_ = 5;
  float fov_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  glm::vec4 rect_{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> target_;
  bool depthTexture_ = false;
};

}  // namespace engine
