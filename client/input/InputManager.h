#pragma once
// Turns what the fingers do into input actions once per frame and hands them to the one
// attached InputHandler; also offers focus-gated mouse, scroll and key queries, the keys
// through a table of logical key numbers. The touch recogniser runs in Update; the mouse
// recogniser (left button one-point, right button two-point) runs when ProcessMouse is called.
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "client/input/InputHandler.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"

class InputManager : public engine::Behaviour {
 public:
  static constexpr float DCLICK_TIME = 0.03f;  // seconds: the mouse double-click window
  static constexpr int BUTTON_LEFT = 0;
  static constexpr int BUTTON_RIGHT = 1;
  static constexpr int BUTTON_MIDDLE = 2;

  std::string_view TypeName() const override { return "InputManager"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "InputManager" || Behaviour::IsA(typeName);
  }

  // The receiver attaches itself; a later attach replaces it, null detaches.
  void AttachInputHandler(InputHandler* handler);
  // Detaches the handler if it is the attached one.
  void DetachInputHandler(InputHandler* handler);
  InputHandler* inputHandler() const;

  // Whether the pointer is over a UI element this frame; by default the UI camera's test.
  void SetPointerOverUITest(std::function<bool()> test) { pointerOverUI_ = std::move(test); }

  // Focus gates
  bool KeyBoardFocus() const { return keyBoardFocus_; }
  void SetKeyBoardFocus(bool focus) { keyBoardFocus_ = focus; }
  bool MouseFocus() const { return mouseFocus_; }
  void SetMouseFocus(bool focus) { mouseFocus_ = focus; }

  // Mouse and keys
  glm::vec3 MousePosition() const;
  bool AnyKey() const;
  bool AnyKeyDown() const;
  float GetMouseAxis() const;
  bool MouseButton(int button) const;
  bool MouseButtonDown(int button) const;
  bool MouseButtonUp(int button) const;
  bool GetKey(int key) const;
  bool GetKeyDown(int key) const;
  bool GetKeyUp(int key) const;

  // The logical key table
  void SetKeyMap(const std::map<int, engine::KeyCode>* map);  // a missing map is ignored
  void SetKeyMap(const std::map<int, engine::KeyCode>& map) { SetKeyMap(&map); }
  void SetKeyCode(int key, engine::KeyCode code);
  void RemoveKeyCode(int key);
  engine::KeyCode GetKeyCode(int key) const;  // KeyCode::None when absent
  bool ContainsKey(int key) const;

  // The recognisers, one step each on the current frame's input.
  void ProcessTouches();
  void ProcessMouse();

  // Recogniser state, for inspection.
  bool onePointDragging() const { return onePointDragging_; }
  bool twoPointDragging() const { return twoPointDragging_; }
  bool mouseDragging() const { return mouseDragging_; }
  bool clickPending() const { return clickPending_; }
  int activeButton() const { return activeButton_; }

  void Update() override;

 protected:
  void Start() override;

 private:
  static constexpr float kTouchMoveThreshold = 1600;  // squared pixels (40 pixels)
  static constexpr float kMouseClickRadius = 16;      // squared pixels (4 pixels)

  void Deliver(std::shared_ptr<InputAction> action);
  bool KeyQuery(int key, bool (*query)(engine::KeyCode)) const;

  InputHandler* inputHandler_ = nullptr;
  engine::Ref<engine::Object> handlerObject_;  // set when the handler is an engine object
  bool handlerIsObject_ = false;
  std::function<bool()> pointerOverUI_;

  bool keyBoardFocus_ = true;
  bool mouseFocus_ = true;
  std::map<int, engine::KeyCode> keyMap_;
  glm::vec2 pressPosition_{0.0f};
  bool onePointDragging_ = false;
  bool twoPointDragging_ = false;
  bool mouseDragging_ = false;
  int activeButton_ = 0;  // 0 none, 1 left (one-point), 2 right (two-point)
  float lastDragTime_ = 0;
  glm::vec2 lastMousePosition_{0.0f};
  bool clickPending_ = false;
  float clickTimer_ = 0;
};
