#include "client/script/Lua.h"

#include <cmath>

#include "client/assets/ResManager.h"
#include "client/script/LuaBehaviour.h"
#include "client/util/Logger.h"
#include "client/util/MathUtils.h"
#include "engine/android/AndroidBridge.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/LayerNames.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/lua/LuaClass.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ImageAtlas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/AtlasSprite.h"

using engine::GameObject;
using engine::Transform;
using HelpLuaCommon::LuaBehaviour;

namespace {

constexpr const char* kDeviceUtils = "com.olvane.device.DeviceUtils";


glm::quat AngleAxis(float degrees, float x, float y, float z) {
  glm::vec3 axis(x, y, z);
  float len = glm::length(axis);
  if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
  return glm::angleAxis(glm::radians(degrees), axis / len);
}

template <class T>
std::vector<T*> AllInTree(GameObject* object) {
  return object ? object->GetComponentsInChildren<T>(true) : std::vector<T*>{};
}

}  // namespace

Lua::VibrationSettings& Lua::Vibration() {
  static VibrationSettings settings;
  return settings;
}

// ---- objects and scripts ----

bool Lua::IsNullObject(const engine::Object* object) { return !object || object->IsDestroyed(); }

int Lua::IsNull(lua_State* L) {
  bool isNull = true;
  if (lua_type(L, 1) == LUA_TTABLE) {
    lua_pushliteral(L, "gameObject");
    lua_rawget(L, 1);  // raw: value tables answer unknown keys with an error
    engine::LuaBox* box = engine::LuaToBox(L, -1);
    isNull = !box || engine::LuaBoxDead(box) || !engine::LuaBoxIs(box, &engine::LuaClassOf<GameObject>());
    lua_pop(L, 1);
  } else if (engine::LuaBox* box = engine::LuaToBox(L, 1)) {
    // Only engine objects count; other bound values are no objects.
    isNull = box->handle.index == 0 || engine::LuaBoxDead(box);
  }
  lua_pushboolean(L, isNull);
  return 1;
}

engine::LuaTable Lua::GetLua(GameObject* object) {
  if (IsNullObject(object)) return {};
  auto* b = object->GetComponent<LuaBehaviour>();
  return b ? b->LuaTable() : engine::LuaTable();
}

engine::LuaTable Lua::AttachLua(const std::string& path, GameObject* object) {
  if (IsNullObject(object)) return {};
  auto* b = object->AddComponent<LuaBehaviour>();
  b->ChangeLua(path);
  return b->CurrentTable();
}

engine::LuaTable Lua::SetLua(const std::string& path, GameObject* object) {
  if (IsNullObject(object)) return {};
  auto* b = object->GetComponent<LuaBehaviour>();
  if (!b) {
    Logger::LogError("LuaBehaviour.SetLua error! No LuaBehaviour in:" + object->name());
    return {};
  }
  b->ChangeLua(path);
  return b->CurrentTable();
}

void Lua::DontDestroyOnLoad(GameObject* object) {
  if (!IsNullObject(object)) object->world().DontDestroyOnLoad(object);
}

GameObject* Lua::CreateGoFromRes(const std::string& name) {
  ResManager* res = ResManager::Instance();
  if (!res) return nullptr;
  auto prefab = std::dynamic_pointer_cast<engine::Prefab>(res->GetAsset(name, engine::AssetType::GameObject));
  if (!prefab) return nullptr;
  return engine::Instantiate(*prefab);
}

GameObject* Lua::CreateGoFromRes2(const std::string& name, const glm::vec3& position, const glm::quat& rotation) {
  GameObject* go = CreateGoFromRes(name);
  if (go) {
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(rotation);
  }
  return go;
}

void Lua::SetUISprite(engine::AtlasSprite* sprite, const std::string& name) {
  if (!sprite) return;
  ResManager* res = ResManager::Instance();
  std::string current = name;
  for (;;) {
    std::shared_ptr<engine::ImageAtlas> atlas = res ? res->GetAtlas(current) : nullptr;
    if (atlas) {
      sprite->SetSpriteName(current);
      sprite->SetAtlas(atlas.get(), atlas);
      return;
    }
    Logger::LogWarning("No atlas for: " + current + " Use default name instead: back_bk");
    if (current == "back_bk") return;
    current = "back_bk";
  }
}

