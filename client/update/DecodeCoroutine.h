#pragma once
// Unpacks an LZMA-alone file on a pool thread; a routine waits for it frame by frame:
//
//   HelpLuaCommon::DecodeCoroutine decode(source, target);
//   co_await decode;
//   if (decode.Success()) ...
//
// Decodes run under lzma::LockObj (one at a time unless the setting "download.decodes_at_once"
// allows more). The work holds its own state, so the object
// may be dropped before the work ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ByteMeter;

namespace HelpLuaCommon {

class DecodeCoroutine {
 public:
  // Unpacks the file `sourcePath` into `targetPath`. `maxOutput` bytes at most when not 0
  // (a file whose listing bounds its size), else the process-wide limit.
  // The bytes written count into `meter` when given (it must outlive the work).
  DecodeCoroutine(std::string sourcePath, std::string targetPath, uint64_t maxOutput = 0, ByteMeter* meter = nullptr);
  // Writes `bytes` to targetPath + "_@decode@", unpacks that, and deletes it again.
  DecodeCoroutine(std::vector<uint8_t> bytes, std::string targetPath, uint64_t maxOutput = 0);

  bool keepWaiting() const { return !state_->done.load(std::memory_order_acquire); }
  // The decode ends on a pool thread; a waiting routine goes on as soon as it has.
  static constexpr bool kEndsOffThread = true;
  bool done() const { return !keepWaiting(); }
  // Meaningful once done.
  bool Success() const { return done() && state_->success; }
  const std::string& targetPath() const { return state_->targetPath; }
  // Why the decode failed (meaningful once done without success).
  std::string Error() const { return done() ? state_->error : std::string(); }

  static constexpr const char* kDecodeSuffix = "_@decode@";

 private:
  struct State {
    std::string sourcePath;
    std::string targetPath;
    std::vector<uint8_t> bytes;
    bool fromBytes = false;
    uint64_t maxOutput = 0;
    ByteMeter* meter = nullptr;
    bool success = false;  // written before `done` is published, like `error`
    std::string error;
    std::atomic<bool> done{false};
  };
  static void Run(State& state);
  void Start();

  std::shared_ptr<State> state_;
};

}  // namespace HelpLuaCommon
