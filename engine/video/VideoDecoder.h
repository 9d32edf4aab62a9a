#pragma once
// Reads a video clip with FFmpeg: its first video stream frame by frame as RGBA pixels (top
// row first) with their times, and its audio tracks decoded whole into PCM clips. One decoder
// per playing clip, on the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class AudioClip;
class VideoClip;

class VideoDecoder {
 public:
  struct Frame {
    double time = 0;  // seconds from the start
    std::vector<glm::u8vec4> pixels;
  };

  // Opens the clip; none and the reason in *error when it is missing, no video or broken.
  static std::unique_ptr<VideoDecoder> Open(const VideoClip& clip, std::string* error);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  int width() const;
  int height() const;
  double length() const;       // seconds; 0 when the file does not say
  double frameRate() const;
  long frameCount() const;     // estimated from length and rate when the file does not say
  int audioTrackCount() const;

  // The next frame, or none at the end of the stream (or on a decoding error, in *error).
  std::optional<Frame> Next(std::string* error);
  // Back to the first frame.
  bool Rewind();
  // Every sample of an audio track (0 = the first), as 16-bit PCM; none without such a track.
  std::shared_ptr<AudioClip> DecodeAudio(int track, std::string* error);

  struct State;

 private:
  explicit VideoDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace engine
