/*
 * Records notification requests in a list instead of showing them. Scheduling, clearing and
 * reading share one mutex, and readers get a copy of the list.
 */
#include "engine/android/DesktopNotifications.h"

namespace engine {

namespace {
using T = BridgeType;
}

DesktopNotifications::DesktopNotifications() : BridgeClass(kClassName) {
  // id, delay in seconds, title, text, background colour, sound, vibrate, large icon, channel
  Define("SetNotification",
         {T::Int, T::Int, T::String, T::String, T::Int, T::Bool, T::Bool, T::String, T::String},
         [this](const BridgeArgs& a) {
           // The values follow the field order of Scheduled, not the argument order; the
           // background colour, a[4], is not kept.
           Scheduled s{a[0].AsInt(), a[1].AsInt(), a[2].AsString(), a[3].AsString(), a[7].AsString(),
                       a[8].AsString(), a[5].AsBool(), a[6].AsBool()};
           std::lock_guard lock(mutex_);
           // An id is held once: scheduling 1, 2, 1 leaves 2, 1. This must precede the move, since
           // the lambda reads s.
           std::erase_if(scheduled_, [&](const Scheduled& old) { return old.id == s.id; });
           scheduled_.push_back(std::move(s));
           return BridgeValue();
         });
  Define("ClearAll", {}, [this](const BridgeArgs&) {
    std::lock_guard lock(mutex_);
    scheduled_.clear();
    return BridgeValue();
  });
}

std::vector<DesktopNotifications::Scheduled> DesktopNotifications::scheduled() const {
  std::lock_guard lock(mutex_);
  return scheduled_;
}

}  // namespace engine
