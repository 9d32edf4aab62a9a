/*
 * Keeps a list of audio sources per world and drives it from one AfterUpdates hook in that world.
 * Each run either hands the whole list to the installed backend or, without one, calls Advance on
 * every source. Volume, pause state and backend are shared by all worlds. The hook exists only
 * while its world has sources in the list.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// A hook of 0 means that none is registered yet.
struct WorldSources {
  int hook = 0;
  std::vector<AudioSource*> sources;
};

std::unordered_map<const World*, WorldSources>& worlds() {
  static std::unordered_map<const World*, WorldSources> map;
  return map;
}

float masterVolume = 1;
bool mixerPaused = false;

std::shared_ptr<AudioBackend>& device() {
  static std::shared_ptr<AudioBackend> backend;
  return backend;
}

// While the mixer is paused neither the backend's Update nor Advance runs, so playback positions
// stand still.
void advanceWorld(const World* world) {
  auto it = worlds().find(world);
  if (it == worlds().end() || mixerPaused) return;
  const double dt = world->time().unscaledDeltaTime;
  auto sources = it->second.sources;  // a source may stop and leave while advancing
  // The local shared_ptr keeps the backend alive through Update even if it is replaced meanwhile.
  if (auto backend = device()) {
    backend->Update(sources, dt);
    return;
  }
  for (AudioSource* s : sources) s->Advance(dt);
}

}  // namespace

// Adding a source twice has no further effect.
void AudioMixer::Add(AudioSource* source) {
  World* world = source->world();
  auto& entry = worlds()[world];
  if (std::find(entry.sources.begin(), entry.sources.end(), source) == entry.sources.end())
    entry.sources.push_back(source);
  if (!entry.hook) entry.hook = world->AddHook(FramePhase::AfterUpdates, [world] { advanceWorld(world); });
}

void AudioMixer::Remove(AudioSource* source) {
  World* world = source->world();
  auto it = worlds().find(world);
  if (it == worlds().end()) return;
  // The device lets go of its voice while the source is still a valid object.
  if (device()) device()->Release(*source);
  auto& list = it->second.sources;
  list.erase(std::remove(list.begin(), list.end(), source), list.end());
  // Erasing the entry along with its hook makes a later Add register a new one.
  if (list.empty()) {
    world->RemoveHook(it->second.hook);
    worlds().erase(it);
  }
}

std::vector<AudioSource*> AudioMixer::Sources(const World* world) {
  auto it = worlds().find(world);
  return it == worlds().end() ? std::vector<AudioSource*>{} : it->second.sources;
}

float AudioMixer::volume() { return masterVolume; }
void AudioMixer::SetVolume(float volume) {
  masterVolume = std::clamp(volume, 0.0f, 1.0f);
  if (device()) device()->SetVolume(masterVolume);
}
bool AudioMixer::paused() { return mixerPaused; }
void AudioMixer::SetPaused(bool paused) {
  mixerPaused = paused;
  if (device()) device()->SetPaused(paused);
}

void AudioMixer::SetBackend(std::shared_ptr<AudioBackend> backend) {
  if (backend) {
    // A new backend gets the current volume and pause state before it becomes reachable through
    // device().
    backend->SetVolume(masterVolume);
    backend->SetPaused(mixerPaused);
  }
  device() = std::move(backend);
}

const std::shared_ptr<AudioBackend>& AudioMixer::backend() { return device(); }

double AudioMixer::OutputTime() {
  if (device()) return device()->OutputTime();
  const World* world = World::Current();
  return world ? world->time().unscaledTime : 0.0;
}

}  // namespace engine
