#pragma once
// The scenes and their objects, and the frame loop.
//
// World::Step(dt) runs one frame, phase by phase:
//   0. frame-start hooks (the frame's input is latched here)
//   1. Start of behaviours that have not started yet
//   2. Update
//   3. routines waiting on a frame, on time or on a wait object
//   4. LateUpdate
//   5. "after all per-frame updates" hooks (mesh uploads)
//   6. render hooks (cameras)
//   7. end-of-frame routines
//   8. deferred destroys
// Per-frame lists hold only enabled behaviours on active objects; entries removed during a
// phase are nulled and compacted after the frame, so callbacks may add and remove freely.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

enum class FramePhase { AfterUpdates, Render, FrameStart };

class World {
 public:
  static constexpr int kPersistentScene = 0;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that static helpers (Time, GameObject::Find, ...) use: the one made last.
  static World* Current();
  void MakeCurrent();

  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);

  // Destroyed at the end of the frame (after `delaySeconds` when given).
  void Destroy(Object* object, double delaySeconds = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* object);

  GameObject* Find(std::string_view nameOrPath) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    for (auto& go : objects_)
      if (go->activeInHierarchy())
        if (auto* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& go : objects_)
      if (go->activeInHierarchy())
        for (auto* t : go->GetComponents<T>()) out.push_back(t);
    return out;
  }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> RootObjects() const;

  // Scenes: new objects go to the current scene; a scene change destroys the previous scene's
  // objects but keeps those in the persistent scene.
  int currentScene() const { return currentScene_; }
  const std::string& currentSceneName() const { return currentSceneName_; }
  int BeginScene(std::string name);  // destroys the previous scene's objects; returns the new id
  void Step(double deltaTime);
  void Step(double deltaTime, double unscaledDeltaTime);
  // Between frames, on the main thread: routines whose off-thread work has ended go on now
  // (RoutineScheduler::RunWakeups), with the clock of the last frame. Returns how many went on.
  size_t RunWakeups();
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }

  // Phase hooks, called in the order added; returns an id for RemoveHook.
  int AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(int id);

  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  // The application's wish to stop, with the exit code; the program's loop ends on it.
  void Quit(int exitCode = 0);
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }

 private:
  friend class GameObject;
  friend class Behaviour;
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> call;
  };
  struct Delayed {
    Handle handle;
    double at;
  };

  void Enlist(Behaviour* b);
  void Delist(Behaviour* b);
  void QueueStart(Behaviour* b);
  void RunStarts();
  void RunHooks(FramePhase phase);
  void RunDestroys();
  void Compact();
  void DestroyObjectNow(GameObject* go);
  void Remove(GameObject* go);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> updaters_;
  std::vector<Behaviour*> lateUpdaters_;
  std::vector<Ref<Behaviour>> startQueue_;
  std::vector<Handle> pendingDestroy_;
  std::vector<Delayed> delayedDestroy_;
  std::vector<Hook> hooks_;
  std::vector<std::unique_ptr<Object>> graveyard_;  // freed after the frame, so callers never run on freed memory
  bool listsDirty_ = false;
  int nextHookId_ = 1;
  int currentScene_ = 1;
  int nextScene_ = 2;
  std::string currentSceneName_;
  TimeState time_;
  RoutineScheduler routines_;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool tearingDown_ = false;
};

}  // namespace engine
