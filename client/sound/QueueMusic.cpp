/*
 * Moves through a list of track names with one coroutine that runs on the manager. Play, Pause and
 * Resume stop or start that coroutine, and it alone advances activeIndex_, which Play and Pause
 * reset to -1 so that the next run begins at the first track.
 */
#include "client/sound/QueueMusic.h"

#include <utility>

#include "client/sound/SoundManager.h"
#include "engine/core/GameObject.h"

namespace HelpLuaCommon::Sound {

QueueMusic::QueueMusic(SoundManager& manager) : manager_(manager) {}

void QueueMusic::Play(std::vector<std::string> names, float interval, bool shuffle, bool start) {
  if (names_ && *names_ == names) return;  // before any shuffling
  // Only the first two names can change places: a draw of 0.7 swaps them, a draw of 0.3 does not.
  if (shuffle && names.size() > 1 && std::uniform_real_distribution<double>(0, 1)(random_) > 0.5)
    std::swap(names[0], names[1]);
  if (routine_) manager_.StopCoroutine(routine_);
  routine_ = {};
  // Must be read before names_ and activeIndex_ change, since the index refers to the old list.
  std::optional<std::string> previous = GetActiveName();
  names_ = std::move(names);
  interval_ = interval;
  activeIndex_ = -1;
  if (start) routine_ = manager_.StartCoroutine(FadeOutStart(std::move(previous)));
}

void QueueMusic::Pause() {
  if (routine_) manager_.StopCoroutine(routine_);
  routine_ = {};
  if (auto name = GetActiveName(); name && manager_.gameObject() && manager_.gameObject()->activeInHierarchy())
    manager_.FadeOut(*name);
  activeIndex_ = -1;
}

void QueueMusic::Stop() {
  Pause();
  names_.reset();
}

void QueueMusic::Resume() {
  // A routine the manager stopped (its object was deactivated) counts as none: the music goes on.
  if (!routine_.IsRunning() && names_) routine_ = manager_.StartCoroutine(FadeOutStart(GetActiveName()));
}

std::optional<std::string> QueueMusic::GetActiveName() const {
  if (activeIndex_ < 0 || !names_ || activeIndex_ >= static_cast<int>(names_->size())) return std::nullopt;
  return (*names_)[static_cast<size_t>(activeIndex_)];
}

engine::Routine QueueMusic::FadeOutStart(std::optional<std::string> previous) {
  if (previous) co_await manager_.FadeOut(*previous);
  for (;;) {
    if (!names_ || names_->empty()) co_return;  // nothing to play: index 0 does not exist
    if (++activeIndex_ >= static_cast<int>(names_->size())) activeIndex_ = 0;
    const std::string track = (*names_)[static_cast<size_t>(activeIndex_)];
    // Held weakly: Clear or Stop may destroy the source while this routine waits.
    engine::Ref<engine::AudioSource> source = manager_.PlayInternal(track, false, manager_.BkVolumn, true);
    co_await engine::Seconds{2};
    // The track is polled every 2 s: one that lasts 3 s is found ended at 4 s, and with an
    // interval of 5 the next starts at 9 s.
    for (;;) {
      engine::AudioSource* playing = source.Get();
      if (!playing || !playing->isPlaying()) break;
      co_await engine::Seconds{2};
    }
    // A finished one-shot stays in the manager's queue until this call destroys it and lets its
    // samples go.
    manager_.Stop(track);
    co_await engine::Seconds{interval_};
  }
}

}  // namespace HelpLuaCommon::Sound
