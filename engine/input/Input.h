#pragma once
// The frame's input, read by game code: touches, mouse, keys, the scroll axis and the
// gyroscope. It is latched once per frame, at the start of World::Step (see Attach), from the
// events of the current InputSource, so every reader in a frame sees the same values.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Gyroscope.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class World;

class Input {
 public:
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle

  // Source and frame
  static void SetSource(std::shared_ptr<InputSource> source);
  static InputSource* source();
  // Latches the input at the start of each of the world's frames; returns the hook id.
  // Attach a world once: each latch starts a new input frame.
  static int Attach(World& world);
  // Builds the frame's input from the source's events; `time` is the unscaled frame time.
  static void Latch(double time);
  static void Reset();  // no touches, nothing held, no source

  // Taps within this many seconds and pixels of the previous release count up tapCount.
  static void SetMultiTapLimits(double seconds, float pixels);

  // Touches, in the order the fingers went down.
  static int touchCount();
  static const Touch& GetTouch(int index);  // throws std::out_of_range past touchCount
  static const std::vector<Touch>& touches();

  // Mouse
  static glm::vec3 mousePosition();
  static glm::vec2 mouseScrollDelta();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // Keys
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  // "Mouse ScrollWheel", "Mouse X", "Mouse Y"; 0 for any other name.
  static float GetAxis(std::string_view name);

  static const Gyroscope& gyro();
  static void SetGyroEnabled(bool enabled);
};

}  // namespace engine
