#pragma once
// The sound device behind the mixer, on OpenAL Soft. A loaded clip becomes one buffer, shared by
// every source that plays it and dropped once the clip is unloaded or gone; a streamed clip is
// decoded block by block into a few queued buffers per playing source. Sources keep their volume,
// pitch, loop, mute, position and pause; the listener carries the master volume. Sounds are
// flat (no positions, no distance), as the game plays them.
//
//   std::string error;
//   auto device = engine::OpenAlDevice::Open("", error);     // the system's output
//   if (device) engine::AudioMixer::SetBackend(std::move(device));
//   else log(error);                                          // and the game goes on silent
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioClip;

class OpenAlDevice : public AudioBackend {
 public:
  // The system's default output (empty name) or the named one; none, with the reason, when it
  // cannot be opened.
  static std::unique_ptr<OpenAlDevice> Open(const std::string& deviceName, std::string& error);
  // OpenAL Soft's wave writer: what the device mixes goes to a 16-bit stereo WAV file at
  // `frequency`, in real time, from the moment it opens. The library reads its configuration
  // once, so this must be the process's first use of it.
  static std::unique_ptr<OpenAlDevice> OpenWaveFile(const std::string& path, int frequency, std::string& error);
  // A device that mixes only when Render asks for it (16-bit stereo at `frequency`): tests and
  // benchmarks hear exactly what a number of frames sounds like.
  static std::unique_ptr<OpenAlDevice> OpenLoopback(int frequency, std::string& error);
  ~OpenAlDevice() override;

  // The sound libraries write their own complaints (ALSA's "cannot find card", OpenAL Soft's
  // "(EE) Could not open playback device") to standard error. From this call on ALSA's go to the
  // engine log as warnings; quiet, OpenAL Soft logs nothing unless ALSOFT_LOGLEVEL asks it to.
  // Call before the first device opens: OpenAL Soft reads its log level at its first use.
  static void QuietLibraryMessages(bool quiet);

  // Mixes the next `frames` stereo frames into `out` (loopback devices only).
  void Render(int16_t* out, int frames);
  int frequency() const { return frequency_; }
  // Sources that have a voice on the device now.
  size_t voiceCount() const { return voices_.size(); }
  // Clip buffers held for reuse.
  size_t bufferCount() const { return buffers_.size(); }

  void Update(const std::vector<AudioSource*>& sources, double seconds) override;
  void Release(const AudioSource& source) override;
  void SetVolume(float volume) override;
  void SetPaused(bool paused) override;
  double OutputTime() const override;

  // The library's handles, a voice per playing source, a clip's uploaded samples.
  struct Native;
  struct Voice;
  struct ClipBuffer;

 private:
  struct CachedBuffer;
  explicit OpenAlDevice(std::unique_ptr<Native> native);

  bool Start(Voice& voice, AudioSource& source);
  void Silence(Voice& voice);
  void Free(int sourceId);
  void Refill(Voice& voice, const AudioSource& source);
  std::shared_ptr<ClipBuffer> BufferOf(const std::shared_ptr<AudioClip>& clip);
  void DropStaleBuffers();

  std::unique_ptr<Native> native_;
  int frequency_ = 0;
  bool paused_ = false;
  std::unordered_map<int, std::unique_ptr<Voice>> voices_;       // by source instance id
  std::unordered_map<int, std::unique_ptr<CachedBuffer>> buffers_;  // by clip instance id
  std::vector<unsigned> freeSources_;  // device sources kept for the next voice
};

}  // namespace engine
