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
//
// Everything a waiting routine needs lives in its coroutine frame: the promise says what it waits
// for, and the awaiter of a longer wait (its end time, its predicate, the routine it waits on)
// stays in the frame until the wait is over. The scheduler's lists hold bare coroutine handles.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class RoutineScheduler;
class RoutineHost;
struct RoutineControl;

struct NextFrame {};
struct EndOfFrame {};
struct Seconds { double value; };
struct SecondsRealtime { double value; };
struct Until { std::function<bool()> predicate; };
struct While { std::function<bool()> predicate; };

template <class T>
concept WaitObject = requires(T& t) { { t.keepWaiting() } -> std::convertible_to<bool>; };

// A wait object whose wait ends when work on another thread ends (a transfer, a decode) and
// that says so with `static constexpr bool kEndsOffThread = true`. Besides the frame's pass, it is
// polled whenever such work ends between frames (World::RunWakeups), so the routine goes on at
// once rather than at the next frame. Its keepWaiting() may then run more than once a frame.
template <class T>
concept OffThreadWait = WaitObject<T> && requires { requires std::remove_cvref_t<T>::kEndsOffThread; };

// What a suspended routine waits for. Frame, Time, Realtime and Predicate waits are polled by the
// frame-list pass; EndOfFrame waits run after rendering; a Nested wait is woken by its child.
enum class WaitKind : uint8_t { None, Frame, Time, Realtime, Predicate, EndOfFrame, Nested };

// A started routine: what StartCoroutine returns, what StopCoroutine takes, and a wait of its own.
// It stays valid (and says the routine is no longer running) after the routine has ended.
// Routines and their handles belong to the main thread.
class Coroutine {
 public:
  Coroutine() = default;
  Coroutine(const Coroutine& other) noexcept;
  Coroutine(Coroutine&& other) noexcept : control_(std::exchange(other.control_, nullptr)) {}
  Coroutine& operator=(const Coroutine& other) noexcept;
  Coroutine& operator=(Coroutine&& other) noexcept;
  ~Coroutine();

  bool IsRunning() const;
  explicit operator bool() const { return control_ != nullptr; }
  bool operator==(const Coroutine& other) const { return control_ == other.control_; }
  RoutineControl* Control() const { return control_; }

 private:
  friend class RoutineScheduler;
  explicit Coroutine(RoutineControl* control) noexcept;  // takes a reference of its own
  RoutineControl* control_ = nullptr;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    void await_suspend(Handle handle) noexcept;
    void await_resume() noexcept {}
  };

  struct Awaiter;  // the longer waits, which carry data across the suspension

  // The one-frame wait, the most common one, does nothing at all: whoever resumes a routine
  // marks it as about to wait one frame, and every other suspension says what it waits for.
  struct FrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) const noexcept {}
    void await_resume() const noexcept {}
  };

  // What the scheduler reads on every pass.
  struct Status {
    static constexpr uint8_t kRunning = 1;        // between resume and suspension
    static constexpr uint8_t kStopRequested = 2;  // stopped while running; ends once it suspends
    WaitKind wait = WaitKind::None;
    uint8_t flags = 0;
  };

  struct promise_type {
    static constexpr uint32_t kUnlisted = ~0u;
    RoutineControl* control = nullptr;  // set when the routine is started
    Awaiter* awaiter = nullptr;         // the current wait when it is not a Frame wait
    uint32_t slot = kUnlisted;          // position in the scheduler list it is filed in
    Status status;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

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

inline void Routine::FinalAwaiter::await_suspend(Handle handle) noexcept {
  handle.promise().status.wait = WaitKind::None;
}

struct Routine::Awaiter {
  WaitKind kind = WaitKind::None;
  bool until = false;  // Predicate: wait until the predicate holds rather than while it does
  double seconds = 0;  // Time and Realtime: the length, then (once filed) the time the wait ends
  std::function<bool()> predicate = {};
  Coroutine child = {};  // Nested
  bool offThread = false;  // Predicate: also polled when work ends between frames

  bool KeepWaiting() const { return predicate() != until; }
  bool await_ready() const;
  void await_suspend(Handle handle) noexcept {
    promise_type& promise = handle.promise();
    promise.status.wait = kind;
    promise.awaiter = this;
  }
  void await_resume() const noexcept {}
};

template <WaitObject T>
Routine::Awaiter Routine::promise_type::await_transform(T&& object) {
  // The object (a temporary lives to the end of the co_await expression) outlasts the wait.
  Awaiter awaiter =
      await_transform(std::function<bool()>([&object] { return static_cast<bool>(object.keepWaiting()); }));
  awaiter.offThread = OffThreadWait<T>;
  return awaiter;
}
template <WaitObject T>
Routine::Awaiter Routine::promise_type::await_transform(const std::shared_ptr<T>& object) {
  Awaiter awaiter =
      await_transform(std::function<bool()>([object] { return static_cast<bool>(object->keepWaiting()); }));
  awaiter.offThread = OffThreadWait<T>;
  return awaiter;
}
template <WaitObject T>
Routine::Awaiter Routine::promise_type::await_transform(T* object) {
  Awaiter awaiter =
      await_transform(std::function<bool()>([object] { return static_cast<bool>(object->keepWaiting()); }));
  awaiter.offThread = OffThreadWait<T>;
  return awaiter;
}

}  // namespace engine
