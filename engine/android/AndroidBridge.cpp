/*
 * Keeps two process-wide stores, each behind its own mutex: a registry of callable classes with
 * the current activity, and a queue of text messages for game objects. A call finds its class
 * under the registry lock and runs it after the lock is released. A message waits in the queue
 * until Pump swaps the whole queue out and hands each entry to the behaviours of the named object.
 * Neither lock is held while class methods or message receivers run, so these may use the bridge
 * again.
 */
#include "engine/android/AndroidBridge.h"

#include <deque>
#include <map>
#include <mutex>

#include "engine/android/DesktopAdBridge.h"
#include "engine/android/DesktopDeviceUtils.h"
#include "engine/android/DesktopGooglePlusBridge.h"
#include "engine/android/DesktopNotifications.h"
#include "engine/android/DesktopReader.h"
#include "engine/android/DesktopVkBridge.h"
#include "engine/core/World.h"
#include "engine/log/EngineLog.h"

namespace engine {

namespace {

struct Registry {
  // Guards every other field here. It is not recursive, so code holding it must not call a bridge
  // function that takes it again.
  std::mutex mutex;
  bool seeded = false;
  // The transparent comparison lets lookups use a string_view without building a string.
  std::map<std::string, std::shared_ptr<BridgeClass>, std::less<>> classes;
  BridgeValue activity = BridgeValue(std::make_shared<BridgeObject>("android.app.Activity"));
};

Registry& Classes() {
  // Created on first use, which the language makes safe when several threads arrive together.
  static Registry registry;
  return registry;
}

// The caller must hold the registry's mutex. Entries with the same names are replaced, others
// stay.
void Seed(Registry& r) {
  for (std::shared_ptr<BridgeClass> cls :
       {std::shared_ptr<BridgeClass>(std::make_shared<DesktopDeviceUtils>()),
        std::shared_ptr<BridgeClass>(std::make_shared<DesktopAdBridge>()),
        std::shared_ptr<BridgeClass>(std::make_shared<DesktopVkBridge>()),
        std::shared_ptr<BridgeClass>(std::make_shared<DesktopGooglePlusBridge>()),
        std::shared_ptr<BridgeClass>(std::make_shared<DesktopReader>()),
        std::shared_ptr<BridgeClass>(std::make_shared<DesktopNotifications>())})
    r.classes.insert_or_assign(cls->name(), cls);
  r.seeded = true;
}

// The registry, with the desktop classes put in on first use.
std::unique_lock<std::mutex> Locked(Registry& r) {
  // The lock is returned to the caller, who must keep it in a variable for as long as the registry
  // is used.
  std::unique_lock lock(r.mutex);
  if (!r.seeded) Seed(r);
  return lock;
}

struct Message {
  std::string object;
  std::string method;
  std::string text;
};

struct Mailbox {
  std::mutex mutex;
  std::deque<Message> queue;
};

Mailbox& Mail() {
  static Mailbox mailbox;
  return mailbox;
}

void Deliver(World& world, const Message& m) {
  GameObject* go = world.Find(m.object);
  if (!go) {
    EngineLog::Warning("SendMessage: no object named \"" + m.object + "\" for " + m.method + "; message dropped");
    return;
  }
  // Collected as Refs before any delivery, because a receiver may destroy a behaviour that is
  // still waiting its turn; the check in the loop then skips it.
  std::vector<Ref<Behaviour>> receivers;
  for (Behaviour* b : go->GetComponents<Behaviour>()) receivers.emplace_back(b);
  bool taken = false;
  for (auto& ref : receivers) {
    Behaviour* b = ref.Get();
    if (!b || b->IsDestroyed()) continue;
    try {
      // The call stands left of the ||, so later behaviours are still offered a message that an
      // earlier one took.
      taken = b->OnReceiveMessage(m.method, m.text) || taken;
    } catch (const std::exception& e) {
      // A receiver that threw did exist, so the message counts as taken and the warning about a
      // missing receiver is not logged. The remaining receivers still get it.
      taken = true;
      EngineLog::Exception("SendMessage " + m.object + "." + m.method + ": " + e.what());
    }
  }
  if (!taken)
    EngineLog::Warning("SendMessage: " + m.object + " has no receiver for " + m.method + "; message dropped");
}

}  // namespace

// ---- Classes ----------------------------------------------------------------------------------

void AndroidBridge::RegisterClass(std::shared_ptr<BridgeClass> cls) {
  if (!cls) return;
  // The name is read first, since cls is moved from in the next call.
  std::string name = cls->name();
  RegisterClass(std::move(name), std::move(cls));
}

void AndroidBridge::RegisterClass(std::string name, std::shared_ptr<BridgeClass> cls) {
  Registry& r = Classes();
  auto lock = Locked(r);
  // A null class removes the entry under that name instead of storing null, so a found class is
  // never null.
  if (cls)
    r.classes.insert_or_assign(std::move(name), std::move(cls));
  else
    r.classes.erase(name);
}

bool AndroidBridge::UnregisterClass(std::string_view name) {
  Registry& r = Classes();
  auto lock = Locked(r);
  auto it = r.classes.find(name);
  if (it == r.classes.end()) return false;
  r.classes.erase(it);
  return true;
}

std::shared_ptr<BridgeClass> AndroidBridge::FindClass(std::string_view name) {
  Registry& r = Classes();
  auto lock = Locked(r);
  auto it = r.classes.find(name);
  // The returned pointer shares ownership, so the class outlives an unregistration that happens
  // during a call.
  return it == r.classes.end() ? nullptr : it->second;
}

void AndroidBridge::ResetClasses() {
  Registry& r = Classes();
  // Takes the mutex directly: Locked might seed the classes just before they are cleared.
  std::lock_guard lock(r.mutex);
  r.classes.clear();
  Seed(r);
  r.activity = BridgeValue(std::make_shared<BridgeObject>("android.app.Activity"));
}

void AndroidBridge::RegisterDesktopClasses() {
  Registry& r = Classes();
  std::lock_guard lock(r.mutex);
  // Puts the desktop classes back over any replacements of the same name, but keeps other
  // registrations and the activity.
  Seed(r);
}

// ---- Calls ------------------------------------------------------------------------------------

BridgeValue AndroidBridge::Call(std::string_view className, std::string_view method, const BridgeArgs& args) {
  // The class is looked up under the lock and called outside it, so a call may call again.
  std::shared_ptr<BridgeClass> cls = FindClass(className);
  if (!cls) throw BridgeError("no such class: " + std::string(className));
  return cls->CallStatic(method, args);
}

void AndroidBridge::Execute(std::string_view className, std::string_view method, const BridgeArgs& args) {
  // Written before the call, so a call that throws still leaves its name in the log.
  EngineLog::Info("ExecutionAndroidApi:" + std::string(className) + ",apiName:" + std::string(method));
  Call(className, method, args);
}

bool AndroidBridge::ExecuteBool(std::string_view className, std::string_view method, const BridgeArgs& args) {
  return ExecuteResult<bool>(className, method, args);
}

void AndroidBridge::WrongResult(const BridgeValue& value, std::string_view wanted, std::string_view className,
                                std::string_view method) {
  throw BridgeError(std::string(className) + "." + std::string(method) + " answered " + value.ToString() +
                    ", not a " + std::string(wanted));
}

BridgeValue AndroidBridge::CurrentActivity() {
  Registry& r = Classes();
  std::lock_guard lock(r.mutex);
  // Returns a copy made under the lock. The registry is not seeded here because the activity has
  // its own initial value.
  return r.activity;
}

void AndroidBridge::SetCurrentActivity(BridgeValue activity) {
  Registry& r = Classes();
  std::lock_guard lock(r.mutex);
  r.activity = std::move(activity);
}

// ---- Answers ----------------------------------------------------------------------------------

void AndroidBridge::SendMessage(std::string objectName, std::string methodName, std::string text) {
  Mailbox& m = Mail();
  std::lock_guard lock(m.mutex);
  m.queue.push_back({std::move(objectName), std::move(methodName), std::move(text)});
}

size_t AndroidBridge::PendingMessages() {
  Mailbox& m = Mail();
  std::lock_guard lock(m.mutex);
  return m.queue.size();
}

size_t AndroidBridge::Pump(World& world) {
  std::deque<Message> batch;
  {
    Mailbox& m = Mail();
    std::lock_guard lock(m.mutex);
    // Swapping keeps the lock short and fixes the batch: a receiver can call SendMessage without
    // deadlock, and its message lands in the emptied queue.
    batch.swap(m.queue);
  }
  for (const Message& message : batch) Deliver(world, message);
  // Counts what left the queue, including messages that were dropped for want of an object or
  // receiver.
  return batch.size();
}

int AndroidBridge::AttachTo(World& world) {
  World* target = &world;
  // The hook keeps a bare pointer, so it must not run once the world is gone. There is one queue
  // for the process: with two worlds attached, whichever pumps first takes everything waiting.
  return world.AddHook(FramePhase::AfterUpdates, [target] { Pump(*target); });
}

void AndroidBridge::ClearMessages() {
  Mailbox& m = Mail();
  std::lock_guard lock(m.mutex);
  // A batch that Pump has already swapped out is not affected and is still delivered.
  m.queue.clear();
}

}  // namespace engine
