// WAV or Ogg bytes as a bundle carries them: loading fails with a reason or yields frames times
// channels samples.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "engine/audio/AudioClip.h"
#include "engine/log/EngineLog.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::EngineLog::SetEchoToStderr(false);
  auto clip = engine::AudioClip::FromEncoded("fuzz", std::vector<uint8_t>(data, data + size), false);
  if (!clip) return 0;
  if (clip->LoadAudioData() && clip->loadState() == engine::AudioDataLoadState::Loaded) {
    // A long clip loads as a stream: it keeps no samples, and its stream must open again.
    std::string error;
    if (clip->streamed() ? !clip->data().empty() || !clip->OpenStream(error)
                         : clip->data().size() != static_cast<size_t>(clip->samples()) * static_cast<size_t>(clip->channels()))
      std::abort();
  } else if (clip->error().empty()) {
    std::abort();
  }
  return 0;
}
