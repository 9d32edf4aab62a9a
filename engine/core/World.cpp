/*
 * Owns the game objects and drives them frame by frame. Step advances the clock, then runs start
 * hooks, pending Starts, updates, coroutine waits, late updates, later hooks and queued destroys.
 * Callbacks may add or remove objects, behaviours and hooks while these lists are being walked, so
 * removals leave empty entries that Compact closes at the end of the step. Destroyed objects move
 * to a graveyard that Step empties last, which keeps raw pointers held during the frame readable.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>

#include "engine/log/EngineLog.h"

namespace engine {
namespace {
World* current = nullptr;

// A failing behaviour is reported and the frame goes on.
template <class F>
void guarded(const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    EngineLog::Exception(std::string(what) + ": " + e.what());
  } catch (...) {
    EngineLog::Exception(std::string(what) + ": unknown error");
  }
}
}  // namespace

World::World() { current = this; }

World::~World() {
  // Set before the destroy callbacks run. The graveyard is then emptied ahead of objects_, and
  // current is cleared only if another world has not taken its place.
  tearingDown_ = true;
  for (GameObject* root : RootObjects()) DestroyObjectNow(root);
  graveyard_.clear();
  objects_.clear();
  if (current == this) current = nullptr;
}

World* World::Current() { return current; }
void World::MakeCurrent() { current = this; }

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = go.get();
  raw->scene_ = currentScene_;
  // The object's own index in objects_, which lets Remove find it without a search.
  raw->worldIndex_ = objects_.size();
  objects_.push_back(std::move(go));
  if (parent) raw->transform()->SetParent(parent, false);
  return raw;
}

// Queues a handle, not a pointer, because the object may be gone before its turn. The delay counts
// scaled time: asked at 10 with a delay of 2, it goes in the first step whose time reaches 12, and
// a time scale of 0 holds it back. Without a delay it goes at the end of the step.
void World::Destroy(Object* object, double delaySeconds) {
  if (!object || object->IsDestroyed()) return;
  if (delaySeconds > 0)
    delayedDestroy_.push_back({object->GetHandle(), time_.time + delaySeconds});
  else
    pendingDestroy_.push_back(object->GetHandle());
}

void World::DestroyImmediate(Object* object) {
  if (!object || object->IsDestroyed()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->gameObject()) {
      // An object cannot do without its transform, so destroying that destroys the whole object.
      if (c == c->gameObject()->transform())
        DestroyObjectNow(c->gameObject());
      else
        c->gameObject()->DestroyComponent(c);
    }
  }
}

// Takes a subtree down parent first: disable, OnDestroy for components that were awoken, then the
// children, and only then the destroyed marks. destroying_ is set before any callback, so a
// callback that destroys the same object again returns at once.
void World::DestroyObjectNow(GameObject* go) {
  if (go->destroying_ || go->IsDestroyed()) return;
  go->destroying_ = true;
  // Disable, then end, every component of the subtree; then free them after the frame.
  if (go->activeInHierarchy_) {
    go->activeInHierarchy_ = false;
    guarded("OnDisable", [&] { go->DeactivateComponents(); });
  } else {
    guarded("OnDisable", [&] { go->DeactivateComponents(); });
  }
  for (auto& c : go->components_) {
    if (c->IsDestroyed()) continue;
    if (c->awoken_ && !c->destroying_) {
      c->destroying_ = true;
      guarded("OnDestroy", [&] { c->OnDestroy(); });
    }
  }
  // A copy, since callbacks below may change the child list.
  auto children = go->transform_->children();
  for (Transform* child : children) DestroyObjectNow(child->gameObject());
  for (auto& c : go->components_) c->MarkDestroyed();
  go->MarkDestroyed();
  // Only the top of the subtree is unlinked; a parent that is itself being destroyed keeps its
  // list.
  if (Transform* parent = go->transform_->parent(); parent && !parent->gameObject()->destroying_)
    parent->RemoveChild(go->transform_);
  Remove(go);
}

// Fills the gap with the last object: removing index 1 of 4 moves the object at 3 to 1. This takes
// constant time but means objects_ does not stay in creation order, so which of several same-named
// objects Find returns can change.
void World::Remove(GameObject* go) {
  size_t i = go->worldIndex_;
  if (i >= objects_.size() || objects_[i].get() != go) return;
  auto owned = std::move(objects_[i]);
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->worldIndex_ = i;
  }
  objects_.pop_back();
  graveyard_.push_back(std::move(owned));
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Marks the root because BeginScene checks the scene of roots alone; the whole tree then
  // survives.
  object->transform()->root()->gameObject()->scene_ = kPersistentScene;
}

int World::BeginScene(std::string name) {
  for (GameObject* root : RootObjects())
    if (root->scene_ != kPersistentScene) DestroyObjectNow(root);
  currentScene_ = nextScene_++;
  currentSceneName_ = std::move(name);
  return currentScene_;
}

// Returns a separate list, so callers can destroy objects while walking it.
std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> roots;
  for (auto& go : objects_)
    if (!go->transform()->parent()) roots.push_back(go.get());
  return roots;
}

// A plain name matches any active object. A name with a slash is a path from a root: "/A" finds
// only a root called A, while "A" may find a child. If one root lacks the rest of the path, the
// next root of that name is tried.
GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  size_t slash = nameOrPath.find('/', 1);
  if (nameOrPath.front() == '/' || slash != std::string_view::npos) {
    std::string_view path = nameOrPath.front() == '/' ? nameOrPath.substr(1) : nameOrPath;
    slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& go : objects_) {
      if (go->transform()->parent() || go->name() != rootName) continue;
      if (slash == std::string_view::npos) {
        if (go->activeInHierarchy()) return go.get();
        continue;
      }
      Transform* t = go->transform()->Find(path.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
  }
  for (auto& go : objects_)
    if (go->activeInHierarchy() && go->name() == nameOrPath) return go.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& go : objects_)
    if (go->activeInHierarchy() && go->CompareTag(tag)) return go.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (go->activeInHierarchy() && go->CompareTag(tag)) out.push_back(go.get());
  return out;
}

// Appends to the lists its hooks ask for and records the positions for Delist. A behaviour
// enlisted during the Update pass gets its first Update next step, but its LateUpdate can still
// run in this one.
void World::Enlist(Behaviour* b) {
  if (b->enlisted_) return;
  b->enlisted_ = true;
  if (b->hooks_ & Behaviour::kUpdate) {
    b->updateIndex_ = static_cast<uint32_t>(updaters_.size());
    updaters_.push_back(b);
  }
  if (b->hooks_ & Behaviour::kLateUpdate) {
    b->lateIndex_ = static_cast<uint32_t>(lateUpdaters_.size());
    lateUpdaters_.push_back(b);
  }
}

void World::Delist(Behaviour* b) {
  if (!b->enlisted_) return;
  b->enlisted_ = false;
  // Emptied, not erased, because Step may be walking this list by index. The check that the entry
  // is still this behaviour protects another one's place.
  if ((b->hooks_ & Behaviour::kUpdate) && b->updateIndex_ < updaters_.size() && updaters_[b->updateIndex_] == b)
    updaters_[b->updateIndex_] = nullptr;
  if ((b->hooks_ & Behaviour::kLateUpdate) && b->lateIndex_ < lateUpdaters_.size() &&
      lateUpdaters_[b->lateIndex_] == b)
    lateUpdaters_[b->lateIndex_] = nullptr;
  listsDirty_ = true;
}

void World::QueueStart(Behaviour* b) {
  // Keeps a behaviour from being queued twice or started again.
  if (b->startPending_ || b->started_) return;
  b->startPending_ = true;
  startQueue_.emplace_back(b);
}

void World::RunStarts() {
  // Behaviours added by a Start start in the same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Behaviour* b = startQueue_[i].Get();
    if (!b) continue;
    b->startPending_ = false;
    if (b->started_ || !b->isActiveAndEnabled()) continue;  // queued again when enabled
    // Set before the call, so a Start that throws is not run again.
    b->started_ = true;
    guarded("Start", [&] { b->Start(); });
  }
  startQueue_.clear();
}

// Closes the gaps in order and rewrites each stored index: A, empty, B becomes A, B, and B's index
// goes from 2 to 1. It must not run while a list is being walked, so Step calls it after its
// passes.
void World::Compact() {
  auto compact = [](std::vector<Behaviour*>& list, uint32_t Behaviour::*index) {
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (Behaviour* b = list[i]) {
        b->*index = static_cast<uint32_t>(out);
        list[out++] = b;
      }
    list.resize(out);
  };
  compact(updaters_, &Behaviour::updateIndex_);
  compact(lateUpdaters_, &Behaviour::lateIndex_);
  std::erase_if(hooks_, [](const Hook& h) { return !h.call; });
  listsDirty_ = false;
}

int World::AddHook(FramePhase phase, std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.push_back({id, phase, std::move(hook)});
  return id;
}

void World::RemoveHook(int id) {
  for (auto& h : hooks_)
    if (h.id == id) h.call = nullptr;
  listsDirty_ = true;
}

void World::RunHooks(FramePhase phase) {
  // The count is fixed up front, so a hook added here waits for a later RunHooks call. That may be
  // in the same step if its phase is still to come.
  for (size_t i = 0, n = hooks_.size(); i < n; ++i) {
    if (hooks_[i].phase != phase || !hooks_[i].call) continue;
    auto call = hooks_[i].call;  // the hook may remove itself
    guarded("frame hook", call);
  }
}

void World::RunDestroys() {
  if (!delayedDestroy_.empty()) {
    for (auto& d : delayedDestroy_)
      if (d.at <= time_.time) {
        pendingDestroy_.push_back(d.handle);
        // The default handle marks the entry for the erase below.
        d.handle = {};
      }
    std::erase_if(delayedDestroy_, [](const Delayed& d) { return d.handle.index == 0; });
  }
  // OnDestroy may destroy more objects; those go in the same pass.
  for (size_t i = 0; i < pendingDestroy_.size(); ++i)
    if (Object* o = Object::Resolve(pendingDestroy_[i])) DestroyImmediate(o);
  pendingDestroy_.clear();
}

void World::Step(double deltaTime) { Step(deltaTime, deltaTime); }

// The time scale is applied once, at the start: a delta of 0.02 at scale 0.5 adds 0.01 to time and
// the full unscaled delta to unscaledTime. A scale set during the step counts from the next one.
void World::Step(double deltaTime, double unscaledDeltaTime) {
  MakeCurrent();
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDeltaTime;
  time_.unscaledTime += unscaledDeltaTime;
  time_.realtimeSinceStartup += unscaledDeltaTime;
  time_.deltaTime = deltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  routines_.SetClock(time_.frameCount, time_.time, time_.realtimeSinceStartup);

  RunHooks(FramePhase::FrameStart);
  RunStarts();
  for (size_t i = 0, n = updaters_.size(); i < n; ++i)
    if (Behaviour* b = updaters_[i]) guarded("Update", [b] { b->Update(); });
  routines_.RunFrameWaits();
  for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i)
    if (Behaviour* b = lateUpdaters_[i]) guarded("LateUpdate", [b] { b->LateUpdate(); });
  RunHooks(FramePhase::AfterUpdates);
  RunHooks(FramePhase::Render);
  routines_.RunEndOfFrame();
  RunDestroys();
  // Runs after the destroys, which may have delisted behaviours.
  if (listsDirty_) Compact();
  graveyard_.clear();
}

size_t World::RunWakeups() {
  MakeCurrent();
  return routines_.RunWakeups();
}

void World::SendApplicationPause(bool paused) {
  // Targets are gathered first because a callback may create or destroy objects; the Ref is
  // checked again before each call.
  std::vector<Ref<Behaviour>> targets;
  for (auto& go : objects_)
    if (go->activeInHierarchy())
      for (auto* b : go->GetComponents<Behaviour>()) targets.emplace_back(b);
  for (auto& ref : targets)
    if (Behaviour* b = ref.Get()) guarded("OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

void World::SendApplicationFocus(bool focused) {
  std::vector<Ref<Behaviour>> targets;
  for (auto& go : objects_)
    if (go->activeInHierarchy())
      for (auto* b : go->GetComponents<Behaviour>()) targets.emplace_back(b);
  for (auto& ref : targets)
    if (Behaviour* b = ref.Get()) guarded("OnApplicationFocus", [&] { b->OnApplicationFocus(focused); });
}

// Records the request without interrupting the running step.
void World::Quit(int exitCode) {
  quitRequested_ = true;
  exitCode_ = exitCode;
}

}  // namespace engine
