/*
 * Turns touch and mouse input into events on UI objects and draws the panels that share the
 * camera's root. All cameras share one pointer state: the first Update of a frame reads the input,
 * Raycast finds the topmost widget, and Notify passes the event to the handlers on its object.
 * Since handlers can destroy objects, targets are held as Ref and looked up again between events.
 * A press is remembered until it is released or the pointer leaves, and it decides whether a
 * release is a click or a drop.
 */
#include "engine/ui/WidgetCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/Screen.h"
#include "engine/ui/PanelDrawList.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/WidgetPanel.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

// One pointer serves the whole process. Hovered and pressed objects are Refs, so one destroyed
// between events reads as null.
struct PointerState {
  bool present = false;
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  Ref<GameObject> hovered;
  Ref<GameObject> pressed;
  bool dragging = false;
  // Input bookkeeping: the frame last read, whether the pointer follows the mouse, whether a
  // touch pressed it.
  const World* inputWorld = nullptr;
  unsigned long long inputFrame = ~0ull;
  bool followsMouse = false;
  bool touchDown = false;
  glm::vec2 lastMouse{0.0f};
};

PointerState& pointer() {
  static PointerState state;
  return state;
}

// The argument must not be null. Two objects belong to the same UI when their roots are equal.
const Transform* RootOf(const Transform* t) {
  while (t->parent()) t = t->parent();
  return t;
}

void SetHovered(GameObject* object) {
  PointerState& p = pointer();
  GameObject* old = p.hovered.Get();
  if (old == object) return;
  // Stored before the events go out, so a handler that asks for hoveredObject gets the new object.
  p.hovered = object;
  if (old) WidgetCamera::Notify(old, [](PointerHandler& h) { h.OnHover(false); });
  if (object) WidgetCamera::Notify(object, [](PointerHandler& h) { h.OnHover(true); });
}

}  // namespace

Camera* WidgetCamera::cachedCamera() const { return gameObject() ? gameObject()->GetComponent<Camera>() : nullptr; }

float WidgetCamera::depth() const {
  Camera* c = cachedCamera();
  // The depth of a Camera on the same object wins over the stored one.
  return c ? c->depth() : depth_;
}

void WidgetCamera::SetDepth(float depth) {
  depth_ = depth;
  if (Camera* c = cachedCamera()) c->SetDepth(depth);
}

glm::vec3 WidgetCamera::ScreenToWorldPoint(glm::vec2 screen) const {
  glm::vec2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  Camera* c = cachedCamera();
  float halfHeight = c ? c->orthographicSize() : orthographicSize;
  // One scale serves both axes. With a half height of 5 and a screen 1000 pixels high, a pixel is
  // 0.01 units, so y = 750 lies 2.5 above the camera. A screen of zero height maps every point to
  // the camera's position.
  float unitsPerPixel = size.y > 0 ? 2.0f * halfHeight / size.y : 0.0f;
  glm::vec2 offset = (screen - size * 0.5f) * unitsPerPixel;
  return transform()->position() + transform()->right() * offset.x + transform()->up() * offset.y;
}

void WidgetCamera::DrawForCamera(const Camera& camera) {
  RenderBackend& backend = Graphics::backend();
  const Transform* root = RootOf(transform());
  // Panels come in ascending depth, so higher ones are drawn over lower ones.
  for (WidgetPanel* panel : WidgetPanel::SortedPanels(*world())) {
    const GameObject* object = panel->gameObject();
    const int layer = object->layer();
    // The layer range is checked before the shift, because shifting an int by a negative amount or
    // by 32 and more is undefined.
    if (RootOf(object->transform()) != root || layer < 0 || layer >= 32 || !(camera.cullingMask() & (1 << layer)))
      continue;
    const glm::mat4& model = panel->transform()->localToWorldMatrix();
    for (const PanelDrawCall& call : panel->UpdateDrawList().calls())
      backend.DrawMesh(*call.mesh, model, *call.material, 0);
  }
}

bool WidgetCamera::Sees(const GameObject* object) const {
  if (!object || !gameObject()) return false;
  if (RootOf(object->transform()) != RootOf(transform())) return false;
  int layer = object->layer();
  // Events use eventReceiverMask, while drawing uses the camera's cullingMask, so a layer can be
  // drawn without receiving input.
  return layer >= 0 && layer < 32 && (eventReceiverMask & (1 << layer)) != 0;
}

std::vector<WidgetCamera*> WidgetCamera::SortedCameras(const World& world) {
  std::vector<WidgetCamera*> out;
  for (WidgetCamera* c : world.FindObjectsOfType<WidgetCamera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const WidgetCamera* a, const WidgetCamera* b) { return a->depth() < b->depth(); });
  return out;
}

