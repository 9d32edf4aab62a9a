#pragma once
// Routines: C++20 coroutines that run across frames on a host component.
//
//   engine::Routine Blink(Sprite* s) {
//     for (;;) { s->Toggle(); co_await engine::Seconds{0.5}; }
//   }
//   behaviour->StartCoroutine(Blink(sprite));
//
// A routine runs at once up to its first wait; the world's scheduler resumes it when the wait is
// over. Waits: NextFrame, Seconds (scaled time), SecondsRealtime, Until, While, EndOfFrame, any
// object with `bool keepWaiting()`, a Coroutine started elsewhere, or a Routine (run nested on
// the same host). A routine stops when its host stops it, is destroyed or is deactivated.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class RoutineScheduler;
class RoutineHost;
struct RoutineState;

struct NextFrame {};
struct EndOfFrame {};
struct Seconds { double value; };
struct SecondsRealtime { double value; };
struct Until { std::function<bool()> predicate; };
struct While { std::function<bool()> predicate; };

template <class T>
concept WaitObject = requires(T& t) { { t.keepWaiting() } -> std::convertible_to<bool>; };

// A started routine: what StartCoroutine returns, what StopCoroutine takes, and a wait of its own.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool IsRunning() const;
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<RoutineState>& State() const { return state_; }
  bool operator==(const Coroutine& other) const { return state_ == other.state_; }

 private:
  std::shared_ptr<RoutineState> state_;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle) noexcept {}
    void await_resume() noexcept {}
  };

  struct Awaiter;  // generic suspension that files the routine with the scheduler

  // The one-frame wait, the most common one, kept small: nothing to carry across the suspension.
  struct FrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle handle);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    FrameAwaiter await_transform(NextFrame) noexcept { return {}; }
    Awaiter await_transform(EndOfFrame);
    Awaiter await_transform(Seconds);
    Awaiter await_transform(SecondsRealtime);
    Awaiter await_transform(Until);
    Awaiter await_transform(While);
    Awaiter await_transform(Coroutine);
    Awaiter await_transform(Routine nested);
    Awaiter await_transform(std::function<bool()> keepWaiting);
    template <WaitObject T>
    Awaiter await_transform(T&& object);
    template <WaitObject T>
    Awaiter await_transform(const std::shared_ptr<T>& object);
    template <WaitObject T>
    Awaiter await_transform(T* object);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  explicit operator bool() const { return static_cast<bool>(handle_); }
  // Gives up ownership of the coroutine frame to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

enum class WaitKind { None, Frame, Time, Realtime, Predicate, EndOfFrame, Nested };

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Handle handle;
  RoutineScheduler* scheduler = nullptr;
  RoutineHost* host = nullptr;
  size_t hostIndex = 0;  // position in the host's list, for removal in constant time
  WaitKind wait = WaitKind::None;
  unsigned long long waitFrame = 0;
  double readyTime = 0;
  std::function<bool()> keepWaiting;   // Predicate waits: wait while this returns true
  std::shared_ptr<RoutineState> child;  // Nested waits
  RoutineState* parent = nullptr;       // the routine waiting for this one to end
  bool running = false;
  bool finished = false;
  bool stopped = false;
  bool resumingInPlace = false;  // resumed by the frame-list pass, which keeps its slot if it waits again
  bool refiled = false;          // waits on the frame list again after such a resume
};

// Files a routine that waits one frame with its scheduler (the slow path of FrameAwaiter).
void FileFrameWait(RoutineState& state);

inline void Routine::FrameAwaiter::await_suspend(Handle handle) {
  RoutineState& state = *handle.promise().state;
  state.wait = WaitKind::Frame;
  if (state.resumingInPlace) {  // the frame-list pass has set waitFrame to the current frame
    state.refiled = true;
    return;
  }
  FileFrameWait(state);
}

struct Routine::Awaiter {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  std::function<bool()> keepWaiting = {};
  std::shared_ptr<RoutineState> child = {};

  bool await_ready() const noexcept;
  void await_suspend(Handle handle);
  void await_resume() const noexcept {}
};

template <WaitObject T>
Routine::Awaiter Routine::promise_type::await_transform(T&& object) {
  // The object (a temporary lives to the end of the co_await expression) outlasts the wait.
  return await_transform(std::function<bool()>([&object] { return static_cast<bool>(object.keepWaiting()); }));
}
template <WaitObject T>
Routine::Awaiter Routine::promise_type::await_transform(const std::shared_ptr<T>& object) {
  return await_transform(std::function<bool()>([object] { return static_cast<bool>(object->keepWaiting()); }));
}
template <WaitObject T>
Routine::Awaiter Routine::promise_type::await_transform(T* object) {
  return await_transform(std::function<bool()>([object] { return static_cast<bool>(object->keepWaiting()); }));
}

}  // namespace engine
