#pragma once
// One of the download behaviour's transfer places: the parallel limit bounds the fetches in
// flight, not the bundles being unpacked, patched or checked. A task waits for a place right
// before it fetches and gives it back as soon as the fetch has ended:
//
//   TransferPlace place = behaviour.TransferPlaceFor();
//   co_await place;      // holds a place from here
//   ... fetch ...
//   place.Release();     // (also on destruction)
//
// A place frees up when a fetch ends on the web thread, so a waiting routine is also asked
// between frames (engine::OffThreadWait).
#include <memory>

class TransferPlace {
 public:
  struct Pool {
    int limit = 0;
    int inUse = 0;
  };

  TransferPlace() = default;
  explicit TransferPlace(std::shared_ptr<Pool> pool) : pool_(std::move(pool)) {}
  TransferPlace(TransferPlace&& other) noexcept;
  TransferPlace& operator=(TransferPlace&& other) noexcept;
  TransferPlace(const TransferPlace&) = delete;
  TransferPlace& operator=(const TransferPlace&) = delete;
  ~TransferPlace() { Release(); }

  // True until a place is held (takes one when free). Without a pool it never waits.
  bool keepWaiting();
  static constexpr bool kEndsOffThread = true;
  void Release();
  bool held() const { return held_; }

 private:
  std::shared_ptr<Pool> pool_;
  bool held_ = false;
};
