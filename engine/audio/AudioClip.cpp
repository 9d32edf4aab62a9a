#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

namespace engine {
namespace {

struct Pcm {
  std::vector<int16_t> samples;
  int channels = 0;
  int frequency = 0;
};

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool decodeWav(const std::vector<uint8_t>& in, Pcm& out, std::string& error) {
  if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 || std::memcmp(in.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  int format = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= in.size()) {
    const uint8_t* chunk = in.data() + pos;
    const uint64_t size = le32(chunk + 4);
    if (size > in.size() - pos - 8) {
      error = "chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "short fmt chunk";
        return false;
      }
      format = le16(chunk + 8);
      out.channels = le16(chunk + 10);
      out.frequency = static_cast<int>(le32(chunk + 12));
      bits = le16(chunk + 22);
      if (format == 0xFFFE && size >= 40) format = le16(chunk + 32);  // extensible: the sub-format
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = static_cast<size_t>(size);
    }
    pos += 8 + static_cast<size_t>(size) + (size & 1);
  }
  if (!format || !data) {
    error = "missing fmt or data chunk";
    return false;
  }
  if (out.channels < 1 || out.channels > 8 || out.frequency < 1 || out.frequency > 384000) {
    error = "unsupported channel count or rate";
    return false;
  }
  const bool pcm16 = format == 1 && bits == 16, pcm8 = format == 1 && bits == 8, float32 = format == 3 && bits == 32;
  if (!pcm16 && !pcm8 && !float32) {
    error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits);
    return false;
  }
  const size_t bytesPerSample = bits / 8;
  size_t count = dataSize / bytesPerSample;
  count -= count % static_cast<size_t>(out.channels);
  if (count > AudioClip::kMaxSamples) {
    error = "too many samples";
    return false;
  }
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bytesPerSample;
    if (pcm16) {
      out.samples[i] = static_cast<int16_t>(le16(s));
    } else if (pcm8) {
      out.samples[i] = static_cast<int16_t>((static_cast<int>(s[0]) - 128) << 8);
    } else {
      uint32_t bitsValue = le32(s);
      float f;
      std::memcpy(&f, &bitsValue, 4);
      if (!(f >= -1.0f)) f = -1.0f;
      if (!(f <= 1.0f)) f = 1.0f;
      out.samples[i] = static_cast<int16_t>(f * 32767.0f);
    }
  }
  return true;
}

// libvorbisfile reads the stream from memory through these callbacks; a damaged header is
// refused by the library instead of sizing tables from it.
struct OggMemory {
  const std::vector<uint8_t>* bytes;
  size_t position = 0;
};

size_t oggRead(void* target, size_t size, size_t count, void* source) {
  auto* m = static_cast<OggMemory*>(source);
  if (size == 0) return 0;
  size_t left = m->bytes->size() - m->position;
  size_t take = std::min(size * count, left) / size * size;
  std::memcpy(target, m->bytes->data() + m->position, take);
  m->position += take;
  return take / size;
}

int oggSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<OggMemory*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->position)
                                                                  : static_cast<ogg_int64_t>(m->bytes->size());
  ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
  m->position = static_cast<size_t>(target);
  return 0;
}

long oggTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->position); }

