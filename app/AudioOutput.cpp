#include "app/AudioOutput.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/AppOptions.h"
#include "client/boot/Settings.h"
#include "client/util/Logger.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/OpenAlDevice.h"

namespace AudioOutput {
namespace {

// The system's device, opened on a thread of its own: a sound server or a missing card can
// keep the call busy for tens of milliseconds, which the first frames need not wait for.
struct Opening {
  std::thread thread;
  std::atomic<bool> done{false};
  std::unique_ptr<engine::OpenAlDevice> device;  // written by the thread before `done`
  std::string error;
};

Opening& opening() {
  static Opening state;
  return state;
}

void Settle() {
  Opening& state = opening();
  if (state.thread.joinable()) state.thread.join();
}

}  // namespace

std::optional<std::string> Open(const AppOptions& options, const Settings& settings) {
  // Made before the exit hook is set, so that it is still there when the hook runs.
  Opening& state = opening();
  // Whatever way the program ends, the device closes (and the WAV file gets its sizes) first.
  static const bool closesAtExit = std::atexit(&Close) == 0;
  (void)closesAtExit;
  // With no sound card the libraries would print their complaints on the terminal; they are part
  // of the log, shown only when logging is asked for.
  engine::OpenAlDevice::QuietLibraryMessages(Logger::Level() == LogLevel::Off);
  std::string error;
  if (!options.audioOut.empty()) {
    // The file's sound starts when it opens, so it opens here, before the first frame.
    auto device = engine::OpenAlDevice::OpenWaveFile(options.audioOut, 44100, error);
    if (!device) return error;
    engine::AudioMixer::SetBackend(std::move(device));
    return std::nullopt;
  }
  const std::string name = settings.GetString("audio.device");
  if (options.virtualDt > 0 || name == "none" || state.thread.joinable()) return std::nullopt;
  state.thread = std::thread([&state, name] {
    state.device = engine::OpenAlDevice::Open(name, state.error);
    state.done.store(true, std::memory_order_release);
  });
  return std::nullopt;
}

void TakeOpened() {
  Opening& state = opening();
  if (!state.thread.joinable() || !state.done.load(std::memory_order_acquire)) return;
  state.thread.join();
  if (!state.device) {
    Logger::LogWarning("No sound: " + state.error);
    return;
  }
  // Sources already playing go on from where the frames have taken them.
  engine::AudioMixer::SetBackend(std::move(state.device));
}

void Close() {
  Settle();
  opening().device.reset();
  engine::AudioMixer::SetBackend(nullptr);
}

}  // namespace AudioOutput
