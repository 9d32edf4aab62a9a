/*
 * Runs an LZMA decode as a pool job and publishes its result through a state block shared by the
 * object and the job. The constructors fill that state and then call Start, which queues Run;
 * given bytes instead of a file, Run first writes them to a side file, because the decoder reads
 * from a path.
 */
#include "client/update/DecodeCoroutine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "client/update/DurableFile.h"
#include "client/update/UpdateEnvironment.h"
#include "client/update/lzma.h"

namespace HelpLuaCommon {

DecodeCoroutine::DecodeCoroutine(std::string sourcePath, std::string targetPath, uint64_t maxOutput, ByteMeter* meter)
    : state_(std::make_shared<State>()) {
  state_->sourcePath = std::move(sourcePath);
  state_->targetPath = std::move(targetPath);
  state_->maxOutput = maxOutput;
  state_->meter = meter;
  Start();
}

DecodeCoroutine::DecodeCoroutine(std::vector<uint8_t> bytes, std::string targetPath, uint64_t maxOutput)
    : state_(std::make_shared<State>()) {
  state_->targetPath = std::move(targetPath);
  state_->maxOutput = maxOutput;
  state_->sourcePath = state_->targetPath + kDecodeSuffix;
  state_->bytes = std::move(bytes);
  state_->fromBytes = true;
  Start();
}

void DecodeCoroutine::Start() {
  auto state = state_;
  const bool queued = UpdateEnvironment::Current().RunOffThread([state] { Run(*state); });
  if (!queued) {
    // No job will run, so done is set here; otherwise a waiting routine would never go on.
    state_->error = "no worker thread to unpack on";
    state_->done.store(true, std::memory_order_release);
  }
}

void DecodeCoroutine::Run(State& state) {
  try {
    bool written = true;
    if (state.fromBytes) {
      errno = 0;
      std::ofstream side(state.sourcePath, std::ios::binary | std::ios::trunc);
      side.write(reinterpret_cast<const char*>(state.bytes.data()), static_cast<std::streamsize>(state.bytes.size()));
      // Closing flushes the buffered bytes, so a late write error shows in the check below.
      side.close();
      if (!side) {
        written = false;
        state.error = "cannot write " + state.sourcePath + ": " + DurableFile::Reason(errno);
      }
      // Swapping with an empty vector frees the packed bytes before the decode starts; clear()
      // would keep the capacity.
      std::vector<uint8_t>().swap(state.bytes);
    }
    if (written) {
      lzma::Limits limits = lzma::GetLimits();
      // The caller can only lower the limit: with 100 process-wide, 30 gives 30 and 500 stays 100.
      if (state.maxOutput > 0) limits.maxOutputSize = std::min(limits.maxOutputSize, state.maxOutput);
      std::lock_guard hold(lzma::LockObj);
      state.success = lzma::LzmaUtilDecode(state.sourcePath, state.targetPath, limits, state.error, state.meter) == lzma::kSuccess;
    }
  } catch (const std::exception& e) {
    state.success = false;
    state.error = e.what();
  }
  // Placed after the catch so that the side file is also removed when writing or decoding failed.
  if (state.fromBytes) {
    std::error_code ignored;
    std::filesystem::remove(state.sourcePath, ignored);
  }
  // Must come last: the release store pairs with the acquire load in keepWaiting(), so whoever
  // sees done also sees success and error.
  state.done.store(true, std::memory_order_release);
}

}  // namespace HelpLuaCommon