void Lua::AutoScaleCollider(engine::BoxCollider* box) {
  if (!box || box->IsDestroyed()) return;
  GameObject* go = box->gameObject();
  if (go->GetComponent<engine::Renderer>()) return;
  // Depth first through the descendants (the object itself has no renderer here).
  std::optional<engine::Bounds> bounds;
  std::vector<Transform*> stack(go->transform()->children().rbegin(), go->transform()->children().rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (auto* r : t->gameObject()->GetComponents<engine::MeshRenderer>()) {
      engine::Bounds b = engine::Bounds::OfRenderer(*r);
      if (bounds) bounds->Encapsulate(b);
      else bounds = b;
    }
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  engine::Bounds shown = bounds.value_or(engine::Bounds{});
  Transform* tr = go->transform();
  box->SetCenter(shown.center - tr->position());
  glm::vec3 scale = tr->localScale();
  glm::vec3 size = shown.size();
  for (int i = 0; i < 3; ++i) size[i] /= std::fabs(scale[i]) < 0.00001f ? 1.0f : scale[i];
  box->SetSize(size);
}

void Lua::QuitGame() { engine::Application::Quit(0); }

// ---- transforms ----

void Lua::SetTransformPosition(Transform* t, float x, float y, float z) {
  if (t) t->SetPosition({x, y, z});
}
void Lua::SetTransformLocalPosition(Transform* t, float x, float y, float z) {
  if (t) t->SetLocalPosition({x, y, z});
}
void Lua::SetGameObjectPosition(GameObject* o, float x, float y, float z) {
  if (o) o->transform()->SetPosition({x, y, z});
}
void Lua::SetGameObjectLocalPosition(GameObject* o, float x, float y, float z) {
  if (o) o->transform()->SetLocalPosition({x, y, z});
}
void Lua::SetTransformScale(Transform* t, float x, float y, float z) {
  if (t) t->SetLocalScale({x, y, z});
}
void Lua::SetGameObjectScale(GameObject* o, float x, float y, float z) {
  if (o) o->transform()->SetLocalScale({x, y, z});
}
void Lua::SetTransformEulerAngles(Transform* t, float x, float y, float z) {
  if (t) t->SetEulerAngles({x, y, z});
}
void Lua::SetTransformLocalEulerAngles(Transform* t, float x, float y, float z) {
  if (t) t->SetLocalEulerAngles({x, y, z});
}
void Lua::SetTransformLocalRotationX(Transform* t, float a) {
  if (t) t->SetLocalEulerAngles({a, 0, 0});
}
void Lua::SetTransformLocalRotationY(Transform* t, float a) {
  if (t) t->SetLocalEulerAngles({0, a, 0});
}
void Lua::SetTransformLocalRotationZ(Transform* t, float a) {
  if (t) t->SetLocalEulerAngles({0, 0, a});
}
void Lua::SetGameObjectRotationY(GameObject* o, float a) {
  if (o) o->transform()->SetLocalRotation(AngleAxis(a, 0, 1, 0));
}
void Lua::SetTransformRotatioAngleAxis(Transform* t, float angle, float x, float y, float z) {
  if (t) t->SetRotation(AngleAxis(angle, x, y, z));
}
void Lua::SetTransformLocalRotatioAngleAxis(Transform* t, float angle, float x, float y, float z) {
  if (t) t->SetLocalRotation(AngleAxis(angle, x, y, z));
}
void Lua::SetTransformLookAt(Transform* t, float x, float y, float z) {
  if (t) t->LookAt(glm::vec3(x, y, z));
}

// ---- rendering and physics ----

void Lua::SetParticleScaleAble(GameObject* object) {
  for (auto* p : AllInTree<engine::ParticleSystem>(object)) p->SetScalingMode(engine::ParticleSystemScalingMode::Hierarchy);
}

void Lua::SetSimpleLineRenderer(GameObject* object, const glm::vec3& start, const glm::vec3& end, float width) {
  auto* line = object ? object->GetComponent<engine::LineRenderer>() : nullptr;
  if (!line) return;
  if (line->positionCount() < 2) line->SetPositionCount(2);
  line->SetPosition(0, start);
  line->SetPosition(1, end);
  line->SetWidthMultiplier(width);
}

void Lua::SetLineRendererWidth(GameObject* object, float startWidth, float endWidth) {
  auto* line = object ? object->GetComponent<engine::LineRenderer>() : nullptr;
  if (!line) return;
  line->SetStartWidth(startWidth);
  line->SetEndWidth(endWidth);
}

void Lua::SetLineRendererXYZ(GameObject* object, float x, float y, float z, int index) {
  auto* line = object ? object->GetComponent<engine::LineRenderer>() : nullptr;
  if (line) line->SetPosition(index, {x, y, z});
}

void Lua::ClearTrailRenderer(GameObject* object) {
  for (auto* t : AllInTree<engine::TrailRenderer>(object)) t->Clear();
}

bool Lua::IsAnimatorStateName(const engine::AnimatorStateProgress* info, const std::string& name) {
  return info && info->IsName(name);
}

float Lua::GetAnimatorStateLength(const engine::AnimatorStateProgress* info) { return info ? info->length : 0.0f; }

std::vector<engine::Collider*> Lua::GetOverlapSphereByPhysics(Transform* t, float radius, const std::string& layerName) {
  if (!t) return {};
  int layer = engine::LayerNames::NameToLayer(layerName);
  if (layer < 0) return {};
  return engine::Physics::OverlapSphere(t->gameObject()->world(), t->position(), radius, 1 << layer);
}

namespace {

void Rescale(engine::Texture2D* texture, int width, int height, bool bilinear) {
  if (!texture || width <= 0 || height <= 0) return;
  int sw = texture->width(), sh = texture->height();
  if (sw <= 0 || sh <= 0) return;
  std::vector<engine::Color32> src = texture->GetPixels32();
  auto at = [&](int x, int y) { return src[static_cast<size_t>(std::clamp(y, 0, sh - 1) * sw + std::clamp(x, 0, sw - 1))]; };
  std::vector<engine::Color32> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      engine::Color32 c;
      if (!bilinear) {
        c = at(x * sw / width, y * sh / height);
      } else {
        float fx = (x + 0.5f) * sw / width - 0.5f, fy = (y + 0.5f) * sh / height - 0.5f;
        int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        float tx = fx - x0, ty = fy - y0;
        glm::vec4 a(at(x0, y0)), b(at(x0 + 1, y0)), d(at(x0, y0 + 1)), e(at(x0 + 1, y0 + 1));
        glm::vec4 v = glm::mix(glm::mix(a, b, tx), glm::mix(d, e, tx), ty);
        c = engine::Color32(glm::round(v));
      }
      out[static_cast<size_t>(y * width + x)] = c;
    }
  }
  texture->Reinitialize(width, height);
  texture->SetPixels32(std::move(out));
  texture->Apply();
}

}  // namespace

