#pragma once
// A sound: encoded WAV or Ogg Vorbis bytes that decode to 16-bit PCM on LoadAudioData, at once
// or (loadInBackground) on a worker thread while the state reads Loading. UnloadAudioData drops
// the samples and keeps the encoded bytes, so the clip can be loaded again.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip : public Object {
 public:
  // Sizes beyond these are refused before anything is allocated.
  static constexpr size_t kMaxEncodedBytes = 64u << 20;
  static constexpr uint64_t kMaxSamples = 1ull << 26;  // per clip, all channels (128 MiB of samples)

  // A clip over encoded bytes (WAV or Ogg, told by their first bytes); nothing is decoded yet.
  static std::shared_ptr<AudioClip> FromEncoded(std::string name, std::vector<uint8_t> encoded,
                                                bool loadInBackground = false);
  // A clip over PCM samples already decoded (interleaved), loaded from the start.
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);

  explicit AudioClip(std::string name) : Object(std::move(name)) {}
  ~AudioClip() override;

  AudioDataLoadState loadState() const { return state_.load(std::memory_order_acquire); }
  bool loadInBackground() const { return background_; }
  // Starts decoding (or decodes at once); true when the clip is loaded or loading afterwards.
  bool LoadAudioData();
  bool UnloadAudioData();
  // Why the last load failed.
  std::string error() const;

  // Valid once loaded (or known from the header after a load attempt).
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const { return frames_; }  // frames per channel
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }
  // Interleaved samples; empty unless loaded. Read only on the main thread after Loaded.
  const std::vector<int16_t>& data() const { return pcm_; }
  bool SetData(std::span<const int16_t> interleaved, int offsetFrames);

 private:
  void Decode();
  void Join();
  std::vector<uint8_t> encoded_;
  std::vector<int16_t> pcm_;
  int channels_ = 0;
  int frequency_ = 0;
  int frames_ = 0;
  bool background_ = false;
  std::atomic<AudioDataLoadState> state_{AudioDataLoadState::Unloaded};
  mutable std::mutex errorLock_;
  std::string error_;
  std::thread worker_;
};

}  // namespace engine