bool decodeOgg(const std::vector<uint8_t>& in, Pcm& out, std::string& error) {
  OggMemory memory{&in};
  OggVorbis_File file;
  ov_callbacks callbacks{&oggRead, &oggSeek, nullptr, &oggTell};
  if (int code = ov_open_callbacks(&memory, &file, nullptr, 0, callbacks); code != 0) {
    error = "not an Ogg Vorbis stream (" + std::to_string(code) + ")";
    return false;
  }
  vorbis_info* info = ov_info(&file, -1);
  out.channels = info ? info->channels : 0;
  out.frequency = info ? static_cast<int>(info->rate) : 0;
  if (out.channels < 1 || out.channels > 8 || out.frequency < 1) {
    ov_clear(&file);
    error = "unsupported channel count or rate";
    return false;
  }
  // Decode in blocks and stop at the bound, whatever length the stream claims.
  std::vector<char> block(16384);
  for (;;) {
    int section = 0;
    long bytes = ov_read(&file, block.data(), static_cast<int>(block.size()), 0, 2, 1, &section);
    if (bytes == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (bytes < 0) {
      ov_clear(&file);
      error = "damaged Ogg Vorbis data (" + std::to_string(bytes) + ")";
      return false;
    }
    if (bytes == 0) break;
    const size_t n = static_cast<size_t>(bytes) / 2;
    if (out.samples.size() + n > AudioClip::kMaxSamples) {
      ov_clear(&file);
      error = "too many samples";
      return false;
    }
    size_t at = out.samples.size();
    out.samples.resize(at + n);
    std::memcpy(out.samples.data() + at, block.data(), n * 2);
  }
  ov_clear(&file);
  if (out.samples.empty()) {
    error = "no audio in the stream";
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromEncoded(std::string name, std::vector<uint8_t> encoded, bool loadInBackground) {
  if (encoded.size() > kMaxEncodedBytes) return nullptr;
  auto clip = std::make_shared<AudioClip>(std::move(name));
  clip->encoded_ = std::move(encoded);
  clip->background_ = loadInBackground;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
  if (frames < 0 || channels < 1 || channels > 8 || frequency < 1 ||
      static_cast<uint64_t>(frames) * channels > kMaxSamples)
    return nullptr;
  auto clip = std::make_shared<AudioClip>(std::move(name));
  clip->frames_ = frames;
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->pcm_.assign(static_cast<size_t>(frames) * channels, 0);
  clip->state_ = AudioDataLoadState::Loaded;
  return clip;
}

AudioClip::~AudioClip() { Join(); }

void AudioClip::Join() {
  if (worker_.joinable()) worker_.join();
}

void AudioClip::Decode() {
  Pcm pcm;
  std::string error;
  bool ok;
  if (encoded_.size() >= 4 && std::memcmp(encoded_.data(), "OggS", 4) == 0)
    ok = decodeOgg(encoded_, pcm, error);
  else
    ok = decodeWav(encoded_, pcm, error);
  if (ok) {
    channels_ = pcm.channels;
    frequency_ = pcm.frequency;
    frames_ = static_cast<int>(pcm.samples.size() / pcm.channels);
    pcm_ = std::move(pcm.samples);
  } else {
    std::lock_guard guard(errorLock_);
    error_ = error;
  }
  state_.store(ok ? AudioDataLoadState::Loaded : AudioDataLoadState::Failed, std::memory_order_release);
}

bool AudioClip::LoadAudioData() {
  AudioDataLoadState s = loadState();
  if (s == AudioDataLoadState::Loaded || s == AudioDataLoadState::Loading) return true;
  if (encoded_.empty()) {
    std::lock_guard guard(errorLock_);
    error_ = "no audio data";
    state_ = AudioDataLoadState::Failed;
    return false;
  }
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
  if (loadState() == AudioDataLoadState::Loading) Join();
  if (encoded_.empty()) return false;  // made from samples: nothing to reload from
  pcm_.clear();
  pcm_.shrink_to_fit();
  state_ = AudioDataLoadState::Unloaded;
  return true;
}

std::string AudioClip::error() const {
  std::lock_guard guard(errorLock_);
  return error_;
}

bool AudioClip::SetData(std::span<const int16_t> interleaved, int offsetFrames) {
  if (loadState() != AudioDataLoadState::Loaded || offsetFrames < 0 || channels_ < 1) return false;
  const size_t start = static_cast<size_t>(offsetFrames) * channels_;
  if (start > pcm_.size() || interleaved.size() > pcm_.size() - start) return false;
  std::copy(interleaved.begin(), interleaved.end(), pcm_.begin() + static_cast<std::ptrdiff_t>(start));
  return true;
}

}  // namespace engine