GameObject* WidgetCamera::Raycast(const World& world, glm::vec2 screen) {
  auto cameras = SortedCameras(world);
  // The camera drawn last is on top, so it is asked first.
  for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
    WidgetCamera* camera = *it;
    glm::vec3 point = camera->ScreenToWorldPoint(screen);
    GameObject* root = RootOf(camera->transform())->gameObject();
    Widget* best = nullptr;
    // The whole tree under the camera's root is searched, and Sees then filters by layer.
    for (Widget* w : root->GetComponentsInChildren<Widget>()) {
      if (!w->raycastTarget() || !w->isActiveAndEnabled() || !camera->Sees(w->gameObject())) continue;
      if (!w->ContainsWorldPoint(point)) continue;
      // Later in the hierarchy wins a tie, as it is drawn later.
      if (!best || Widget::CompareDepth(w, best) >= 0) best = w;
    }
    // The first camera with a hit ends the search, so a widget seen only by a lower camera loses
    // whatever its depth.
    if (best) return best->gameObject();
  }
  return nullptr;
}

void WidgetCamera::PointerDown(World& world, glm::vec2 screen) {
  PointerState& p = pointer();
  p.present = true;
  p.position = screen;
  p.pressPosition = screen;
  p.dragging = false;
  GameObject* hit = Raycast(world, screen);
  // Hover comes before press, so a touch, which has no earlier hover, still sends OnHover(true)
  // ahead of OnPress(true).
  SetHovered(hit);
  // A miss stores null here, and the matching release then sends nothing.
  p.pressed = hit;
  if (hit) Notify(hit, [](PointerHandler& h) { h.OnPress(true); });
}

