/*
 * Holds the playback state of one source and the rules for changing it. Each restart or jump moves
 * playCount_ on, which is how a device notices it, while Advance moves the position when no device
 * does.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip_ == clip) return;
  Stop();
  clip_ = std::move(clip);
  ++playCount_;
}

void AudioSource::SetVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

void AudioSource::SetTime(float seconds) {
  const float length = clip_ ? clip_->length() : 0.0f;
  time_ = std::clamp(seconds, 0.0f, length);
  ++playCount_;
}

void AudioSource::Play() {
  if (!clip_) return;
  // A load done at once may already have failed by the next line; a background load leaves the
  // state at Loading, and the source counts as playing meanwhile.
  if (clip_->loadState() == AudioDataLoadState::Unloaded) clip_->LoadAudioData();
  if (clip_->loadState() == AudioDataLoadState::Failed) return;
  playing_ = true;
  paused_ = false;
  time_ = 0;
  ++playCount_;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  ++playCount_;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Advance(double seconds) {
  if (!playing_ || paused_ || !clip_) return;
  const AudioDataLoadState state = clip_->loadState();
  if (state == AudioDataLoadState::Loading) return;  // starts once loaded
  if (state != AudioDataLoadState::Loaded) {
    Stop();
    return;
  }
  const double length = clip_->length();
  double t = time_ + seconds * std::fabs(pitch_);
  // Must come before the wrap below, since fmod by zero gives NaN.
  if (length <= 0) {
    Stop();
    return;
  }
  if (t >= length) {
    if (!loop_) {
      Stop();
      return;
    }
    // With a 2 s looping clip, 2.1 s wraps to 0.1 s.
    t = std::fmod(t, length);
  }
  time_ = static_cast<float>(t);
}

void AudioSource::OnEnable() {
  AudioMixer::Add(this);
  // Only the first enabling can start playback by itself.
  if (pendingPlayOnAwake_) {
    pendingPlayOnAwake_ = false;
    if (playOnAwake_) Play();
  }
}

void AudioSource::OnDisable() {
  AudioMixer::Remove(this);
  Stop();
}

}  // namespace engine
