/*
 * Holds a sound as interleaved 16-bit samples and, unless it was made by Create, a source that
 * opens a new decoder on request. LoadAudioData runs Decode on the calling thread or on a worker;
 * Decode gathers samples in locals and takes lock_ to publish them. Sounds longer than the
 * streaming threshold keep no samples and are read through OpenStream. dataVersion_ goes up when
 * samples are loaded, edited or dropped.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine {
namespace {

std::atomic<double> g_streamingThreshold{10.0};

}  // namespace

void AudioClip::SetStreamingThreshold(double seconds) { g_streamingThreshold = std::max(0.0, seconds); }
double AudioClip::streamingThreshold() { return g_streamingThreshold; }

std::shared_ptr<AudioClip> AudioClip::FromEncoded(std::string name, std::vector<uint8_t> encoded, bool loadInBackground) {
  if (encoded.size() > kMaxEncodedBytes) return nullptr;
  // The bytes are shared and const, so a reload and several streams can decode from the same copy.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(encoded));
  return FromDecoder(
      std::move(name), [bytes](std::string& error) { return AudioDecoder::Open(bytes, error); }, loadInBackground);
}

std::shared_ptr<AudioClip> AudioClip::FromDecoder(std::string name, DecoderSource source, bool loadInBackground) {
  if (!source) return nullptr;
  auto clip = std::make_shared<AudioClip>(std::move(name));
  clip->source_ = std::move(source);
  clip->background_ = loadInBackground;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  // Widened before multiplying, since the product can exceed an int: 1000000000 frames of 8
  // channels make 8000000000 samples.
  if (frames < 0 || channels < 1 || channels > 8 || frequency < 1 ||
      static_cast<uint64_t>(frames) * channels > kMaxSamples)
    return nullptr;
  auto clip = std::make_shared<AudioClip>(std::move(name));
  clip->frames_ = frames;
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->pcm_.assign(static_cast<size_t>(frames) * channels, 0);
  clip->state_ = AudioDataLoadState::Loaded;
  clip->dataVersion_ = 1;
  return clip;
}

// The worker uses this object, so it must finish before the members go.
AudioClip::~AudioClip() { Join(); }

void AudioClip::Join() {
  if (worker_.joinable()) worker_.join();
}

void AudioClip::Decode() {
  std::string error;
  std::vector<int16_t> pcm;
  bool streamed = false;
  std::unique_ptr<AudioDecoder> decoder = source_(error);
  if (decoder) {
    const double threshold = streamingThreshold();
    const int channels = decoder->channels();
    // With a threshold of 10 seconds at 44100 Hz, a sound of more than 441000 frames is streamed
    // and one of exactly 441000 is decoded whole. A threshold of 0 turns streaming off.
    streamed = threshold > 0 && decoder->frames() > threshold * decoder->frequency();
    // Decode in blocks and stop at the bound, whatever length the stream claims.
    std::vector<int16_t> block(8192 * static_cast<size_t>(channels));
    while (!streamed) {
      long got = decoder->Read(block.data(), 8192);
      if (got < 0) {
        error = decoder->error();
        decoder.reset();
        break;
      }
      if (got == 0) break;
      const size_t n = static_cast<size_t>(got) * channels;
      if (pcm.size() + n > kMaxSamples) {
        error = "too many samples";
        decoder.reset();
        break;
      }
      pcm.insert(pcm.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (decoder && !streamed && pcm.empty()) {
      error = "no audio in the stream";
      decoder.reset();
    }
  }
  std::lock_guard guard(lock_);
  if (decoder) {
    channels_ = decoder->channels();
    frequency_ = decoder->frequency();
    streamed_ = streamed;
    frames_ = streamed ? static_cast<int>(std::min<int64_t>(decoder->frames(), kMaxSamples))
                       : static_cast<int>(pcm.size() / channels_);
    // Unloaded while decoding: the format fields stay, the samples are dropped and the version is
    // left alone.
    if (discard_) {
      discard_ = false;
      state_.store(AudioDataLoadState::Unloaded, std::memory_order_release);
      return;
    }
    pcm_ = std::move(pcm);
    dataVersion_.fetch_add(1, std::memory_order_acq_rel);
    // Stored last, so a thread that reads Loaded with acquire order also sees the samples and
    // format written above.
    state_.store(AudioDataLoadState::Loaded, std::memory_order_release);
  } else {
    discard_ = false;
    error_ = error;
    state_.store(AudioDataLoadState::Failed, std::memory_order_release);
  }
}

bool AudioClip::LoadAudioData() {
  {
    std::lock_guard guard(lock_);
    AudioDataLoadState s = loadState();
    if (s == AudioDataLoadState::Loading) discard_ = false;  // wanted again after all
    if (s == AudioDataLoadState::Loaded || s == AudioDataLoadState::Loading) return true;
    if (!source_) {
      error_ = "no audio data";
      state_ = AudioDataLoadState::Failed;
      return false;
    }
  }
  // Done outside the lock, because a worker still in Decode needs lock_ to finish. A finished
  // worker stays joinable until joined, and assigning a new thread over it would terminate the
  // program.
  Join();
  state_ = AudioDataLoadState::Loading;
  if (background_) {
    worker_ = std::thread([this] { Decode(); });
    return true;
  }
  Decode();
  return loadState() == AudioDataLoadState::Loaded;
}

bool AudioClip::UnloadAudioData() {
  if (!source_) return false;  // made from samples: nothing to reload from
  std::lock_guard guard(lock_);
  // A running decode is not interrupted: the flag tells Decode to drop its result, and a
  // LoadAudioData call before then clears it.
  if (loadState() == AudioDataLoadState::Loading) {
    discard_ = true;
    return true;
  }
  pcm_.clear();
  pcm_.shrink_to_fit();
  state_ = AudioDataLoadState::Unloaded;
  dataVersion_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

std::unique_ptr<AudioDecoder> AudioClip::OpenStream(std::string& error) const {
  if (!source_) {
    error = "no audio data";
    return nullptr;
  }
  return source_(error);
}

std::string AudioClip::error() const {
  std::lock_guard guard(lock_);
  return error_;
}

bool AudioClip::SetData(std::span<const int16_t> interleaved, int offsetFrames) {
  if (loadState() != AudioDataLoadState::Loaded || streamed_ || offsetFrames < 0 || channels_ < 1) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * channels_;
  // Subtracting keeps the check from overflowing. A stereo clip of 100 frames holds 200 samples,
  // so offset 90 starts at 180 and leaves room for 20; longer data is refused whole.
  if (start > pcm_.size() || interleaved.size() > pcm_.size() - start) return false;
  std::copy(interleaved.begin(), interleaved.end(), pcm_.begin() + static_cast<std::ptrdiff_t>(start));
  dataVersion_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace engine
