// Fonts and video as scripts see them.
#include "engine/assets/TrueTypeFont.h"
#include "engine/assets/VideoClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Texture2D.h"
#include "engine/luabind/LuaEngineBindings.h"
#include "engine/video/VideoPlayer.h"

namespace engine {
namespace {

std::shared_ptr<VideoClip> PlayerClip(VideoPlayer* p) { return p->clip(); }
void SetPlayerClip(VideoPlayer* p, std::shared_ptr<VideoClip> c) { p->SetClip(std::move(c)); }
bool PlayOnAwake(VideoPlayer* p) { return p->playOnAwake; }
void SetPlayOnAwake(VideoPlayer* p, bool on) { p->playOnAwake = on; }
bool Looping(VideoPlayer* p) { return p->isLooping; }
void SetLooping(VideoPlayer* p, bool on) { p->isLooping = on; }
int Mode(VideoPlayer* p) { return static_cast<int>(p->renderMode); }
// Out-of-range modes fall back to 0 instead of throwing as the camera's clear flags do: 2 stays 2,
// while 3 and -1 become 0. The upper limit must grow along with the render modes.
void SetMode(VideoPlayer* p, int m) { p->renderMode = static_cast<VideoPlayer::RenderMode>(m < 0 || m > 2 ? 0 : m); }
void SetAudioTarget(VideoPlayer* p, int track, AudioSource* s) { p->SetTargetAudioSource(track, s); }
AudioSource* AudioTarget(VideoPlayer* p, int track) { return p->GetTargetAudioSource(track); }
// Assigning replaces the previous handler, and an empty function clears it. The test on f matters:
// wrapped in the lambda, an empty function would look like a real handler and throw
// std::bad_function_call when the event fired. The lambda keeps its own copy of f and turns the
// player reference into the pointer that scripts take.
void SetPrepared(VideoPlayer* p, std::function<void(VideoPlayer*)> f) {
  p->prepareCompleted = f ? VideoPlayer::Event([f](VideoPlayer& v) { f(&v); }) : nullptr;
}
void SetStarted(VideoPlayer* p, std::function<void(VideoPlayer*)> f) {
  p->started = f ? VideoPlayer::Event([f](VideoPlayer& v) { f(&v); }) : nullptr;
}
void SetLoopPoint(VideoPlayer* p, std::function<void(VideoPlayer*)> f) {
  p->loopPointReached = f ? VideoPlayer::Event([f](VideoPlayer& v) { f(&v); }) : nullptr;
}
// Like the handlers above, but also hands the script its own copy of the error message.
void SetError(VideoPlayer* p, std::function<void(VideoPlayer*, std::string)> f) {
  p->errorReceived = f ? VideoPlayer::ErrorEvent([f](VideoPlayer& v, const std::string& m) { f(&v, m); }) : nullptr;
}
int FrameOf(VideoPlayer* p) { return static_cast<int>(p->frame()); }
int FrameCountOf(VideoPlayer* p) { return static_cast<int>(p->frameCount()); }

}  // namespace

// Expects Object and Behaviour to be registered already, which is why Register calls it at its
// end. The four event handlers are bound as setters only, so a script can assign them but not read
// them back.
void LuaEngineBindings::RegisterMedia(LuaRegistrar& reg) {
  reg.Class<TrueTypeFont>("engine.Font").Base<Object>();
  reg.Class<VideoClip>("engine.VideoClip").Base<Object>();
  // These values must match VideoPlayer::RenderMode, which Mode and SetMode cast to and from, and
  // the 0 to 2 range that SetMode accepts.
  reg.Enum("engine.VideoRenderMode", {{"APIOnly", 0}, {"MaterialOverride", 1}, {"CameraNearPlane", 2}});
  reg.Class<VideoPlayer>("engine.VideoPlayer")
      .Base<Behaviour>()
      .Property<&PlayerClip, &SetPlayerClip>("clip")
      .Property<&PlayOnAwake, &SetPlayOnAwake>("playOnAwake")
      .Property<&Looping, &SetLooping>("isLooping")
      .Property<&Mode, &SetMode>("renderMode")
      .Getter<&VideoPlayer::isPrepared>("isPrepared")
      .Getter<&VideoPlayer::isPlaying>("isPlaying")
      .Getter<&VideoPlayer::time>("time")
      .Getter<&FrameOf>("frame")
      .Getter<&FrameCountOf>("frameCount")
      .Getter<&VideoPlayer::length>("length")
      .Getter<&VideoPlayer::width>("width")
      .Getter<&VideoPlayer::height>("height")
      .Getter<&VideoPlayer::texture>("texture")
      .Getter<&VideoPlayer::audioTrackCount>("audioTrackCount")
      .Method<&VideoPlayer::Prepare>("Prepare")
      .Method<&VideoPlayer::Play>("Play")
      .Method<&VideoPlayer::Pause>("Pause")
      .Method<&VideoPlayer::Stop>("Stop")
      .Method<&SetAudioTarget>("SetTargetAudioSource")
      .Method<&AudioTarget>("GetTargetAudioSource")
      .Setter<&SetPrepared>("prepareCompleted")
      .Setter<&SetStarted>("started")
      .Setter<&SetLoopPoint>("loopPointReached")
      .Setter<&SetError>("errorReceived");
}

}  // namespace engine