void Lua::PointScaleTexture(engine::Texture2D* texture, int width, int height) { Rescale(texture, width, height, false); }
void Lua::BilinearScaleTexture(engine::Texture2D* texture, int width, int height) { Rescale(texture, width, height, true); }

// ---- labels ----

void Lua::SupportEmoji(engine::TextLabel* label) {
  if (label) label->SetSupportEmoji(true);
}
void Lua::SetArabic(bool flag) { engine::TextLabel::SetArabic(flag); }
void Lua::SetArabic2(engine::TextLabel* label, bool flag) {
  if (label) label->SetIsArabic(flag);
}

// ---- random ----

bool Lua::RandomBool(double p) { return MathUtils::NextDouble() < p; }
float Lua::RandomFloat(float min, float max) { return static_cast<float>(min + (max - min) * MathUtils::NextDouble()); }
double Lua::RandomInt(double min, double max) {
  float f = static_cast<float>(min + (max - min) * MathUtils::NextDouble());
  return static_cast<double>(static_cast<int32_t>(std::trunc(f)));
}

// ---- device ----

std::string Lua::GetCPU() {
  // The processor's name is a nicety: a bridge without it gives the empty text, not an error.
  try {
    return engine::AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCPU");
  } catch (const std::exception&) {
    return {};
  }
}
int Lua::GetMaxCpuFreq() { return engine::AndroidBridge::ExecuteResult<int>(kDeviceUtils, "GetMaxCpuFreq"); }

void Lua::Vibrate() { engine::Device::Vibrate({engine::VibrationKind::Default, Vibration().defaultMs}); }
void Lua::VibratePop() { engine::Device::Vibrate({engine::VibrationKind::Pop, Vibration().popMs}); }
void Lua::VibratePeek() { engine::Device::Vibrate({engine::VibrationKind::Peek, Vibration().peekMs}); }
void Lua::VibrateNope() { engine::Device::Vibrate({engine::VibrationKind::Nope, Vibration().nopeMs}); }
void Lua::VibrateTime(int milliseconds) { engine::Device::Vibrate({engine::VibrationKind::Time, milliseconds}); }
void Lua::VibrateCancel() { engine::Device::Vibrate({engine::VibrationKind::Cancel, 0}); }

// ---- registration ----

