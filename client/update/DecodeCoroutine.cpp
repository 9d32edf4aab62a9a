#include "client/update/DecodeCoroutine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "client/update/lzma.h"
#include "engine/web/ThreadPool.h"

namespace HelpLuaCommon {

DecodeCoroutine::DecodeCoroutine(std::string sourcePath, std::string targetPath) : state_(std::make_shared<State>()) {
  state_->sourcePath = std::move(sourcePath);
  state_->targetPath = std::move(targetPath);
  Start();
}

DecodeCoroutine::DecodeCoroutine(std::vector<uint8_t> bytes, std::string targetPath) : state_(std::make_shared<State>()) {
  state_->targetPath = std::move(targetPath);
  state_->sourcePath = state_->targetPath + kDecodeSuffix;
  state_->bytes = std::move(bytes);
  state_->fromBytes = true;
  Start();
}

void DecodeCoroutine::Start() {
  auto state = state_;
  const bool queued = engine::ThreadPool::QueueUserWorkItem([state] { Run(*state); });
  if (!queued) state_->done.store(true, std::memory_order_release);
}

void DecodeCoroutine::Run(State& state) {
  try {
    if (state.fromBytes) {
      std::ofstream side(state.sourcePath, std::ios::binary | std::ios::trunc);
      side.write(reinterpret_cast<const char*>(state.bytes.data()), static_cast<std::streamsize>(state.bytes.size()));
      side.close();
      std::vector<uint8_t>().swap(state.bytes);
    }
    {
      std::lock_guard<std::mutex> hold(lzma::LockObj);
      state.success = lzma::LzmaUtilDecode(state.sourcePath, state.targetPath) == lzma::kSuccess;
    }
  } catch (...) {
    state.success = false;
  }
  if (state.fromBytes) {
    std::error_code ignored;
    std::filesystem::remove(state.sourcePath, ignored);
  }
  state.done.store(true, std::memory_order_release);
}

}  // namespace HelpLuaCommon
