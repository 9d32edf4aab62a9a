/*
 * Enters enabled cameras in the render pipeline's list and converts points between world, viewport
 * and screen. A world point goes through the view matrix, the projection and the divide by w, then
 * lands in the camera's part of the screen or in its target texture; ScreenToWorldPoint runs that
 * chain backwards. Both matrices are rebuilt on each call from the transform and the current
 * settings, so a changed setting takes effect at once.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"

namespace engine {

Camera* Camera::main() {
  for (Camera* camera : allCameras())
    if (camera->CompareTag("MainCamera")) return camera;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* camera : RenderPipeline::Cameras(World::Current()))
    if (camera->isActiveAndEnabled()) out.push_back(camera);
  return out;
}

void Camera::OnEnable() { RenderPipeline::AddCamera(this); }
void Camera::OnDisable() { RenderPipeline::RemoveCamera(this); }

int Camera::pixelWidth() const {
  if (target_) return target_->width();
  return std::max(1, static_cast<int>(Screen::width() * rect_.z + 0.5f));
}

int Camera::pixelHeight() const {
  if (target_) return target_->height();
  // Rounds to the nearest pixel, so half of a 721-pixel screen gives 361; the floor of 1 keeps
  // aspect() from dividing by zero when the rectangle is empty.
  return std::max(1, static_cast<int>(Screen::height() * rect_.w + 0.5f));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

glm::mat4 Camera::projectionMatrix() const {
  if (orthographic_) {
    // The size is half the visible height: 5 at an aspect of 2 shows 20 by 10 units.
    float h = orthoSize_, w = orthoSize_ * aspect();
    return glm::ortho(-w, w, -h, h, near_, far_);
  }
  return glm::perspective(glm::radians(fov_), aspect(), near_, far_);
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // The camera looks along its +Z; view space looks along -Z.
  glm::mat4 pose = glm::translate(glm::mat4(1), transform()->position()) * glm::mat4_cast(transform()->rotation());
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1);
  glm::vec4 clip = projectionMatrix() * view;
  glm::vec3 ndc = glm::vec3(clip) / (clip.w == 0 ? 1.0f : clip.w);
  // z is the distance ahead of the camera in world units, negative behind it, and not a clip-space
  // depth.
  return glm::vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 v = WorldToViewportPoint(world);
  float offsetX = target_ ? 0 : rect_.x * Screen::width();
  float offsetY = target_ ? 0 : rect_.y * Screen::height();
  return glm::vec3(offsetX + v.x * pixelWidth(), offsetY + v.y * pixelHeight(), v.z);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  float offsetX = target_ ? 0 : rect_.x * Screen::width();
  float offsetY = target_ ? 0 : rect_.y * Screen::height();
  float ndcX = (screen.x - offsetX) / pixelWidth() * 2 - 1;
  float ndcY = (screen.y - offsetY) / pixelHeight() * 2 - 1;
  glm::mat4 projection = projectionMatrix();
  // screen.z is such a distance too, so it is projected first to get the depth that the inverse
  // matrix expects.
  glm::vec4 depthClip = projection * glm::vec4(0, 0, -screen.z, 1);
  float ndcZ = depthClip.z / (depthClip.w == 0 ? 1.0f : depthClip.w);
  glm::vec4 world = glm::inverse(projection * worldToCameraMatrix()) * glm::vec4(ndcX, ndcY, ndcZ, 1);
  return glm::vec3(world) / world.w;
}

void Camera::Render() { RenderPipeline::RenderCamera(*this); }

}  // namespace engine
