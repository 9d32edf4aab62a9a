#pragma once
// The one component that plays the game's sound effects and music. Clips come from the bundles
// once and stay cached by name; every source it makes is an audio source on its child object
// "Sound". Looping sounds: at most one per name. One-shot sounds: a first-in first-out queue per
// name whose finished sources are reused, and a new play is refused while the oldest playing one
// began less than 0.1 s ago (or at all, when unique). Music is the queue of QueueMusic, whose
// tracks play as one-shot sounds of this manager.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/sound/QueueMusic.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace HelpLuaCommon::Sound {

class SoundManager : public engine::Behaviour {
 public:
  SoundManager();
  ~SoundManager() override;

  std::string_view TypeName() const override { return "SoundManager"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "SoundManager" || Behaviour::IsA(typeName);
  }
  static void RegisterType();

  // The live manager, or none once it is destroyed.
  static SoundManager* Instance();

  // Where clips come from: the bundle manager, unless a test or tool says otherwise (none: the bundle manager).
  using ClipSource = std::function<std::shared_ptr<engine::AudioClip>(const std::string& name)>;
  static void SetClipSource(ClipSource source);

  // Volume (0 to 1) each music track starts at; a change leaves a playing track alone.
  float BkVolumn = 0.6f;
  bool SoundEnable() const { return soundEnable_; }
  void SetSoundEnable(bool enable);
  bool MusicEnable() const { return musicEnable_; }
  void SetMusicEnable(bool enable);

  void Warm(const std::string& name);
  void Play(const std::string& name, bool loop, float volume, bool unique);
  void Stop(const std::string& name);
  engine::AudioSource* GetSound(const std::string& name);
  void PlayBkMusic(const std::string& name, float interval);
  void PlayBkMusic2(const std::string& name1, const std::string& name2, float interval, bool shuffle);
  void StopBkMusic();
  // Keeps the music track that plays now and drops every other loop and every stopped one-shot.
  void ClearLoopsAndStopped();
  // Destroys every source, empties every table and the clip cache, stops the music.
  void Clear();

  // For the music queue: starts a sound and returns its source (none when refused or missing);
  // fades a name out over as many seconds as its volume, then stops it.
  engine::AudioSource* PlayInternal(const std::string& name, bool loop, float volume, bool unique);
  engine::Coroutine FadeOut(const std::string& name);

  QueueMusic& musicQueue() { return musicQueue_; }
  engine::GameObject* soundRoot() const { return soundRoot_.Get(); }
  // Sources still sounding that no table tracks any more; each goes once it has stopped.
  size_t untrackedCount() const { return untracked_.size(); }

  void Update() override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  using SourceRef = engine::Ref<engine::AudioSource>;

  std::shared_ptr<engine::AudioClip> GetClip(const std::string& name);
  engine::AudioSource* CreateSource(float volume, bool loop, const std::shared_ptr<engine::AudioClip>& clip);
  engine::Routine WaitPlay(SourceRef source, std::shared_ptr<engine::AudioClip> clip);
  engine::Routine FadeOutInternal(std::string name);
  engine::GameObject* EnsureRoot();
  void DestroySource(engine::AudioSource* source);
  bool StillSounding(const engine::AudioClip& clip, const std::string& name) const;
  void SweepUntracked();

  bool soundEnable_ = true;
  bool musicEnable_ = true;
  engine::Ref<engine::GameObject> soundRoot_;
  QueueMusic musicQueue_;
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> clipCache_;
  // A name may map to none: a looping play whose clip could not play blocks the name until stopped.
  std::unordered_map<std::string, SourceRef> loopSources_;
  std::unordered_map<std::string, std::deque<SourceRef>> oneShotQueues_;
  std::vector<SourceRef> untracked_;
};

}  // namespace HelpLuaCommon::Sound
