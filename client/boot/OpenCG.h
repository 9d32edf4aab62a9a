#pragma once
// Plays the opening video "VAZ" from the built-in resources on the scene's video player, its
// sound through an audio source added for it, and then goes on to the next scene. A missing or
// broken clip goes on at once.
#include <string>

#include "client/script/LuaBehaviour.h"
#include "engine/core/Object.h"

namespace engine {
class VideoPlayer;
}

class OpenCG : public HelpLuaCommon::LuaBehaviour {
 public:
  static constexpr const char* kClipName = "VAZ";

  std::string_view TypeName() const override { return "OpenCG"; }
  bool IsA(std::string_view name) const override { return name == "OpenCG" || LuaBehaviour::IsA(name); }

  engine::Ref<engine::VideoPlayer> video;
  // Where the app goes when the video ends or cannot play.
  std::string nextScene = "Initial";
  bool leaving() const { return leaving_; }

  static void RegisterType();

 protected:
  void Awake() override;

 private:
  void GoOn();
  bool leaving_ = false;
};
