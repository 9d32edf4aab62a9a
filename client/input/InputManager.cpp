/*
 * Recognises gestures from touches or mouse state and passes them as action records to a single
 * handler. Update gates each frame on the UI test, the handler and mouse focus, then runs
 * ProcessTouches; ProcessMouse is a separate step that Update does not call. Both keep their
 * progress in member flags between frames, share pressPosition_ and send through Deliver. The
 * queries at the end read Input directly, and the key queries first translate a logical number
 * through keyMap_.
 */
#include "client/input/InputManager.h"

#include "client/input/IA_OnePointClick.h"
#include "client/input/IA_OnePointDoubleClick.h"
#include "client/input/IA_OnePointDrag.h"
#include "client/input/IA_OnePointDragExit.h"
#include "client/input/IA_OnePointPress.h"
#include "client/input/IA_ShowDebugTool.h"
#include "client/input/IA_TwoPointClick.h"
#include "client/input/IA_TwoPointDoubleClick.h"
#include "client/input/IA_TwoPointDrag.h"
#include "client/input/IA_TwoPointDragExit.h"
#include "engine/core/GameObject.h"
#include "engine/ui/WidgetCamera.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;

namespace {

bool Lifted(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

// No square root is taken, so callers must compare the result with a squared limit: a move of 30
// by 20 pixels gives 900 + 400 = 1300, below the touch limit of 1600.
float SquaredDistance(glm::vec2 a, glm::vec2 b) {
  glm::vec2 d = a - b;
  return glm::dot(d, d);
}

template <class T>
std::shared_ptr<T> OnePoint(glm::vec2 pos) {
  auto action = std::make_shared<T>();
  action->pos = pos;
  return action;
}

template <class T>
std::shared_ptr<T> TwoPoint(glm::vec2 pos0, glm::vec2 pos1) {
  auto action = std::make_shared<T>();
  action->pos0 = pos0;
  action->pos1 = pos1;
  return action;
}

std::shared_ptr<IA_OnePointDrag> OnePointDrag(glm::vec2 pos, glm::vec2 delta, float time) {
  auto action = OnePoint<IA_OnePointDrag>(pos);
  action->deltaPos = delta;
  action->deltaTime = time;
  return action;
}

std::shared_ptr<IA_TwoPointDrag> TwoPointDrag(glm::vec2 pos0, glm::vec2 pos1, glm::vec2 delta0, glm::vec2 delta1,
                                              float time0, float time1) {
  auto action = TwoPoint<IA_TwoPointDrag>(pos0, pos1);
  action->deltaPos0 = delta0;
  action->deltaPos1 = delta1;
  action->deltaTime0 = time0;
  action->deltaTime1 = time1;
  return action;
}

}  // namespace

// The cross-cast finds out whether the handler is also an engine object. handlerIsObject_ keeps
// that answer, because an empty handlerObject_ alone could mean either a plain handler or a
// destroyed component.
void InputManager::AttachInputHandler(InputHandler* handler) {
  inputHandler_ = handler;
  auto* object = dynamic_cast<engine::Object*>(handler);
  handlerIsObject_ = object != nullptr;
  handlerObject_ = object;
}

void InputManager::DetachInputHandler(InputHandler* handler) {
  if (handler && handler == inputHandler_) AttachInputHandler(nullptr);
}

InputHandler* InputManager::inputHandler() const {
  if (handlerIsObject_ && !handlerObject_) return nullptr;  // the receiving component is gone
  return inputHandler_;
}

void InputManager::Start() {
  keyBoardFocus_ = true;
  mouseFocus_ = true;
}

void InputManager::Update() {
  // Frames with the pointer over a UI element belong to the UI, not to gestures.
  if (pointerOverUI_ ? pointerOverUI_() : engine::WidgetCamera::IsPointerOverUI(gameObject()->world())) return;
  if (!inputHandler() || !mouseFocus_) return;
  ProcessTouches();
}

// The handler is looked up anew for each action, so a receiver that detaches itself while handling
// one gets no later one in the same frame.
void InputManager::Deliver(std::shared_ptr<InputAction> action) {
  if (InputHandler* handler = inputHandler()) handler->AddInputAction(std::move(action));
}

void InputManager::ProcessTouches() {
  int n = Input::touchCount();
  // The touch count of this frame selects the branch. With three fingers down the action goes out
  // on each processed frame, since no flag remembers it.
  if (n == 3) {
    Deliver(std::make_shared<IA_ShowDebugTool>());
  } else if (n == 2) {
    const Touch& t0 = Input::GetTouch(0);
    const Touch& t1 = Input::GetTouch(1);
    // A finger that moves while the other lifts is not a drag step; that frame falls to the branch
    // below, which closes the drag.
    bool moving = (t0.phase == TouchPhase::Moved && !Lifted(t1)) || (t1.phase == TouchPhase::Moved && !Lifted(t0));
    if (moving) {
      if (glm::length(t0.deltaPosition) > 1 || glm::length(t1.deltaPosition) > 1) {
        twoPointDragging_ = true;
        Deliver(TwoPointDrag(t0.position, t1.position, t0.deltaPosition, t1.deltaPosition, t0.deltaTime, t1.deltaTime));
      }
    } else if (Lifted(t0) || Lifted(t1)) {
      if (twoPointDragging_) {
        twoPointDragging_ = false;
        Deliver(TwoPoint<IA_TwoPointDragExit>(t0.position, t1.position));
      }
    }
  } else if (n == 1) {
    const Touch& t = Input::GetTouch(0);
    switch (t.phase) {
      case TouchPhase::Began:
        Deliver(OnePoint<IA_OnePointPress>(t.position));
        pressPosition_ = t.position;
        break;
      case TouchPhase::Moved:
        // The threshold holds only until the drag starts. A finger 24 by 32 pixels from the press
        // gives 576 + 1024 = 1600, which is not below the limit, so the drag begins, and smaller
        // steps after it are delivered too.
        if (!onePointDragging_ && SquaredDistance(t.position, pressPosition_) < kTouchMoveThreshold) break;
        onePointDragging_ = true;
        Deliver(OnePointDrag(t.position, t.deltaPosition, t.deltaTime));
        break;
      case TouchPhase::Ended:
        if (onePointDragging_) {
          onePointDragging_ = false;
          Deliver(OnePoint<IA_OnePointDragExit>(t.position));
        } else if (t.tapCount == 1) {
          if (SquaredDistance(pressPosition_, t.position) < kTouchMoveThreshold)
            Deliver(OnePoint<IA_OnePointClick>(t.position));
        } else if (t.tapCount == 2) {
          Deliver(OnePoint<IA_OnePointDoubleClick>(t.position));
        }
        break;
      case TouchPhase::Stationary:
      case TouchPhase::Canceled: break;
    }
  }
}

void InputManager::ProcessMouse() {
  glm::vec2 m(Input::mousePosition());
  float now = static_cast<float>(engine::Time::time());
  bool leftHeld = Input::GetMouseButton(BUTTON_LEFT), rightHeld = Input::GetMouseButton(BUTTON_RIGHT);
  bool leftUp = Input::GetMouseButtonUp(BUTTON_LEFT), rightUp = Input::GetMouseButtonUp(BUTTON_RIGHT);

  // Drag part
  bool dragStep = true;
  if (!mouseDragging_) {
    if ((leftHeld || rightHeld) && m != lastMousePosition_) {
      mouseDragging_ = true;
      // The first step goes out in this same frame with an elapsed time of 0, because dragStep
      // stays true and lastDragTime_ is now.
      lastDragTime_ = now;
      activeButton_ = leftHeld ? 1 : 2;
    } else {
      lastMousePosition_ = m;
      dragStep = false;
    }
  } else if ((leftUp && activeButton_ == 1) || (rightUp && activeButton_ == 2)) {
    if (activeButton_ == 1)
      Deliver(OnePoint<IA_OnePointDragExit>(m));
    else
      Deliver(TwoPoint<IA_TwoPointDragExit>(m, m));
    mouseDragging_ = false;
    activeButton_ = 0;
    lastDragTime_ = 0;
  }
  if (dragStep) {
    if (mouseDragging_ && m != lastMousePosition_) {
      glm::vec2 d = m - lastMousePosition_;
      float elapsed = now - lastDragTime_;
      if (activeButton_ == 1)
        Deliver(OnePointDrag(m, d, elapsed));
      else if (activeButton_ == 2)
        Deliver(TwoPointDrag(m, m, d, d, elapsed, elapsed));
      lastDragTime_ = now;
    }
    lastMousePosition_ = m;
  }

  // Click part
  if (mouseDragging_) {
    clickPending_ = false;
    return;
  }
  if (Input::GetMouseButtonDown(BUTTON_LEFT)) {
    Deliver(OnePoint<IA_OnePointPress>(m));
    pressPosition_ = m;
  }
  if (clickPending_) {
    clickTimer_ += static_cast<float>(engine::Time::deltaTime());
    // Releases are tested before the timeout, so a second release in the frame that passes
    // DCLICK_TIME still makes a double click. At 60 frames a second the timer reads about 0.017,
    // then 0.033, and a single click comes two frames after its release.
    if (leftUp && activeButton_ == 1) {
      clickPending_ = false;
      Deliver(OnePoint<IA_OnePointDoubleClick>(m));
      activeButton_ = 0;
    } else if (rightUp && activeButton_ == 2) {
      clickPending_ = false;
      Deliver(TwoPoint<IA_TwoPointDoubleClick>(m, m));
      activeButton_ = 0;
    } else if (clickTimer_ > DCLICK_TIME) {
      clickPending_ = false;
      // A left click also needs the cursor near the press: 3 by 2 pixels gives 13, below 16, but 4
      // by 0 gives 16 and sends nothing.
      if (activeButton_ == 2)
        Deliver(TwoPoint<IA_TwoPointClick>(m, m));
      else if (activeButton_ == 1 && SquaredDistance(pressPosition_, m) < kMouseClickRadius)
        Deliver(OnePoint<IA_OnePointClick>(m));
      activeButton_ = 0;
    }
  } else if (leftUp || rightUp) {
    // A release only starts the wait; the kind of click is decided in a later call.
    clickPending_ = true;
    clickTimer_ = 0;
    activeButton_ = leftUp ? 1 : 2;
  }
}

glm::vec3 InputManager::MousePosition() const { return Input::mousePosition(); }
bool InputManager::AnyKey() const { return Input::anyKey(); }
bool InputManager::AnyKeyDown() const { return Input::anyKeyDown(); }
float InputManager::GetMouseAxis() const { return mouseFocus_ ? Input::GetAxis("Mouse ScrollWheel") : 0.0f; }
bool InputManager::MouseButton(int button) const { return mouseFocus_ && Input::GetMouseButton(button); }
bool InputManager::MouseButtonDown(int button) const { return mouseFocus_ && Input::GetMouseButtonDown(button); }
bool InputManager::MouseButtonUp(int button) const { return mouseFocus_ && Input::GetMouseButtonUp(button); }

// The table is consulted only with keyboard focus, and a number absent from it answers false
// without asking Input.
bool InputManager::KeyQuery(int key, bool (*query)(engine::KeyCode)) const {
  if (!keyBoardFocus_) return false;
  auto it = keyMap_.find(key);
  return it != keyMap_.end() && query(it->second);
}

bool InputManager::GetKey(int key) const { return KeyQuery(key, &Input::GetKey); }
bool InputManager::GetKeyDown(int key) const { return KeyQuery(key, &Input::GetKeyDown); }
bool InputManager::GetKeyUp(int key) const { return KeyQuery(key, &Input::GetKeyUp); }

// The map is copied whole, so entries set earlier through SetKeyCode are gone and the caller may
// change its own map afterwards.
void InputManager::SetKeyMap(const std::map<int, engine::KeyCode>* map) {
  if (map) keyMap_ = *map;
}

void InputManager::SetKeyCode(int key, engine::KeyCode code) { keyMap_[key] = code; }
void InputManager::RemoveKeyCode(int key) { keyMap_.erase(key); }

engine::KeyCode InputManager::GetKeyCode(int key) const {
  auto it = keyMap_.find(key);
  return it == keyMap_.end() ? engine::KeyCode::None : it->second;
}

bool InputManager::ContainsKey(int key) const { return keyMap_.count(key) > 0; }
