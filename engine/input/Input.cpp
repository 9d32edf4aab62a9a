/*
 * Turns a queue of input events into a per-frame snapshot held in one process-wide State. Latch
 * first ages the last frame's results, then passes the releases held over from that frame and the
 * newly polled events through Apply, which updates touches, buttons, keys and gyroscope. The
 * getters just read that State, so their answers change when Latch or Reset runs. Nothing here
 * locks, so latching and reading belong on one thread.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/World.h"

namespace engine {
namespace {

// The last lifted touch, against which the next one is compared to count multi-taps. It is not
// valid before the first lift or after a cancel.
struct LastTap {
  bool valid = false;
  glm::vec2 position{0.0f};
  double time = 0;
  int count = 0;
};

struct State {
  std::shared_ptr<InputSource> source;
  // touches and lastChange share their indices, so a push or erase on one must be done on the
  // other.
  std::vector<Touch> touches;
  std::vector<double> lastChange;       // per touch: when it last changed
  std::vector<InputEvent> carried;      // releases of touches that began in the same frame
  LastTap lastTap;
  double tapSeconds = 0.3;
  float tapPixels = 50;
  glm::vec2 mouse{0.0f};
  glm::vec2 mouseDelta{0.0f};
  float scroll = 0;
  // held lasts across frames; down and up mark changes within the current frame and are cleared by
  // Latch.
  bool held[Input::kMouseButtons] = {};
  bool down[Input::kMouseButtons] = {};
  bool up[Input::kMouseButtons] = {};
  std::set<int> keysHeld, keysDown, keysUp;
  Gyroscope gyro;
};

State& S() {
  static State state;
  return state;
}

bool ValidButton(int button) { return button >= 0 && button < Input::kMouseButtons; }

int FindTouch(const State& s, int finger) {
  for (size_t i = 0; i < s.touches.size(); ++i)
    if (s.touches[i].fingerId == finger) return static_cast<int>(i);
  return -1;
}

// The delta adds up over the frame: moves from x 10 to 14 to 20 give 10. Events of one latch share
// the same time, so the first move sets deltaTime (last change 1.00, now 1.05, gives 0.05) and
// later ones leave it alone.
void MoveTouch(State& s, int i, glm::vec2 position, double time) {
  Touch& t = s.touches[static_cast<size_t>(i)];
  t.deltaPosition += position - t.position;
  t.position = position;
  double& last = s.lastChange[static_cast<size_t>(i)];
  if (time > last) {  // several moves in one frame are one change
    t.deltaTime = static_cast<float>(time - last);
    last = time;
  }
}

void TouchDown(State& s, const InputEvent& e, double time) {
  if (int i = FindTouch(s, e.finger); i >= 0) {  // a repeated down of a finger that is down
    MoveTouch(s, i, e.position, time);
    return;
  }
  Touch t;
  t.fingerId = e.finger;
  t.phase = TouchPhase::Began;
  t.position = e.position;
  // A count supplied by the event wins over the one worked out here.
  if (e.tapCount > 0) {
    t.tapCount = e.tapCount;
  } else {
    const LastTap& last = s.lastTap;
    glm::vec2 d = e.position - last.position;
    // Squared distances save a square root. With the default limits, a release at 1.0 s and a down
    // at 1.25 s, offset by (30, 40), gives 2500 <= 2500, so a count of 1 becomes 2.
    bool near = last.valid && time - last.time <= s.tapSeconds && glm::dot(d, d) <= s.tapPixels * s.tapPixels;
    t.tapCount = near ? last.count + 1 : 1;
  }
  s.touches.push_back(t);
  s.lastChange.push_back(time);
}

void TouchUp(State& s, const InputEvent& e, double time, bool cancel) {
  int i = FindTouch(s, e.finger);
  if (i < 0) return;
  Touch& t = s.touches[static_cast<size_t>(i)];
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
  // The release waits in carried for the next Latch, which has by then turned Began into
  // Stationary. A tap that starts and ends within frame 5 reads Began in frame 5, Ended in frame 6
  // and is gone in frame 7.
  if (t.phase == TouchPhase::Began) {  // every touch is seen down for at least one frame
    s.carried.push_back(e);
    return;
  }
  if (e.hasPosition && !cancel) MoveTouch(s, i, e.position, time);
  t.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  // A cancelled touch breaks the chain, so the next down counts as tap 1.
  if (cancel) {
    s.lastTap.valid = false;
  } else {
    s.lastTap = {true, t.position, time, t.tapCount};
  }
}

void Apply(State& s, const InputEvent& e, double time) {
  switch (e.kind) {
    case InputEvent::Kind::TouchDown: TouchDown(s, e, time); break;
    case InputEvent::Kind::TouchMove:
      if (int i = FindTouch(s, e.finger); i >= 0) {
        Touch& t = s.touches[static_cast<size_t>(i)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) break;
        MoveTouch(s, i, e.position, time);
        // A touch that moves in its first frame stays Began, so readers don't miss its start; the
        // movement still shows in deltaPosition.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
      }
      break;
    case InputEvent::Kind::TouchUp: TouchUp(s, e, time, false); break;
    case InputEvent::Kind::TouchCancel: TouchUp(s, e, time, true); break;
    case InputEvent::Kind::MouseMove:
      s.mouseDelta += e.position - s.mouse;
      s.mouse = e.position;
      break;
    case InputEvent::Kind::MouseDown:
      // The held test keeps a repeated press from raising down again. A press and release within
      // one frame leave down and up both true and held false.
      if (ValidButton(e.button) && !s.held[e.button]) s.held[e.button] = s.down[e.button] = true;
      break;
    case InputEvent::Kind::MouseUp:
      if (ValidButton(e.button) && s.held[e.button]) {
        s.held[e.button] = false;
        s.up[e.button] = true;
      }
      break;
    case InputEvent::Kind::Scroll: s.scroll += e.value; break;
    case InputEvent::Kind::KeyDown:
      // insert reports whether the key was new, so auto-repeat events raise no further keysDown.
      // Likewise, a release counts only if erase removed a held key.
      if (s.keysHeld.insert(static_cast<int>(e.key)).second) s.keysDown.insert(static_cast<int>(e.key));
      break;
    case InputEvent::Kind::KeyUp:
      if (s.keysHeld.erase(static_cast<int>(e.key))) s.keysUp.insert(static_cast<int>(e.key));
      break;
    // Readings are stored whether or not the gyroscope is enabled; enabled and updateInterval are
    // left as they are.
    case InputEvent::Kind::Gyro:
      s.gyro.attitude = e.attitude;
      s.gyro.rotationRate = e.rotationRate;
      s.gyro.gravity = e.gravity;
      s.gyro.userAcceleration = e.acceleration;
      break;
  }
}

}  // namespace

void Input::SetSource(std::shared_ptr<InputSource> source) { S().source = std::move(source); }
InputSource* Input::source() { return S().source.get(); }

int Input::Attach(World& world) {
  return world.AddHook(FramePhase::FrameStart, [&world] { Latch(world.time().realtimeSinceStartup); });
}

void Input::Latch(double time) {
  State& s = S();
  // Fingers lifted last frame are gone; the others stand still until an event moves them.
  for (size_t i = s.touches.size(); i-- > 0;) {
    // Walking from the back means an erase shifts only entries already visited.
    if (s.touches[i].phase == TouchPhase::Ended || s.touches[i].phase == TouchPhase::Canceled) {
      s.touches.erase(s.touches.begin() + static_cast<long>(i));
      s.lastChange.erase(s.lastChange.begin() + static_cast<long>(i));
    }
  }
  for (Touch& t : s.touches) {
    // Applies to touches that began last frame too. deltaTime keeps the value from the last
    // change.
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  s.mouseDelta = glm::vec2(0.0f);
  s.scroll = 0;
  std::fill(std::begin(s.down), std::end(s.down), false);
  std::fill(std::begin(s.up), std::end(s.up), false);
  s.keysDown.clear();
  s.keysUp.clear();

  // Taken out before the loop below, because Apply may put new releases into carried, and those
  // belong to the next frame.
  std::vector<InputEvent> events = std::move(s.carried);
  s.carried.clear();
  if (s.source) {
    auto polled = s.source->Poll();
    events.insert(events.end(), polled.begin(), polled.end());
  }
  for (const InputEvent& e : events) Apply(s, e, time);
}

// The multi-tap limits are settings rather than input, so they survive; the gyroscope goes back to
// its defaults, disabled.
void Input::Reset() {
  State& s = S();
  double tapSeconds = s.tapSeconds;
  float tapPixels = s.tapPixels;
  s = State{};
  s.tapSeconds = tapSeconds;
  s.tapPixels = tapPixels;
}

void Input::SetMultiTapLimits(double seconds, float pixels) {
  S().tapSeconds = seconds;
  S().tapPixels = pixels;
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

// The reference points into the live vector, which Latch edits; copy the Touch to keep it beyond
// the frame.
const Touch& Input::GetTouch(int index) {
  const auto& touches = S().touches;
  if (index < 0 || index >= static_cast<int>(touches.size()))
    throw std::out_of_range("Input::GetTouch: no touch " + std::to_string(index));
  return touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return S().touches; }

glm::vec3 Input::mousePosition() { return glm::vec3(S().mouse, 0.0f); }
glm::vec2 Input::mouseScrollDelta() { return glm::vec2(0.0f, S().scroll); }
bool Input::GetMouseButton(int button) { return ValidButton(button) && S().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().down[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().up[button]; }

bool Input::GetKey(KeyCode key) { return S().keysHeld.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().keysDown.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().keysUp.count(static_cast<int>(key)) > 0; }

// Mouse buttons count as keys here, touches do not. The three indices match kMouseButtons.
bool Input::anyKey() {
  const State& s = S();
  return !s.keysHeld.empty() || s.held[0] || s.held[1] || s.held[2];
}

bool Input::anyKeyDown() {
  const State& s = S();
  return !s.keysDown.empty() || s.down[0] || s.down[1] || s.down[2];
}

float Input::GetAxis(std::string_view name) {
  const State& s = S();
  if (name == "Mouse ScrollWheel") return s.scroll;
  // The frame's summed movement in the units of the event positions, with no scaling or smoothing.
  if (name == "Mouse X") return s.mouseDelta.x;
  if (name == "Mouse Y") return s.mouseDelta.y;
  return 0;
}

const Gyroscope& Input::gyro() { return S().gyro; }
void Input::SetGyroEnabled(bool enabled) { S().gyro.enabled = enabled; }

}  // namespace engine
