#pragma once
// Reads encoded sound as 16-bit interleaved samples, block by block: what a clip decodes whole
// when it loads, and what a device streams a long clip from while it plays. WAV (8- and 16-bit
// PCM, 32-bit float) and Ogg Vorbis (through libvorbisfile) are told apart by their first bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;

  // A decoder over encoded bytes (kept alive by the decoder); none, with the reason, when the
  // header is not one of ours.
  static std::unique_ptr<AudioDecoder> Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& error);

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames per channel the header announces; the data may end sooner.
  int64_t frames() const { return frames_; }

  // Up to `frames` frames into `out` (frames times channels samples); 0 at the end, -1 on
  // damaged data (see error()).
  virtual long Read(int16_t* out, long frames) = 0;
  // Moves the read position to a frame from the start; false when the data cannot seek there.
  virtual bool Seek(int64_t frame) = 0;
  const std::string& error() const { return error_; }

 protected:
  int channels_ = 0;
  int frequency_ = 0;
  int64_t frames_ = 0;
  std::string error_;
};

}  // namespace engine
