#pragma once
// Plays a video clip on its object: frames decode as game time passes and land in the
// player's texture, which a renderer on the same object shows as its main texture
// (MaterialOverride) or which is drawn over the image of the camera on the same object
// (CameraNearPlane); audio tracks are decoded whole when the clip is prepared, and an audio
// track plays through the audio source set for it. A missing or broken clip is reported to
// `errorReceived` and the player stops; the end of a clip is reported to `loopPointReached`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/CameraListener.h"

namespace engine {

class AudioSource;
class Texture2D;
class VideoClip;
class VideoDecoder;

class VideoPlayer : public Behaviour, public CameraListener {
 public:
  enum class RenderMode { APIOnly, MaterialOverride, CameraNearPlane };

  using Event = std::function<void(VideoPlayer& player)>;
  using ErrorEvent = std::function<void(VideoPlayer& player, const std::string& message)>;

  VideoPlayer();
  ~VideoPlayer() override;

  std::string_view TypeName() const override { return "VideoPlayer"; }
  bool IsA(std::string_view typeName) const override { return typeName == "VideoPlayer" || Behaviour::IsA(typeName); }

  const std::shared_ptr<VideoClip>& clip() const { return clip_; }
  // A new clip stops playback.
  void SetClip(std::shared_ptr<VideoClip> clip);
  bool playOnAwake = false;
  bool isLooping = false;
  RenderMode renderMode = RenderMode::MaterialOverride;

  // Opens the clip and shows its first frame; false (and errorReceived) when it cannot.
  bool Prepare();
  void Play();
  void Pause();
  // Stops and rewinds.
  void Stop();

  bool isPrepared() const { return decoder_ != nullptr; }
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  long frame() const { return frame_; }
  long frameCount() const;
  double length() const;
  int width() const;
  int height() const;
  // The texture frames are drawn into (made by Prepare).
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }

  // Where audio track `track` plays; none: the track is not played.
  void SetTargetAudioSource(int track, AudioSource* source);
  AudioSource* GetTargetAudioSource(int track) const;
  int audioTrackCount() const;

  Event prepareCompleted;
  Event started;
  Event loopPointReached;
  ErrorEvent errorReceived;

  static void RegisterComponentType();

  // Frame calls.
  void Update() override;
  void OnPostRender(Camera& camera) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Fail(const std::string& message);
  bool ShowNextFrame();
  void PrepareAudio();
  void StartAudio();
  void ShowOnRenderer();

  std::shared_ptr<VideoClip> clip_;
  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<Texture2D> texture_;
  std::vector<Ref<AudioSource>> audioTargets_;
  double time_ = 0;
  double nextFrameTime_ = 0;
  long frame_ = -1;
  bool playing_ = false;
  bool ended_ = false;
};

}  // namespace engine
