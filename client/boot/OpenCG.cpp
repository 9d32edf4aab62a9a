#include "client/boot/OpenCG.h"

#include "client/util/Logger.h"
#include "engine/assets/ComponentFields.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/VideoClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/video/VideoPlayer.h"

void OpenCG::Awake() {
  LuaBehaviour::Awake();
  engine::VideoPlayer* player = video.Get();
  auto clip = engine::Resources::Load<engine::VideoClip>(kClipName, engine::AssetType::VideoClip);
  if (!player || !clip) {
    Logger::LogWarning(std::string("OpenCG: ") + (player ? "no clip " + std::string(kClipName) : "no video player"));
    GoOn();
    return;
  }
  player->SetClip(std::move(clip));
  auto* audio = player->gameObject()->AddComponent<engine::AudioSource>();
  player->SetTargetAudioSource(0, audio);
  engine::Ref<OpenCG> self(this);
  player->errorReceived = [self](engine::VideoPlayer&, const std::string&) {
    if (self) self->GoOn();
  };
  player->loopPointReached = [self](engine::VideoPlayer&) {
    if (self) self->GoOn();
  };
  player->Play();
}

void OpenCG::GoOn() {
  if (leaving_) return;
  leaving_ = true;
  // Loaded over the next frames: the video's own callbacks may still be running now.
  engine::SceneManager::LoadSceneAsync(nextScene, world());
}

void OpenCG::RegisterType() {
  engine::VideoPlayer::RegisterComponentType();
  engine::ComponentRegistry::Instance().Register<OpenCG>("OpenCG");
  auto& fields = engine::ComponentFields::Instance();
  fields.Add("OpenCG", {"video",
                        [](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                          static_cast<OpenCG&>(c).video = dynamic_cast<engine::VideoPlayer*>(r.ResolveComponent(j));
                        },
                        [](const engine::Component& c, const engine::FieldWriter& w) {
                          return w.RefTo(static_cast<const OpenCG&>(c).video.Get());
                        }});
  fields.Add("OpenCG", {"nextScene",
                        [](engine::Component& c, const engine::Json& j, const engine::FieldReader&) {
                          if (j.is_string()) static_cast<OpenCG&>(c).nextScene = j.get<std::string>();
                        },
                        [](const engine::Component& c, const engine::FieldWriter&) {
                          return engine::Json(static_cast<const OpenCG&>(c).nextScene);
                        }});
}
