#pragma once
// The UI camera: the drawing order of a UI layer among cameras (`depth`: higher draws later, on
// top) and the pointer events for the widgets it shows. It sits beside the engine camera that
// draws the layer and keeps that camera's depth in step. A camera shows the widgets under the
// same root object as itself, on the layers of its event mask, through an orthographic view
// centred on its position that is 2 x the orthographic size world units high (the engine
// camera's, or `orthographicSize` without one) across the screen's height.
//
// The pointer (the first touch, else the left mouse button; screen pixels, origin at the
// bottom-left) comes from the frame's input: the first UI camera updated in a frame reads it.
// Programs and tests may also feed it with PointerDown / PointerMove / PointerUp. The kit turns
// it into press, hover, click, drag and drop events on the topmost hit widget's object and
// answers whether the pointer is over the UI.
#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/CameraDrawer.h"

namespace engine {

class Camera;
class GameObject;
class PointerHandler;
class World;

class WidgetCamera : public Behaviour, public CameraDrawer {
 public:
  std::string_view TypeName() const override { return "WidgetCamera"; }
  bool IsA(std::string_view typeName) const override { return typeName == "WidgetCamera" || Behaviour::IsA(typeName); }

  // Drawing order among cameras; ties keep creation order. Set on the engine camera as well.
  float depth() const;
  void SetDepth(float depth);
  int eventReceiverMask = -1;  // layers whose widgets receive events
  float orthographicSize = 1.0f;  // used when the object has no engine camera
  // The engine camera on the same object, or null.
  Camera* cachedCamera() const;
  // Pixels the pointer must move while pressed before a drag starts.
  float dragThreshold = 4.0f;

  glm::vec3 ScreenToWorldPoint(glm::vec2 screen) const;
  // Whether this camera shows the object (same root, layer in the mask).
  bool Sees(const GameObject* object) const;

  // Enabled cameras of the world in drawing order (ascending depth).
  static std::vector<WidgetCamera*> SortedCameras(const World& world);
  // The object of the topmost widget that receives events at the screen point, or null.
  static GameObject* Raycast(const World& world, glm::vec2 screen);

  // Turns the frame's input into pointer events (what a camera's Update does once a frame).
  static void ProcessInput(World& world);
  static void PointerDown(World& world, glm::vec2 screen);
  static void PointerMove(World& world, glm::vec2 screen);
  static void PointerUp(World& world, glm::vec2 screen);
  // The pointer went away (mouse left the window, touch cancelled): hover ends, no click.
  static void PointerLeave(World& world);
  // Whether the pointer is over a widget that receives events, now: the first touch when a
  // finger is down, else the mouse or the last fed position.
  static bool IsPointerOverUI(const World& world);

  static GameObject* hoveredObject();
  static GameObject* pressedObject();
  static GameObject* draggedObject();
  static bool pointerPresent();
  static glm::vec2 lastPointerPosition();
  // Forgets the pointer state (a new world, a test).
  static void ResetPointer();

  // Calls the event on every enabled component of the object that handles UI events.
  static void Notify(GameObject* object, const std::function<void(PointerHandler&)>& event);
  // A full tap on the object: press, release, click.
  static void Click(GameObject* object);

  void Update() override;
  // Draws the panels this camera shows (same root, the panel's layer in the camera's culling
  // mask) in depth order, each panel's calls in its widgets' order.
  void DrawForCamera(const Camera& camera) override;

 private:
  float depth_ = 0.0f;
};

}  // namespace engine
