#pragma once
// Callbacks keyed by a frame number of a looping sequence (an animation frame, a step counter).
// TryCall(frame) fires, once per loop, every group whose frame has been reached or passed;
// NewLoop re-arms every group. Groups are never removed once made.
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class FrameCallbacks {
 public:
  // A callback with no arguments. Copies share one identity, which is what registration and
  // removal compare; each construction from a function makes a new identity.
  class CallBack {
   public:
    CallBack() = default;
    template <class F>
      requires(!std::is_same_v<std::remove_cvref_t<F>, CallBack> && std::is_invocable_v<F&>)
    CallBack(F&& function) : function_(std::make_shared<const std::function<void()>>(std::forward<F>(function))) {}

    void operator()() const {
      if (function_ && *function_) (*function_)();
    }
    explicit operator bool() const { return function_ != nullptr; }
    bool operator==(const CallBack& other) const { return function_ == other.function_; }

   private:
    std::shared_ptr<const std::function<void()>> function_;
  };

  // One group: the callbacks of one frame number, in order of registration.
  class FrameCallbackDesc {
   public:
    bool Called = false;  // fired since the last NewLoop

    // Registers the callback at most once; a repeated registration moves it to the end.
    void AddCallBack(const CallBack& callback);
    void RemoveCallBack(const CallBack& callback);
    // Fires the group if it has callbacks, whether or not it has fired already.
    void Call();

    bool HasCallBacks() const { return !_callBack->empty(); }
    size_t CallBackCount() const { return _callBack->size(); }

   private:
    using List = std::vector<CallBack>;
    // Replaced, never edited, so a list being invoked is not changed under the invocation.
    std::shared_ptr<const List> _callBack = std::make_shared<const List>();
  };

  void AddCallback(int frame, const CallBack& callback);
  void RemoveCallback(const CallBack& callback);
  void NewLoop();
  void TryCall(int frame);

  // The group of a frame number, or null when none was registered.
  FrameCallbackDesc* GetDesc(int frame) const;
  // The distinct frame numbers, in the order each was first registered.
  const std::vector<int>& Frames() const { return frames; }

 private:
  std::map<int, std::shared_ptr<FrameCallbackDesc>> descsByFrame;
  std::vector<int> frames;
  std::vector<std::shared_ptr<FrameCallbackDesc>> descs;
};
