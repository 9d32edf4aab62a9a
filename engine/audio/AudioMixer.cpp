#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace engine {
namespace {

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

void advanceWorld(const World* world) {
  auto it = worlds().find(world);
  if (it == worlds().end() || mixerPaused) return;
  const double dt = world->time().unscaledDeltaTime;
  auto sources = it->second.sources;  // a source may stop and leave while advancing
  for (AudioSource* s : sources) s->Advance(dt);
}

}  // namespace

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
  auto& list = it->second.sources;
  list.erase(std::remove(list.begin(), list.end(), source), list.end());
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
void AudioMixer::SetVolume(float volume) { masterVolume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioMixer::paused() { return mixerPaused; }
void AudioMixer::SetPaused(bool paused) { mixerPaused = paused; }

}  // namespace engine
