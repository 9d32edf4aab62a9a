#pragma once
// The sound manager as far as start-up needs it: the boot and the resource manager clear it.
// Playback (effects, background music and its queue) comes with the sound subsystem.

namespace HelpLuaCommon::Sound {

class SoundManager {
 public:
  static SoundManager* Instance();

  // Stops and forgets all sounds.
  void Clear();
  // Forgets looping sounds and sounds that have stopped, before a scene loads.
  void ClearLoopsAndStopped();

  int clearCount() const { return clearCount_; }

 private:
  int clearCount_ = 0;
};

}  // namespace HelpLuaCommon::Sound
