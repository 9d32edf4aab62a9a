#pragma once
// A sound: encoded WAV or Ogg Vorbis bytes that decode to 16-bit PCM on LoadAudioData, at once
// or (loadInBackground) on a worker thread while the state reads Loading. UnloadAudioData drops
// the samples and keeps the encoded bytes, so the clip can be loaded again. A clip longer than
// the streaming threshold keeps only its header when loaded: a device decodes it block by block
// while it plays (OpenStream), so long music never sits in memory whole.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDecoder.h"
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
  // Opens a fresh decoder over the clip's sound each time it is called; none, with the reason, on failure.
  using DecoderSource = std::function<std::unique_ptr<AudioDecoder>(std::string& error)>;
  // A clip over any decoder (a generated sound, a stream that arrives late); loads like an encoded one.
  static std::shared_ptr<AudioClip> FromDecoder(std::string name, DecoderSource source, bool loadInBackground = false);
  // A clip over PCM samples already decoded (interleaved), loaded from the start.
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);

  explicit AudioClip(std::string name) : Object(std::move(name)) {}
  ~AudioClip() override;

  AudioDataLoadState loadState() const { return state_.load(std::memory_order_acquire); }
  bool loadInBackground() const { return background_; }
  // Starts decoding (or decodes at once); true when the clip is loaded or loading afterwards.
  bool LoadAudioData();
  // Drops the samples; a load still running finishes without keeping them.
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

  // Loaded as a stream: data() stays empty and a player reads the sound through OpenStream.
  bool streamed() const { return streamed_; }
  std::unique_ptr<AudioDecoder> OpenStream(std::string& error) const;
  // Moves on whenever the samples change (loaded, unloaded, written), so a device knows to upload again.
  uint32_t dataVersion() const { return dataVersion_.load(std::memory_order_acquire); }

  // Clips longer than this many seconds load as streams; 0 streams nothing.
  static void SetStreamingThreshold(double seconds);
  static double streamingThreshold();

 private:
  void Decode();
  void Join();
  DecoderSource source_;
  std::vector<int16_t> pcm_;
  int channels_ = 0;
  int frequency_ = 0;
  int frames_ = 0;
  bool background_ = false;
  bool streamed_ = false;
  bool discard_ = false;  // unloaded while loading: the running load keeps nothing
  std::atomic<AudioDataLoadState> state_{AudioDataLoadState::Unloaded};
  std::atomic<uint32_t> dataVersion_{0};
  mutable std::mutex lock_;  // the load's results and error, written by a worker
  std::string error_;
  std::thread worker_;
};

}  // namespace engine
