/*
 * Turns WAV or Ogg Vorbis bytes held in memory into interleaved 16-bit samples. AudioDecoder::Open
 * looks at the first four bytes, builds one of the two decoders and returns it only after
 * ReadHeader has set the channels, rate and frame count that Read and Seek depend on. Each decoder
 * shares ownership of the bytes and keeps its own read position, so several can run over the same
 * sound at once. The Ogg decoder gives libvorbisfile memory callbacks in place of a file.
 */
#include "engine/audio/AudioDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

namespace engine {
namespace {

// The top byte is widened to unsigned first, because a value of 0x80 or more shifted by 24 would
// run into the sign bit of an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Both decoders refuse layouts outside these limits, so later divisions by the channel count do
// not meet zero. A WAV rate of 0xFFFFFFFF turns into -1 as an int and is refused here too.
bool supportedLayout(int channels, long frequency) {
  return channels >= 1 && channels <= 8 && frequency >= 1 && frequency <= 384000;
}

class WavDecoder : public AudioDecoder {
 public:
  explicit WavDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}

  // Walks the chunks from byte 12 and judges them only after the loop, so fmt and data may come in
  // either order and unknown chunks are stepped over. A repeated chunk overrides the earlier one.
  bool ReadHeader() {
    const std::vector<uint8_t>& in = *bytes_;
    if (in.size() < 12 || std::memcmp(in.data(), "RIFF", 4) != 0 || std::memcmp(in.data() + 8, "WAVE", 4) != 0)
      return Fail("not a RIFF/WAVE file");
    int format = 0;
    size_t pos = 12;
    while (pos + 8 <= in.size()) {
      const uint8_t* chunk = in.data() + pos;
      const uint64_t size = le32(chunk + 4);
      // The loop condition guarantees pos + 8 <= in.size(), so the subtraction cannot wrap. This
      // check is what keeps data_ and dataSize_ inside the bytes.
      if (size > in.size() - pos - 8) return Fail("chunk runs past the end of the file");
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        if (size < 16) return Fail("short fmt chunk");
        format = le16(chunk + 8);
        channels_ = le16(chunk + 10);
        frequency_ = static_cast<int>(le32(chunk + 12));
        bits_ = le16(chunk + 22);
        if (format == 0xFFFE && size >= 40) format = le16(chunk + 32);  // extensible: the sub-format
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        data_ = chunk + 8;
        dataSize_ = static_cast<size_t>(size);
      }
      // Chunks are padded to an even length: one of 5 bytes moves pos by 8 + 5 + 1 = 14.
      pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    if (!format || !data_) return Fail("missing fmt or data chunk");
    if (!supportedLayout(channels_, frequency_)) return Fail("unsupported channel count or rate");
    pcm16_ = format == 1 && bits_ == 16;
    pcm8_ = format == 1 && bits_ == 8;
    float32_ = format == 3 && bits_ == 32;
    if (!pcm16_ && !pcm8_ && !float32_)
      return Fail("unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits_));
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo give 10 / 2 / 2 = 2 frames.
    frames_ = static_cast<int64_t>(dataSize_ / (bits_ / 8) / static_cast<size_t>(channels_));
    return true;
  }

  long Read(int16_t* out, long frames) override {
    const int64_t count = std::min<int64_t>(frames, frames_ - position_);
    if (count <= 0) return 0;
    const size_t bytesPerSample = bits_ / 8;
    const uint8_t* s = data_ + static_cast<size_t>(position_) * channels_ * bytesPerSample;
    const size_t samples = static_cast<size_t>(count) * channels_;
    for (size_t i = 0; i < samples; ++i, s += bytesPerSample) {
      if (pcm16_) {
        out[i] = static_cast<int16_t>(le16(s));
      } else if (pcm8_) {
        // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        out[i] = static_cast<int16_t>((static_cast<int>(s[0]) - 128) << 8);
      } else {
        uint32_t bitsValue = le32(s);
        float f;
        std::memcpy(&f, &bitsValue, 4);
        // The negated comparison also catches NaN, which becomes -1; casting a NaN to an integer
        // would be undefined.
        if (!(f >= -1.0f)) f = -1.0f;
        if (!(f <= 1.0f)) f = 1.0f;
        out[i] = static_cast<int16_t>(f * 32767.0f);
      }
    }
    position_ += count;
    return static_cast<long>(count);
  }

  bool Seek(int64_t frame) override {
    // The end itself is a legal position; the next Read then returns 0.
    if (frame < 0 || frame > frames_) return false;
    position_ = frame;
    return true;
  }

 private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  const uint8_t* data_ = nullptr;
  size_t dataSize_ = 0;
  int bits_ = 0;
  bool pcm16_ = false, pcm8_ = false, float32_ = false;
  int64_t position_ = 0;
};

// libvorbisfile reads the stream from memory through these callbacks; a damaged header is
// refused by the library instead of sizing tables from it.
struct OggMemory {
  const std::vector<uint8_t>* bytes;
  size_t position = 0;
};

// Follows fread: only whole items are copied, and their number is returned. With size 4, count 3
// and 10 bytes left, 8 bytes are copied and the result is 2.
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
  // Refusing targets outside the bytes keeps position at or below the size, which the subtraction
  // in oggRead relies on.
  if (target < 0 || target > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
  m->position = static_cast<size_t>(target);
  return 0;
}

long oggTell(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->position); }

class OggDecoder : public AudioDecoder {
 public:
  // memory_ points at the vector bytes_ owns, so bytes_ must stay declared before it.
  explicit OggDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)), memory_{bytes_.get()} {}
  ~OggDecoder() override {
    // libvorbisfile cleans up after a failed open itself, so only a successful one is cleared.
    if (open_) ov_clear(&file_);
  }

  bool ReadHeader() {
    ov_callbacks callbacks{&oggRead, &oggSeek, nullptr, &oggTell};
    if (int code = ov_open_callbacks(&memory_, &file_, nullptr, 0, callbacks); code != 0) {
      error_ = "not an Ogg Vorbis stream (" + std::to_string(code) + ")";
      return false;
    }
    open_ = true;
    vorbis_info* info = ov_info(&file_, -1);
    channels_ = info ? info->channels : 0;
    frequency_ = info ? static_cast<int>(info->rate) : 0;
    if (!info || !supportedLayout(info->channels, info->rate)) {
      error_ = "unsupported channel count or rate";
      return false;
    }
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    frames_ = total > 0 ? total : 0;
    return true;
  }

  long Read(int16_t* out, long frames) override {
    const long wanted = frames * channels_ * 2;
    long done = 0;
    // ov_read may return less than asked for, so this repeats until the block is full or the
    // stream ends. Both counters are in bytes: 8192 stereo frames make 32768.
    while (done < wanted) {
      int section = 0;
      // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples.
      long bytes = ov_read(&file_, reinterpret_cast<char*>(out) + done, static_cast<int>(wanted - done), 0, 2, 1, &section);
      if (bytes == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
      if (bytes < 0) {
        error_ = "damaged Ogg Vorbis data (" + std::to_string(bytes) + ")";
        // Frames decoded before the damage are still delivered; -1 is returned only when there are
        // none.
        return done ? done / (channels_ * 2) : -1;
      }
      if (bytes == 0) break;
      // A chained stream may change its layout; the rest is not ours to mix.
      vorbis_info* info = ov_info(&file_, section);
      if (!info || info->channels != channels_) {
        error_ = "the stream changes its channel count";
        return done ? done / (channels_ * 2) : -1;
      }
      // Added only after the layout check, so samples of a section with another channel count are
      // not reported to the caller.
      done += bytes;
    }
    return done / (channels_ * 2);
  }

  bool Seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  OggMemory memory_;
  OggVorbis_File file_{};
  bool open_ = false;
};

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error) {
  if (!bytes || bytes->empty()) {
    error = "no audio data";
    return nullptr;
  }
  if (bytes->size() >= 4 && std::memcmp(bytes->data(), "OggS", 4) == 0) {
    auto ogg = std::make_unique<OggDecoder>(std::move(bytes));
    if (ogg->ReadHeader()) return ogg;
    error = ogg->error();
    return nullptr;
  }
  auto wav = std::make_unique<WavDecoder>(std::move(bytes));
  if (wav->ReadHeader()) return wav;
  error = wav->error();
  return nullptr;
}

}  // namespace engine
