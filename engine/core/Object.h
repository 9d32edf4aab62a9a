#pragma once
// The root of every engine object: an instance id, a name, and a handle slot that lets
// engine::Ref<T> and script handles tell when the object has been destroyed.
#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

// A handle is an index into the slot table plus a generation; 0/0 means none.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

class Object {
 public:
  Object();
  explicit Object(std::string name);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int GetInstanceID() const { return instanceId_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // True once the object is destroyed (or marked for a deferred destroy's end of frame).
  bool IsDestroyed() const { return destroyed_; }
  Handle GetHandle() const { return handle_; }

  // The object a handle names, or null when it is gone. Safe from any thread.
  static Object* Resolve(Handle handle);
  // Grows whenever some handle stops naming its object: a pointer resolved from a handle is
  // still the handle's object while this has not moved.
  static uint64_t handlesReleased() { return released_.load(std::memory_order_acquire); }

 protected:
  friend class GameObject;
  friend class World;
  // Invalidates every handle to this object; the object itself lives on until deleted.
  void MarkDestroyed();

 private:
  int instanceId_;
  std::string name_;
  Handle handle_;
  bool destroyed_ = false;
  static inline std::atomic<uint64_t> released_{0};
};

// A weak handle to an engine object: turns false once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : handle_(object ? object->GetHandle() : Handle{}) {}

  T* Get() const { return static_cast<T*>(Object::Resolve(handle_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return handle_ == other.handle_; }
  Handle GetHandle() const { return handle_; }

 private:
  Handle handle_;
};

}  // namespace engine
