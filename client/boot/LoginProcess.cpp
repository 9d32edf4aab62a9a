#include "client/boot/LoginProcess.h"

#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/AtlasSprite.h"

void LoginProcess::Awake() {
  // Wide screens (4:3 and the like) need a narrower view to show the same scene.
  int w = engine::Screen::width(), h = engine::Screen::height();
  if (w > 0 && static_cast<float>(h) / static_cast<float>(w) <= 1.4f) {
    if (engine::World* world = this->world())
      if (engine::GameObject* go = world->FindWithTag("MainCamera"))
        if (auto* camera = go->GetComponent<engine::Camera>()) camera->SetFieldOfView(15);
  }
}

void LoginProcess::Initialise() {
  fullWidth_ = kFullWidth;
  if (auto* sprite = processUI.Get()) barStart_ = sprite->transform()->localPosition();
}

void LoginProcess::SetProcess(float p) {
  if (fullWidth_ == 0) return;
  currentWidth_ = static_cast<float>(kFullWidth) * p;
  Place();
}

void LoginProcess::IncreaseStepProcess() {
  currentWidth_ += 2;
  Place();
}

void LoginProcess::Place() {
  if (auto* effect = processEffect.Get()) effect->transform()->SetLocalPosition({currentWidth_, 0, 0});
  if (auto* sprite = processUI.Get()) sprite->SetWidth(static_cast<int>(currentWidth_));
}

void LoginProcess::LateUpdate() {
  if (fullWidth_ == 0) Initialise();
  lightTime_ += static_cast<float>(engine::Time::deltaTime()) * (phase_ * phase_ * 0.1f + 0.02f);
  phase_ = lightTime_ / ((static_cast<float>(kFullWidth) - currentWidth_) * 0.0001f + 0.04f);
  if (phase_ <= 0.9f) {
    if (auto* light = processLight.Get())
      light->SetLocalPosition({barStart_.x + (phase_ + 0.05f) * currentWidth_, barStart_.y, barStart_.z});
  } else {
    phase_ = 0;
    lightTime_ = 0;
  }
}

void LoginProcess::RegisterType() {
  engine::ComponentRegistry::Instance().Register<LoginProcess>("LoginProcess");
  auto& fields = engine::ComponentFields::Instance();
  auto objectField = [&](const char* name, engine::Ref<engine::GameObject> LoginProcess::*member) {
    fields.Add("LoginProcess",
               {name,
                [member](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                  static_cast<LoginProcess&>(c).*member = r.ResolveObject(j);
                },
                [member](const engine::Component& c, const engine::FieldWriter& w) {
                  return w.RefTo((static_cast<const LoginProcess&>(c).*member).Get());
                }});
  };
  objectField("processEffect", &LoginProcess::processEffect);
  objectField("processContainer", &LoginProcess::processContainer);
  objectField("effect1", &LoginProcess::effect1);
  objectField("effect2", &LoginProcess::effect2);
  objectField("effect1_cn", &LoginProcess::effect1_cn);
  objectField("effect2_cn", &LoginProcess::effect2_cn);
  objectField("effectContainer", &LoginProcess::effectContainer);
  objectField("rolePanel", &LoginProcess::rolePanel);
  objectField("roleLight", &LoginProcess::roleLight);
  objectField("roleLight2", &LoginProcess::roleLight2);
  fields.Add("LoginProcess",
             {"processUI",
              [](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                static_cast<LoginProcess&>(c).processUI = dynamic_cast<engine::AtlasSprite*>(r.ResolveComponent(j));
              },
              [](const engine::Component& c, const engine::FieldWriter& w) {
                return w.RefTo(static_cast<const LoginProcess&>(c).processUI.Get());
              }});
  fields.Add("LoginProcess",
             {"processLight",
              [](engine::Component& c, const engine::Json& j, const engine::FieldReader& r) {
                engine::GameObject* go = r.ResolveObject(j);
                static_cast<LoginProcess&>(c).processLight = go ? go->transform() : nullptr;
              },
              [](const engine::Component& c, const engine::FieldWriter& w) {
                auto* t = static_cast<const LoginProcess&>(c).processLight.Get();
                return w.RefTo(t ? t->gameObject() : nullptr);
              }});
}
