/*
 * Stores completion callbacks and runs them when the operation finishes; a second Finish is
 * ignored.
 */
#include "engine/assets/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
  if (!callback) return;
  if (done_)
    callback(*this);
  else
    callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Finish(bool success, std::string error) {
  if (done_) return;
  done_ = true;
  failed_ = !success;
  error_ = std::move(error);
  if (success) progress_ = 1;
  // Moved to a local first, so a callback that calls OnCompleted does not change the list being
  // walked; done_ is already set, so that call runs at once.
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& c : callbacks) c(*this);
}

}  // namespace engine
