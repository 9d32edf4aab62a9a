#include "client/sound/SoundManager.h"

namespace HelpLuaCommon::Sound {

SoundManager* SoundManager::Instance() {
  static SoundManager instance;
  return &instance;
}

void SoundManager::Clear() { ++clearCount_; }

void SoundManager::ClearLoopsAndStopped() {}

}  // namespace HelpLuaCommon::Sound
