#pragma once
// The render phase of each world: its enabled cameras and renderers, drawn once per frame.
// Cameras and mesh renderers enlist themselves when enabled; the phase hook of a world exists
// while it has a camera.
#include <vector>

namespace engine {

class Camera;
class MeshRenderer;
class World;

class RenderPipeline {
 public:
  static void AddCamera(Camera* camera);
  static void RemoveCamera(Camera* camera);
  static void AddRenderer(MeshRenderer* renderer);
  static void RemoveRenderer(MeshRenderer* renderer);
  // Cameras of the world in drawing order (depth, then the order they were enabled).
  static std::vector<Camera*> Cameras(const World* world);
  static void RenderCamera(Camera& camera);
  static void RenderWorld(World& world);
  static void SetVisible(MeshRenderer& renderer, bool visible);
};

}  // namespace engine