void WidgetCamera::PointerMove(World& world, glm::vec2 screen) {
  PointerState& p = pointer();
  // The first position after the pointer was absent gives no movement.
  glm::vec2 delta = p.present ? screen - p.position : glm::vec2(0.0f);
  p.present = true;
  p.position = screen;
  GameObject* pressed = p.pressed.Get();
  // Hover follows the pointer only while nothing is pressed; during a press the moves count
  // towards a drag.
  if (!pressed) {
    SetHovered(Raycast(world, screen));
    return;
  }
  if (!p.dragging) {
    // Used when no camera sees the pressed object. If several do, the last in depth order decides.
    float threshold = 4.0f;
    for (WidgetCamera* c : SortedCameras(world))
      if (c->Sees(pressed)) threshold = c->dragThreshold;
    glm::vec2 moved = screen - p.pressPosition;
    // Squares are compared to avoid a root. With a threshold of 4, a move of (3, 2) gives 13 < 16
    // and waits, while (3, 3) gives 18 and starts the drag.
    if (moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    p.dragging = true;
    Notify(pressed, [](PointerHandler& h) { h.OnDragStart(); });
    // The first OnDrag carries the whole way from the press, so the distance spent reaching the
    // threshold is not lost.
    delta = moved;
  }
  // Looked up again because an OnDragStart handler may have destroyed the object or ended the
  // press.
  if (GameObject* still = p.pressed.Get()) Notify(still, [delta](PointerHandler& h) { h.OnDrag(delta); });
}

void WidgetCamera::PointerUp(World& world, glm::vec2 screen) {
  PointerState& p = pointer();
  p.present = true;
  p.position = screen;
  GameObject* pressed = p.pressed.Get();
  // The press is cleared before any event, so handlers already see it as over.
  p.pressed = nullptr;
  bool wasDragging = std::exchange(p.dragging, false);
  if (!pressed) return;
  Ref<GameObject> pressedRef(pressed);
  Notify(pressed, [](PointerHandler& h) { h.OnPress(false); });
  // Cast after OnPress(false), so what its handlers moved or hid is taken into account.
  GameObject* under = Raycast(world, screen);
  if (wasDragging) {
    // The drop goes to the object underneath first, then the dragged object gets OnDragEnd.
    // Releasing over the dragged object itself is no drop.
    if (under && under != pressedRef.Get())
      Notify(under, [&](PointerHandler& h) { h.OnDrop(pressedRef.Get()); });
    if (GameObject* still = pressedRef.Get()) Notify(still, [](PointerHandler& h) { h.OnDragEnd(); });
  } else if (under == pressedRef.Get()) {
    // Click only if the release is over the pressed object. Both sides are null when that object
    // was destroyed over empty space, and Notify ignores null.
    Notify(under, [](PointerHandler& h) { h.OnClick(); });
  }
  // Cast once more, since the click or drop handlers may have changed what lies under the pointer.
  SetHovered(Raycast(world, screen));
}

void WidgetCamera::PointerLeave(World& world) {
  (void)world;
  PointerState& p = pointer();
  if (GameObject* pressed = p.pressed.Get()) {
    Ref<GameObject> ref(pressed);
    // Leaving cancels a press: it is released and a drag ends, but no OnClick or OnDrop is sent.
    Notify(pressed, [](PointerHandler& h) { h.OnPress(false); });
    if (p.dragging && ref) Notify(ref.Get(), [](PointerHandler& h) { h.OnDragEnd(); });
  }
  p.pressed = nullptr;
  p.dragging = false;
  SetHovered(nullptr);
  p.present = false;
}

bool WidgetCamera::IsPointerOverUI(const World& world) {
  // An active touch is asked first, then the live mouse, and last the position given to the most
  // recent pointer call.
  if (Input::touchCount() > 0) return Raycast(world, Input::GetTouch(0).position) != nullptr;
  PointerState& p = pointer();
  if (p.followsMouse) return Raycast(world, glm::vec2(Input::mousePosition())) != nullptr;
  return p.present && Raycast(world, p.position) != nullptr;
}

void WidgetCamera::Update() {
  World& w = gameObject()->world();
  PointerState& p = pointer();
  // Every enabled camera gets here each frame. Only the first may read the input, or one press
  // would be sent once per camera.
  if (p.inputWorld == &w && p.inputFrame == w.time().frameCount) return;
  p.inputWorld = &w;
  p.inputFrame = w.time().frameCount;
  ProcessInput(w);
}

void WidgetCamera::ProcessInput(World& world) {
  PointerState& p = pointer();
  // While a touch exists the mouse is not read, and only the first touch counts.
  if (Input::touchCount() > 0) {
    const Touch& t = Input::GetTouch(0);
    p.followsMouse = false;
    switch (t.phase) {
      case TouchPhase::Began:
        p.touchDown = true;
        PointerDown(world, t.position);
        break;
      case TouchPhase::Moved:
        // A move without a Began seen here is dropped.
        if (p.touchDown) PointerMove(world, t.position);
        break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended:
        // A tap that began and ended between two frames still presses first.
        if (!std::exchange(p.touchDown, false)) PointerDown(world, t.position);
        PointerUp(world, t.position);
        PointerLeave(world);  // a lifted finger points at nothing
        break;
      case TouchPhase::Canceled:
        p.touchDown = false;
        PointerLeave(world);
        break;
    }
    return;
  }
  glm::vec2 mouse(Input::mousePosition());
  // Compared with the last mouse reading, not the pointer position, so a mouse at rest does not
  // override positions set by direct calls.
  bool moved = mouse != p.lastMouse;
  p.lastMouse = mouse;
  if (Input::GetMouseButtonDown(0)) {
    p.followsMouse = true;
    PointerDown(world, mouse);
  } else if (Input::GetMouseButtonUp(0)) {
    p.followsMouse = true;
    PointerUp(world, mouse);
  } else if (moved) {
    p.followsMouse = true;
    PointerMove(world, mouse);
  }
}

GameObject* WidgetCamera::hoveredObject() { return pointer().hovered.Get(); }
GameObject* WidgetCamera::pressedObject() { return pointer().pressed.Get(); }
GameObject* WidgetCamera::draggedObject() { return pointer().dragging ? pointer().pressed.Get() : nullptr; }
bool WidgetCamera::pointerPresent() { return pointer().present; }
glm::vec2 WidgetCamera::lastPointerPosition() { return pointer().position; }

// Sends no events: a hovered or pressed object is forgotten without OnHover(false) or
// OnPress(false). The frame mark is cleared too, so the next Update reads input again.
void WidgetCamera::ResetPointer() { pointer() = PointerState{}; }

void WidgetCamera::Notify(GameObject* object, const std::function<void(PointerHandler&)>& event) {
  // Inactive objects get no events, not even the release of a press they received earlier.
  if (!object || object->IsDestroyed() || !object->activeInHierarchy()) return;
  // Handlers may add or remove components: collect first, and skip any destroyed meanwhile.
  std::vector<std::pair<Ref<Component>, PointerHandler*>> handlers;
  for (auto& c : object->components())
    if (auto* h = dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(Ref<Component>(c.get()), h);
  for (auto& [ref, handler] : handlers) {
    Component* c = ref.Get();
    if (!c) continue;
    // Checked just before each call, so a behaviour disabled by an earlier handler is skipped.
    // Handlers that are not Behaviours have no such switch.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    event(*handler);
  }
}

// Sends press, release and click straight to the object, without a raycast or any change to the
// pointer state. If a handler destroys the object, the remaining events are dropped.
void WidgetCamera::Click(GameObject* object) {
  if (!object) return;
  Ref<GameObject> ref(object);
  Notify(object, [](PointerHandler& h) { h.OnPress(true); });
  if (ref) Notify(ref.Get(), [](PointerHandler& h) { h.OnPress(false); });
  if (ref) Notify(ref.Get(), [](PointerHandler& h) { h.OnClick(); });
}

}  // namespace engine
