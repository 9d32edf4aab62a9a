#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraDrawer.h"
#include "engine/render/CameraListener.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

struct WorldState {
  int hook = 0;
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
};

std::unordered_map<const World*, WorldState>& states() {
  static std::unordered_map<const World*, WorldState> map;
  return map;
}

void dropIfEmpty(const World* world) {
  auto& map = states();
  auto it = map.find(world);
  if (it != map.end() && it->second.cameras.empty() && it->second.renderers.empty()) map.erase(it);
}

std::vector<CameraListener*> listenersOf(const Camera& camera) {
  std::vector<CameraListener*> out;
  for (auto& c : camera.gameObject()->components()) {
    if (c->IsDestroyed()) continue;
    auto* listener = dynamic_cast<CameraListener*>(c.get());
    if (!listener) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
    out.push_back(listener);
  }
  return out;
}

void drawRenderers(const Camera& camera, std::vector<MeshRenderer*>& renderers) {
  struct Item {
    MeshRenderer* renderer;
    Mesh* mesh;
    Material* material;
    size_t order;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < renderers.size(); ++i) {
    MeshRenderer* r = renderers[i];
    RenderPipeline::SetVisible(*r, false);
    if (!r->isActiveAndEnabled()) continue;
    if (!(camera.cullingMask() & (1 << r->gameObject()->layer()))) continue;
    auto* filter = r->gameObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) continue;
    for (auto& material : r->sharedMaterials())
      if (material) items.push_back({r, filter->sharedMesh().get(), material.get(), i});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.material->renderQueue() != b.material->renderQueue()) return a.material->renderQueue() < b.material->renderQueue();
    return a.renderer->sortingOrder() < b.renderer->sortingOrder();
  });
  for (auto& item : items) {
    RenderPipeline::SetVisible(*item.renderer, true);
    Graphics::backend().DrawMesh(*item.mesh, item.renderer->transform()->localToWorldMatrix(), *item.material, 0);
  }
}

}  // namespace

void RenderPipeline::AddCamera(Camera* camera) {
  World* world = camera->world();
  auto& state = states()[world];
  if (std::find(state.cameras.begin(), state.cameras.end(), camera) == state.cameras.end())
    state.cameras.push_back(camera);
  if (!state.hook) state.hook = world->AddHook(FramePhase::Render, [world] { RenderWorld(*world); });
}

void RenderPipeline::RemoveCamera(Camera* camera) {
  World* world = camera->world();
  auto it = states().find(world);
  if (it == states().end()) return;
  auto& cams = it->second.cameras;
  cams.erase(std::remove(cams.begin(), cams.end(), camera), cams.end());
  if (cams.empty() && it->second.hook) {
    world->RemoveHook(it->second.hook);
    it->second.hook = 0;
  }
  dropIfEmpty(world);
}

void RenderPipeline::AddRenderer(MeshRenderer* renderer) {
  auto& list = states()[renderer->world()].renderers;
  if (std::find(list.begin(), list.end(), renderer) == list.end()) list.push_back(renderer);
}

void RenderPipeline::RemoveRenderer(MeshRenderer* renderer) {
  auto it = states().find(renderer->world());
  if (it == states().end()) return;
  auto& list = it->second.renderers;
  list.erase(std::remove(list.begin(), list.end(), renderer), list.end());
  SetVisible(*renderer, false);
  dropIfEmpty(renderer->world());
}

std::vector<Camera*> RenderPipeline::Cameras(const World* world) {
  auto it = states().find(world);
  if (it == states().end()) return {};
  auto cams = it->second.cameras;
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return cams;
}

void RenderPipeline::RenderCamera(Camera& camera) {
  auto it = states().find(camera.world());
  if (it == states().end()) return;
  RenderBackend& backend = Graphics::backend();
  auto listeners = listenersOf(camera);
  for (auto* l : listeners) l->OnPreCull(camera);
  for (auto* l : listeners) l->OnPreRender(camera);

  RenderTexture* finalTarget = camera.targetTexture().get();
  // With listeners, the camera draws into a temporary image that each effect may rework.
  std::shared_ptr<RenderTexture> image;
  if (!listeners.empty()) image = RenderTexture::GetTemporary(camera.pixelWidth(), camera.pixelHeight(), 24);
  RenderTexture* target = image ? image.get() : finalTarget;
  // The image stands in for the target: a camera that keeps the target's colour must find in it
  // what is there already (what listeners drew before it), or the final copy would wipe that.
  const bool clearsColour =
      camera.clearFlags() == CameraClearFlags::SolidColor || camera.clearFlags() == CameraClearFlags::Skybox;
  // The camera's part of the target: all of a texture it draws into, its rect of the screen.
  const glm::vec4 whole(0, 0, 1, 1);
  const glm::vec4 area = finalTarget ? whole : camera.rect();
  if (image && !clearsColour) backend.CopyTarget(finalTarget, image.get(), area, whole);

  backend.BeginCamera(camera, target);
  switch (camera.clearFlags()) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: backend.Clear(target, true, true, camera.backgroundColor()); break;
    case CameraClearFlags::Depth: backend.Clear(target, false, true, camera.backgroundColor()); break;
    case CameraClearFlags::Nothing: break;
  }
  auto renderers = it->second.renderers;  // a renderer may be disabled while drawing
  drawRenderers(camera, renderers);
  for (auto& c : camera.gameObject()->components()) {
    auto* drawer = dynamic_cast<CameraDrawer*>(c.get());
    if (!drawer || c->IsDestroyed()) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
    drawer->DrawForCamera(camera);
  }
  backend.EndCamera(camera);

  if (image) {
    bool passed = false;
    for (auto* l : listeners) {
      auto next = RenderTexture::GetTemporary(image->width(), image->height(), 0);
      if (l->OnRenderImage(camera, image.get(), next.get())) {
        RenderTexture::ReleaseTemporary(image);
        image = next;
        passed = true;
      } else {
        RenderTexture::ReleaseTemporary(next);
      }
    }
    (void)passed;
    // Back into the camera's part of the target only: what other cameras drew around it stays.
    backend.CopyTarget(image.get(), finalTarget, whole, area);
    RenderTexture::ReleaseTemporary(image);
  }
  for (auto* l : listeners) l->OnPostRender(camera);
}

void RenderPipeline::SetVisible(MeshRenderer& renderer, bool visible) { renderer.visible_ = visible; }

void RenderPipeline::RenderWorld(World& world) {
  RenderBackend& backend = Graphics::backend();
  backend.BeginFrame();
  for (Camera* camera : Cameras(&world))
    if (camera->isActiveAndEnabled()) RenderCamera(*camera);
  backend.EndFrame();
}

}  // namespace engine
