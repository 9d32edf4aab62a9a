/*
 * Turns a sound name into a clip and the clip into an audio source, which stays in a table under
 * that name until it is stopped, faded out or cleared. Effects enter through Play, which the sound
 * switch guards; music tracks go from musicQueue_ straight into PlayInternal, so that switch
 * leaves them alone. A source whose clip is still loading is started later by the WaitPlay
 * coroutine, and fades are coroutines too. Sources that leave the tables while still sounding go
 * to untracked_, which Update sweeps.
 */
#include "client/sound/SoundManager.h"

#include <algorithm>

#include "client/assets/BundleManager.h"
#include "client/util/Logger.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

namespace HelpLuaCommon::Sound {
namespace {

SoundManager* g_instance = nullptr;

std::shared_ptr<engine::AudioClip> bundleClip(const std::string& name) {
  return AssetsRes::BundleManager::Instance().GetAsset<engine::AudioClip>(name, engine::AssetType::AudioClip);
}

SoundManager::ClipSource& clipSource() {
  static SoundManager::ClipSource source = &bundleClip;
  return source;
}

const char* stateName(engine::AudioDataLoadState state) {
  switch (state) {
    case engine::AudioDataLoadState::Unloaded: return "Unloaded";
    case engine::AudioDataLoadState::Loading: return "Loading";
    case engine::AudioDataLoadState::Loaded: return "Loaded";
    case engine::AudioDataLoadState::Failed: return "Failed";
  }
  return "Unknown";
}

bool playing(const engine::Ref<engine::AudioSource>& source) {
  engine::AudioSource* s = source.Get();
  return s && s->isPlaying();
}

}  // namespace

// The queue's constructor only stores the reference; it must not call the manager, whose tables
// are declared after the queue and do not exist yet. The manager built last becomes the instance.
SoundManager::SoundManager() : musicQueue_(*this) { g_instance = this; }

SoundManager::~SoundManager() {
  // An older manager that dies after a newer one was built must not clear the newer one's entry.
  if (g_instance == this) g_instance = nullptr;
}

SoundManager* SoundManager::Instance() { return g_instance; }

void SoundManager::RegisterType() { engine::ComponentRegistry::Instance().Register<SoundManager>("SoundManager"); }

void SoundManager::SetClipSource(ClipSource source) { clipSource() = source ? std::move(source) : &bundleClip; }

// --- life ---------------------------------------------------------------------------------------

void SoundManager::Start() { EnsureRoot(); }

// Creates the root on demand, so a play that comes before Start works and a lost root is replaced.
// A destroyed manager gets none, and CreateSource then returns no source.
engine::GameObject* SoundManager::EnsureRoot() {
  if (engine::GameObject* root = soundRoot_.Get()) return root;
  if (!gameObject() || IsDestroyed()) return nullptr;
  engine::GameObject* root = world()->CreateGameObject("Sound", transform());
  soundRoot_ = root;
  return root;
}

void SoundManager::OnDestroy() {
  Clear();
  if (engine::GameObject* root = soundRoot_.Get()) world()->DestroyImmediate(root);
  soundRoot_ = nullptr;
  if (g_instance == this) g_instance = nullptr;
}

void SoundManager::Update() {
  if (!untracked_.empty()) SweepUntracked();
}

void SoundManager::SweepUntracked() {
  std::erase_if(untracked_, [this](const SourceRef& source) {
    if (playing(source)) return false;
    DestroySource(source.Get());
    return true;
  });
}

// --- switches -----------------------------------------------------------------------------------

void SoundManager::SetSoundEnable(bool enable) {
  if (enable == soundEnable_) return;
  soundEnable_ = enable;
  // Turning sound off spares the current music track; turning it on again restarts none of the
  // dropped loops.
  if (!enable) ClearLoopsAndStopped();
}

void SoundManager::SetMusicEnable(bool enable) {
  if (enable == musicEnable_) return;
  musicEnable_ = enable;
  if (enable) musicQueue_.Resume();
  else musicQueue_.Pause();
}

// --- clips and sources --------------------------------------------------------------------------

std::shared_ptr<engine::AudioClip> SoundManager::GetClip(const std::string& name) {
  // A cached clip that was destroyed is fetched again. Failures are not cached, so a missing name
  // is looked up and warned about on each call.
  if (auto it = clipCache_.find(name); it != clipCache_.end() && it->second && !it->second->IsDestroyed())
    return it->second;
  if (auto clip = clipSource()(name)) {
    clipCache_[name] = clip;
    return clip;
  }
  Logger::LogWarning("Sound does not exist: " + name);
  return nullptr;
}

// The clip must not be null. While its samples are not loaded the source is returned silent and
// WaitPlay starts it later. A failed clip gets no source, so callers must expect nullptr.
engine::AudioSource* SoundManager::CreateSource(float volume, bool loop, const std::shared_ptr<engine::AudioClip>& clip) {
  const engine::AudioDataLoadState state = clip->loadState();
  if (state == engine::AudioDataLoadState::Failed) {
    Logger::LogWarning("Clip cannot play: " + clip->name() + ". State: " + stateName(state));
    return nullptr;
  }
  engine::GameObject* root = EnsureRoot();
  if (!root) return nullptr;
  auto* source = root->AddComponent<engine::AudioSource>();
  source->SetVolume(volume);
  source->SetLoop(loop);
  source->SetClip(clip);
  if (state == engine::AudioDataLoadState::Loaded) source->Play();
  else StartCoroutine(WaitPlay(source, clip));
  return source;
}

engine::Routine SoundManager::WaitPlay(SourceRef source, std::shared_ptr<engine::AudioClip> clip) {
  for (;;) {
    const engine::AudioDataLoadState state = clip->loadState();
    if (state == engine::AudioDataLoadState::Loaded) {
      if (engine::AudioSource* s = source.Get()) s->Play();
      co_return;
    }
    if (state == engine::AudioDataLoadState::Failed) {
      Logger::LogWarning("Clip failed to load: " + clip->name());
      co_return;
    }
    // Samples that Stop unloaded are requested again here; the later turns of the loop wait for
    // them frame by frame.
    if (state == engine::AudioDataLoadState::Unloaded) clip->LoadAudioData();
    if (!source) {
      Logger::LogWarning("Sound destroyed: " + clip->name());
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void SoundManager::DestroySource(engine::AudioSource* source) {
  if (!source || source->IsDestroyed()) return;
  source->Stop();
  source->SetClip(nullptr);
  if (engine::World* w = source->world()) w->DestroyImmediate(source);
}

// --- playing ------------------------------------------------------------------------------------

void SoundManager::Warm(const std::string& name) {
  if (soundEnable_) GetClip(name);
}

void SoundManager::Play(const std::string& name, bool loop, float volume, bool unique) {
  if (soundEnable_) PlayInternal(name, loop, volume, unique);
}

engine::AudioSource* SoundManager::PlayInternal(const std::string& name, bool loop, float volume, bool unique) {
  auto clip = GetClip(name);
  if (!clip) return nullptr;
  if (loop) {
    if (loopSources_.count(name)) return nullptr;
    engine::AudioSource* source = CreateSource(volume, true, clip);
    loopSources_[name] = source;
    return source;
  }
  auto& queue = oneShotQueues_[name];
  engine::AudioSource* reuse = nullptr;
  while (!queue.empty()) {
    engine::AudioSource* oldest = queue.front().Get();
    if (oldest && oldest->isPlaying()) {
      // Only the oldest sounding source is asked. When it is 0.05 s into its clip a new play is
      // refused; at 0.2 s a second, overlapping source may start, unless unique is set.
      if (unique || oldest->time() < 0.1f) return nullptr;
      break;
    }
    // Of several finished sources only the last one popped is kept: with three, the first two are
    // destroyed and the third is started again.
    DestroySource(reuse);
    reuse = oldest;  // none when something else destroyed it: then nothing to reuse
    queue.pop_front();
  }
  engine::AudioSource* source = nullptr;
  if (!reuse) {
    source = CreateSource(volume, false, clip);
  } else {
    reuse->SetVolume(volume);
    reuse->Play();
    source = reuse;
  }
  // Appending at the back keeps the queue in order of start, which the check of its front relies
  // on.
  if (source) queue.emplace_back(source);
  return source;
}

// One-shots win over a loop of the same name. The lookup also changes the table: finished sources
// at the front of the queue are destroyed on the way to one that sounds.
engine::AudioSource* SoundManager::GetSound(const std::string& name) {
  if (auto it = oneShotQueues_.find(name); it != oneShotQueues_.end()) {
    auto& queue = it->second;
    while (!queue.empty()) {
      if (playing(queue.front())) return queue.front().Get();
      DestroySource(queue.front().Get());
      queue.pop_front();
    }
  }
  auto loop = loopSources_.find(name);
  return loop == loopSources_.end() ? nullptr : loop->second.Get();
}

bool SoundManager::StillSounding(const engine::AudioClip& clip, const std::string& name) const {
  // A loop counts as long as its source exists, playing or not, since it may still be waiting for
  // its samples.
  if (auto loop = loopSources_.find(name); loop != loopSources_.end() && loop->second) return true;
  return std::any_of(untracked_.begin(), untracked_.end(), [&clip](const SourceRef& source) {
    return playing(source) && source->clip().get() == &clip;
  });
}

// A name held by both tables loses only its one-shots; a second call then takes the loop. The clip
// stays cached even when its samples are unloaded, so the next play loads them again through
// WaitPlay.
void SoundManager::Stop(const std::string& name) {
  if (auto it = oneShotQueues_.find(name); it != oneShotQueues_.end()) {
    for (auto& source : it->second) DestroySource(source.Get());
    oneShotQueues_.erase(it);
  } else if (auto loop = loopSources_.find(name); loop != loopSources_.end()) {
    DestroySource(loop->second.Get());
    loopSources_.erase(loop);
  }
  // The loop of the same name (left by a stop of its one-shots) must not lose its samples mid-play.
  if (auto cached = clipCache_.find(name); cached != clipCache_.end() && cached->second)
    if (!StillSounding(*cached->second, name)) cached->second->UnloadAudioData();
}

engine::Coroutine SoundManager::FadeOut(const std::string& name) { return StartCoroutine(FadeOutInternal(name)); }

// The source is chosen once, at the start. A name without a sound goes straight to Stop.
engine::Routine SoundManager::FadeOutInternal(std::string name) {
  SourceRef source = GetSound(name);
  for (;;) {
    engine::AudioSource* s = source.Get();
    if (!s || s->volume() <= 0) {
      Stop(name);
      co_return;
    }
    // Volume falls by 1 per second: from 0.6, at 0.02 s a frame, the fade takes about 30 frames.
    s->SetVolume(s->volume() - static_cast<float>(world()->time().deltaTime));
    co_await engine::NextFrame{};
  }
}

// --- music --------------------------------------------------------------------------------------

void SoundManager::PlayBkMusic(const std::string& name, float interval) {
  // A single name forms a ring of one, so the track repeats after each interval. With music off
  // the list is only stored, and SetMusicEnable starts it later.
  musicQueue_.Play({name}, interval, false, musicEnable_);
}

void SoundManager::PlayBkMusic2(const std::string& name1, const std::string& name2, float interval, bool shuffle) {
  musicQueue_.Play({name1, name2}, interval, shuffle, musicEnable_);
}

void SoundManager::StopBkMusic() { musicQueue_.Stop(); }

// --- clearing -----------------------------------------------------------------------------------

void SoundManager::ClearLoopsAndStopped() {
  // The active track is held aside while the tables are emptied and then put back, so the music
  // coroutine can still stop it by name.
  const std::optional<std::string> active = musicQueue_.GetActiveName();
  std::optional<SourceRef> activeLoop;
  for (auto& [name, source] : loopSources_) {
    if (active && name == *active) activeLoop = source;
    else DestroySource(source.Get());
  }
  loopSources_.clear();
  if (activeLoop) loopSources_[*active] = *activeLoop;

  std::optional<std::deque<SourceRef>> activeQueue;
  for (auto& [name, queue] : oneShotQueues_) {
    if (active && name == *active) {
      activeQueue = std::move(queue);
      continue;
    }
    while (!queue.empty() && !playing(queue.front())) {
      DestroySource(queue.front().Get());
      queue.pop_front();
    }
    // What still sounds plays to its end; then the sweep destroys it instead of leaving it on the root.
    for (auto& source : queue)
      if (source) untracked_.push_back(source);
  }
  oneShotQueues_.clear();
  if (activeQueue) oneShotQueues_[*active] = std::move(*activeQueue);
  // Finished sources that sat behind a sounding one were moved to untracked_ too; this removes
  // them now rather than at the next Update.
  SweepUntracked();
}

void SoundManager::Clear() {
  for (auto& [name, source] : loopSources_) DestroySource(source.Get());
  loopSources_.clear();
  for (auto& [name, queue] : oneShotQueues_)
    for (auto& source : queue) DestroySource(source.Get());
  oneShotQueues_.clear();
  for (auto& source : untracked_) DestroySource(source.Get());
  untracked_.clear();
  clipCache_.clear();
  // With the tables already empty the music has no source left to fade, so its fade ends at the
  // first step.
  musicQueue_.Stop();
}

}  // namespace HelpLuaCommon::Sound
