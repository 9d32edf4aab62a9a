#pragma once
// Decoding of LZMA-alone files (the classic ".lzma" format: 5 property bytes, a 64-bit
// little-endian uncompressed size, then the LZMA stream). The size may also be "unknown"
// (all bits set), in which case the stream must end with an end marker.
//
// Every decode in the process runs under LockObj: one at a time unless more are allowed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class ByteMeter;

class lzma {
 public:
  static constexpr int kSuccess = 1;
  static constexpr int kFailure = -5;
  static constexpr int kHeaderSize = 13;
  static constexpr uint64_t kUnknownSize = ~uint64_t{0};

  // Bounds on what a packed file from outside may make the decoder take.
  struct Limits {
    uint64_t memoryLimit = 256ull << 20;    // decoder memory, mostly the dictionary
    uint64_t maxOutputSize = 2048ull << 20;  // bytes written to the target
  };
  static void SetLimits(const Limits& limits);
  static Limits GetLimits();

  // Lets a bounded number of holders in at once; a lock for std::lock_guard.
  class DecodeLock {
   public:
    void lock();
    void unlock();
    // How many may hold it at once (at least 1); lowering it lets running holders finish.
    void SetLimit(int limit);
    int Limit() const;

    // How busy the decoding has been since the process started: the seconds in which at least
    // one holder decoded, of the seconds from the first hold to the last release.
    struct Busy {
      int holds = 0;
      double busySeconds = 0;
      double spanSeconds = 0;
    };
    Busy busy() const;

   private:
    using Clock = std::chrono::steady_clock;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int limit_ = 1;
    int held_ = 0;
    int holds_ = 0;
    Clock::time_point first_, busySince_, lastRelease_;
    Clock::duration busyTime_{};
  };
  static constexpr int kMaxDecodesAtOnce = 16;  // the pool's worker threads

  // Bounds all decoding in the process: one decode at a time by default (setting
  // "download.decodes_at_once").
  static DecodeLock LockObj;

  // Decodes `source` into `target`: kSuccess (1), or kFailure (-5) for a missing or unreadable
  // source, a short header, bad properties, corrupt or truncated data, a size other than the
  // announced one, or a size over the limits. The target is replaced only on success; on
  // failure a target that existed before is left as it was. Does not take LockObj.
  static int LzmaUtilDecode(const std::string& source, const std::string& target);
  // Same, with the reason of a failure.
  static int LzmaUtilDecode(const std::string& source, const std::string& target, std::string& error);
  // Same, under `limits` instead of the process-wide ones (a file whose size the caller bounds).
  static int LzmaUtilDecode(const std::string& source, const std::string& target, const Limits& limits,
                            std::string& error);
  // Same, counting the bytes written into `meter` as they are written (taken back on failure).
  static int LzmaUtilDecode(const std::string& source, const std::string& target, const Limits& limits,
                            std::string& error, ByteMeter* meter);
};
