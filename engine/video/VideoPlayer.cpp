/*
 * Plays a clip by running a clock and decoding frames into one texture as they fall due. Prepare
 * opens the decoder, loads the audio into the target sources and shows the first frame; Play then
 * sets playing_, and Update advances the clock, catches up on frames and handles the end or the
 * loop. Errors go through Fail, which drops decoder_, so when ShowNextFrame returns false, a null
 * decoder_ means a reported error and a live one the end of the clip.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/assets/ComponentFields.h"
#include "engine/assets/VideoClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

// The order matters: Stop works on the old decoder, and that decoder may read the old clip's bytes
// in place, so it goes before clip_ lets go of them.
void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  Stop();
  decoder_.reset();
  clip_ = std::move(clip);
}

void VideoPlayer::Awake() {
  if (playOnAwake && clip_) Play();
}

void VideoPlayer::OnDestroy() {
  playing_ = false;
  decoder_.reset();
}

void VideoPlayer::Fail(const std::string& message) {
  playing_ = false;
  decoder_.reset();
  EngineLog::Warning("VideoPlayer: " + message);
  if (errorReceived) errorReceived(*this, message);
}

// An open decoder is kept with its position, so after Pause the picture goes on from where it was.
bool VideoPlayer::Prepare() {
  if (decoder_) return true;
  if (!clip_) {
    Fail("no clip to play");
    return false;
  }
  std::string error;
  decoder_ = VideoDecoder::Open(*clip_, &error);
  if (!decoder_) {
    Fail(error);
    return false;
  }
  // A texture of the right size is reused, so those already holding it see the new clip's frames.
  if (!texture_ || texture_->width() != decoder_->width() || texture_->height() != decoder_->height())
    texture_ = Texture2D::Create(decoder_->width(), decoder_->height(), clip_->name());
  time_ = 0;
  frame_ = -1;
  ended_ = false;
  PrepareAudio();
  if (!ShowNextFrame()) {
    if (decoder_) Fail(clip_->name() + ": the clip has no frame");
    return false;
  }
  ShowOnRenderer();
  if (prepareCompleted) prepareCompleted(*this);
  // A prepareCompleted handler may have called SetClip, which drops the decoder; Play must not go
  // on in that case.
  return decoder_ != nullptr;
}

void VideoPlayer::Play() {
  if (playing_) return;
  if (!Prepare()) return;
  playing_ = true;
  StartAudio();
  if (started) started(*this);
}

void VideoPlayer::Pause() {
  playing_ = false;
  for (auto& target : audioTargets_)
    if (target) target->Pause();
}

// Keeps a decoder that can rewind, so the next Play need not open the clip or decode its audio
// again. With nextFrameTime_ at 0, the first Update after that Play decodes a frame at once.
// Without a usable decoder, Prepare opens a new one.
void VideoPlayer::Stop() {
  playing_ = false;
  for (auto& target : audioTargets_)
    if (target) target->Stop();
  if (decoder_ && decoder_->Rewind()) {
    time_ = 0;
    frame_ = -1;
    nextFrameTime_ = 0;
  } else {
    decoder_.reset();
  }
}

// Decodes one frame into the texture; false at the end of the clip or on an error (reported).
bool VideoPlayer::ShowNextFrame() {
  std::string error;
  auto next = decoder_->Next(&error);
  if (!next) {
    if (!error.empty()) Fail(clip_->name() + ": " + error);
    return false;
  }
  // Texture rows run from the bottom up; decoded rows from the top down.
  const int w = decoder_->width(), h = decoder_->height();
  std::vector<Color32> pixels(next->pixels.size());
  for (int row = 0; row < h; ++row)
    std::copy_n(next->pixels.begin() + static_cast<long>(row) * w, w, pixels.begin() + static_cast<long>(h - 1 - row) * w);
  texture_->SetPixels32(std::move(pixels));
  texture_->Apply();
  ++frame_;
  // A frame stays until one frame length after its own time: at 25 frames per second, the one at
  // 0.04 is replaced once time_ reaches 0.08.
  nextFrameTime_ = next->time + 1.0 / decoder_->frameRate();
  return true;
}

void VideoPlayer::Update() {
  if (!playing_ || !decoder_) return;
  // A long step can make several frames due: from time_ 0 and nextFrameTime_ 0.04, a step of 0.1
  // at 25 frames per second decodes the frames at 0.04 and 0.08 and stops with 0.12 as the next
  // due time.
  time_ += Time::deltaTime();
  // Only the newest due frame is uploaded; frames skipped on a slow frame are decoded, not drawn.
  bool more = true;
  while (more && time_ >= nextFrameTime_) more = ShowNextFrame();
  // After an error Fail has already told the listeners, so loopPointReached is not called for it.
  if (more || !decoder_) return;
  // If the rewind fails, playback ends as it does for a clip that does not loop.
  if (isLooping && decoder_->Rewind()) {
    time_ = 0;
    nextFrameTime_ = 0;
    frame_ = -1;
    StartAudio();
  } else {
    playing_ = false;
    ended_ = true;
  }
  // Called when the end is reached, looping or not. It comes last because the handler may call
  // Stop or SetClip and change the state used above.
  if (loopPointReached) loopPointReached(*this);
}

// The tracks are decoded whole before the first frame, since reading them rewinds the clip.
void VideoPlayer::PrepareAudio() {
  // The slot number is the track number. For a track the clip lacks, DecodeAudio gives null
  // without an error text, so nothing is logged and the source's earlier clip is replaced by none.
  // A failed track brings a warning, and the video still plays.
  for (size_t track = 0; track < audioTargets_.size(); ++track) {
    AudioSource* source = audioTargets_[track].Get();
    if (!source) continue;
    std::string error;
    auto clip = decoder_->DecodeAudio(static_cast<int>(track), &error);
    if (!clip && !error.empty()) EngineLog::Warning("VideoPlayer: " + error);
    source->SetClip(std::move(clip));
  }
}

void VideoPlayer::StartAudio() {
  for (auto& target : audioTargets_) {
    if (!target || !target->clip()) continue;
    target->Stop();
    target->Play();
  }
}

void VideoPlayer::OnPostRender(Camera& camera) {
  // frame_ is -1 after Stop until a new frame is decoded, which keeps the old picture in the
  // texture from being drawn.
  if (renderMode != RenderMode::CameraNearPlane || !texture_ || frame_ < 0) return;
  Graphics::Blit(texture_.get(), camera.targetTexture().get());
}

void VideoPlayer::ShowOnRenderer() {
  if (renderMode != RenderMode::MaterialOverride || !gameObject()) return;
  if (auto* renderer = gameObject()->GetComponent<Renderer>(); renderer && renderer->sharedMaterial())
    renderer->material()->SetMainTexture(texture_);
}

// Takes tracks 0 to 63 and ignores others. Setting track 2 first makes three slots, two of them
// empty, which the loops over the targets skip. A source set after Prepare gets its audio when the
// clip is next opened.
void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
  if (track < 0 || track > 63) return;
  if (audioTargets_.size() <= static_cast<size_t>(track)) audioTargets_.resize(static_cast<size_t>(track) + 1);
  audioTargets_[static_cast<size_t>(track)] = source;
}

AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= audioTargets_.size()) return nullptr;
  return audioTargets_[static_cast<size_t>(track)].Get();
}

// This and the next two values come from the open decoder, so they are 0 before Prepare and after
// an error.
int VideoPlayer::audioTrackCount() const { return decoder_ ? decoder_->audioTrackCount() : 0; }
long VideoPlayer::frameCount() const { return decoder_ ? decoder_->frameCount() : 0; }
double VideoPlayer::length() const { return decoder_ ? decoder_->length() : 0; }
// Width and height come from the texture, so they remain after the decoder is gone.
int VideoPlayer::width() const { return texture_ ? texture_->width() : 0; }
int VideoPlayer::height() const { return texture_ ? texture_->height() : 0; }

void VideoPlayer::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::Instance().Register<VideoPlayer>("VideoPlayer");
  auto& fields = ComponentFields::Instance();
  fields.Add("VideoPlayer", {"playOnAwake",
                             [](Component& c, const Json& j, const FieldReader&) {
                               static_cast<VideoPlayer&>(c).playOnAwake = ComponentFields::FromJson<bool>(j);
                             },
                             [](const Component& c, const FieldWriter&) {
                               return Json(static_cast<const VideoPlayer&>(c).playOnAwake);
                             }});
  fields.Add("VideoPlayer", {"isLooping",
                             [](Component& c, const Json& j, const FieldReader&) {
                               static_cast<VideoPlayer&>(c).isLooping = ComponentFields::FromJson<bool>(j);
                             },
                             [](const Component& c, const FieldWriter&) {
                               return Json(static_cast<const VideoPlayer&>(c).isLooping);
                             }});
  fields.Add("VideoPlayer", {"renderMode",
                             [](Component& c, const Json& j, const FieldReader&) {
                               // Clamped before the cast, so a stored 7 becomes 2 and the enum
                               // gets no number outside 0 to 2.
                               int mode = std::clamp(ComponentFields::FromJson<int>(j), 0, 2);
                               static_cast<VideoPlayer&>(c).renderMode = static_cast<RenderMode>(mode);
                             },
                             [](const Component& c, const FieldWriter&) {
                               return Json(static_cast<int>(static_cast<const VideoPlayer&>(c).renderMode));
                             }});
  fields.Add("VideoPlayer", {"clip",
                             [](Component& c, const Json& j, const FieldReader& r) {
                               // Goes through SetClip so that a running clip is stopped and its
                               // decoder dropped. An asset of another type casts to null, which
                               // leaves the player without a clip.
                               static_cast<VideoPlayer&>(c).SetClip(
                                   std::dynamic_pointer_cast<VideoClip>(r.ResolveAsset(j, AssetType::VideoClip)));
                             },
                             [](const Component& c, const FieldWriter& w) {
                               return w.AssetRef(static_cast<const VideoPlayer&>(c).clip());
                             }});
}

}  // namespace engine
