#include "app/AudioOutput.h"

#include <cstdlib>

#include "app/AppOptions.h"
#include "client/boot/Settings.h"
#include "client/util/Logger.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/OpenAlDevice.h"

namespace AudioOutput {

std::optional<std::string> Open(const AppOptions& options, const Settings& settings) {
  // Whatever way the program ends, the device closes (and the WAV file gets its sizes) first.
  static const bool closesAtExit = std::atexit(&Close) == 0;
  (void)closesAtExit;
  // With no sound card the libraries would print their complaints on the terminal; they are part
  // of the log, shown only when logging is asked for.
  engine::OpenAlDevice::QuietLibraryMessages(Logger::Level() == LogLevel::Off);
  std::string error;
  if (!options.audioOut.empty()) {
    auto device = engine::OpenAlDevice::OpenWaveFile(options.audioOut, 44100, error);
    if (!device) return error;
    engine::AudioMixer::SetBackend(std::move(device));
    return std::nullopt;
  }
  const std::string name = settings.GetString("audio.device");
  if (options.virtualDt > 0 || name == "none") return std::nullopt;
  auto device = engine::OpenAlDevice::Open(name, error);
  if (!device) {
    Logger::LogWarning("No sound: " + error);
    return std::nullopt;
  }
  engine::AudioMixer::SetBackend(std::move(device));
  return std::nullopt;
}

void Close() { engine::AudioMixer::SetBackend(nullptr); }

}  // namespace AudioOutput