namespace {

// Scripts may pass an object that has been destroyed: these read it as a missing object (none)
// instead of the destroyed-object error the other members raise.
engine::LuaTable GetLuaOf(engine::Ref<GameObject> object) { return Lua::GetLua(object.Get()); }
engine::LuaTable AttachLuaTo(const std::string& path, engine::Ref<GameObject> object) {
  return Lua::AttachLua(path, object.Get());
}
engine::LuaTable SetLuaOf(const std::string& path, engine::Ref<GameObject> object) {
  return Lua::SetLua(path, object.Get());
}

}  // namespace

void Lua::Register(engine::LuaRegistrar& reg) {
  reg.Class<engine::AnimatorStateProgress>("engine.AnimatorStateProgress");
  reg.Class<Lua>("Lua")
      .RawStatic("IsNull", &Lua::IsNull)
      .Static<&GetLuaOf>("GetLua")
      .Static<&AttachLuaTo>("AttachLua")
      .Static<&SetLuaOf>("SetLua")
      .Static<&Lua::DontDestroyOnLoad>("DontDestroyOnLoad")
      .Static<&Lua::CreateGoFromRes>("CreateGoFromRes")
      .Static<&Lua::CreateGoFromRes2>("CreateGoFromRes2")
      .Static<&Lua::SetUISprite>("SetUISprite")
      .Static<&Lua::AutoScaleCollider>("AutoScaleCollider")
      .Static<&Lua::QuitGame>("QuitGame")
      .Static<&Lua::SetTransformPosition>("SetTransformPosition")
      .Static<&Lua::SetTransformLocalPosition>("SetTransformLocalPosition")
      .Static<&Lua::SetGameObjectPosition>("SetGameObjectPosition")
      .Static<&Lua::SetGameObjectLocalPosition>("SetGameObjectLocalPosition")
      .Static<&Lua::SetTransformScale>("SetTransformScale")
      .Static<&Lua::SetGameObjectScale>("SetGameObjectScale")
      .Static<&Lua::SetTransformEulerAngles>("SetTransformEulerAngles")
      .Static<&Lua::SetTransformLocalEulerAngles>("SetTransformLocalEulerAngles")
      .Static<&Lua::SetTransformLocalRotationX>("SetTransformLocalRotationX")
      .Static<&Lua::SetTransformLocalRotationY>("SetTransformLocalRotationY")
      .Static<&Lua::SetTransformLocalRotationZ>("SetTransformLocalRotationZ")
      .Static<&Lua::SetGameObjectRotationY>("SetGameObjectRotationY")
      .Static<&Lua::SetTransformRotatioAngleAxis>("SetTransformRotatioAngleAxis")
      .Static<&Lua::SetTransformLocalRotatioAngleAxis>("SetTransformLocalRotatioAngleAxis")
      .Static<&Lua::SetTransformLookAt>("SetTransformLookAt")
      .Static<&Lua::SetParticleScaleAble>("SetParticleScaleAble")
      .Static<&Lua::SetSimpleLineRenderer>("SetSimpleLineRenderer")
      .Static<&Lua::SetLineRendererWidth>("SetLineRendererWidth")
      .Static<&Lua::SetLineRendererXYZ>("SetLineRendererXYZ")
      .Static<&Lua::ClearTrailRenderer>("ClearTrailRenderer")
      .Static<&Lua::IsAnimatorStateName>("IsAnimatorStateName")
      .Static<&Lua::GetAnimatorStateLength>("GetAnimatorStateLength")
      .Static<&Lua::GetOverlapSphereByPhysics>("GetOverlapSphereByPhysics")
      .Static<&Lua::PointScaleTexture>("PointScaleTexture")
      .Static<&Lua::BilinearScaleTexture>("BilinearScaleTexture")
      .Static<&Lua::SupportEmoji>("SupportEmoji")
      .Static<&Lua::SetArabic>("SetArabic")
      .Static<&Lua::SetArabic2>("SetArabic2")
      .Static<&Lua::RandomBool>("RandomBool")
      .Static<&Lua::RandomFloat>("RandomFloat")
      .Static<&Lua::RandomInt>("RandomInt")
      .Static<&Lua::GetCPU>("GetCPU")
      .Static<&Lua::GetMaxCpuFreq>("GetMaxCpuFreq")
      .Static<&Lua::Vibrate>("Vibrate")
      .Static<&Lua::VibratePop>("VibratePop")
      .Static<&Lua::VibratePeek>("VibratePeek")
      .Static<&Lua::VibrateNope>("VibrateNope")
      .Static<&Lua::VibrateTime>("VibrateTime")
      .Static<&Lua::VibrateCancel>("VibrateCancel");
}
