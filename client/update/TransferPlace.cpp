#include "client/update/TransferPlace.h"

#include <utility>

TransferPlace::TransferPlace(TransferPlace&& other) noexcept
    : pool_(std::move(other.pool_)), held_(std::exchange(other.held_, false)) {}

TransferPlace& TransferPlace::operator=(TransferPlace&& other) noexcept {
  if (this != &other) {
    Release();
    pool_ = std::move(other.pool_);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

bool TransferPlace::keepWaiting() {
  if (held_ || !pool_) return false;
  if (pool_->inUse >= pool_->limit) return true;
  pool_->inUse += 1;
  held_ = true;
  return false;
}

void TransferPlace::Release() {
  if (!held_) return;
  held_ = false;
  if (pool_) pool_->inUse -= 1;
}
