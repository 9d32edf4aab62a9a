#pragma once
// Chores that are awkward or slow to do member by member from a script: attaching scripts,
// creating objects from assets, one-line transform setters, fitting colliders, line and trail
// renderers, device facts and vibration. Every operation is script-visible as Lua.<name>.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/fx/AnimatorStateProgress.h"
#include "engine/lua/LuaStack.h"

namespace engine {
class BoxCollider;
class Collider;
class GameObject;
class Texture2D;
class Transform;
class TextLabel;
class AtlasSprite;
class LuaRegistrar;
}  // namespace engine

class Lua {
 public:
  // Vibration patterns (milliseconds) of the default vibration and of the pop, peek and nope
  // patterns; settings, so a deployment can tune them.
  struct VibrationSettings {
    int defaultMs = 400;
    int popMs = 40;
    int peekMs = 20;
    int nopeMs = 120;
  };
  static VibrationSettings& Vibration();

  // Objects and scripts. IsNull takes any value (raw: reads the stack itself).
  static int IsNull(lua_State* L);
  static bool IsNullObject(const engine::Object* object);
  static engine::LuaTable GetLua(engine::GameObject* object);
  static engine::LuaTable AttachLua(const std::string& path, engine::GameObject* object);
  static engine::LuaTable SetLua(const std::string& path, engine::GameObject* object);
  static void DontDestroyOnLoad(engine::GameObject* object);
  static engine::GameObject* CreateGoFromRes(const std::string& name);
  static engine::GameObject* CreateGoFromRes2(const std::string& name, const glm::vec3& position, const glm::quat& rotation);
  static void SetUISprite(engine::AtlasSprite* sprite, const std::string& name);
  static void AutoScaleCollider(engine::BoxCollider* box);
  static void QuitGame();

  // Transforms (degrees for angles).
  static void SetTransformPosition(engine::Transform* t, float x, float y, float z);
  static void SetTransformLocalPosition(engine::Transform* t, float x, float y, float z);
  static void SetGameObjectPosition(engine::GameObject* o, float x, float y, float z);
  static void SetGameObjectLocalPosition(engine::GameObject* o, float x, float y, float z);
  static void SetTransformScale(engine::Transform* t, float x, float y, float z);
  static void SetGameObjectScale(engine::GameObject* o, float x, float y, float z);
  static void SetTransformEulerAngles(engine::Transform* t, float x, float y, float z);
  static void SetTransformLocalEulerAngles(engine::Transform* t, float x, float y, float z);
  static void SetTransformLocalRotationX(engine::Transform* t, float a);
  static void SetTransformLocalRotationY(engine::Transform* t, float a);
  static void SetTransformLocalRotationZ(engine::Transform* t, float a);
  static void SetGameObjectRotationY(engine::GameObject* o, float a);
  static void SetTransformRotatioAngleAxis(engine::Transform* t, float angle, float x, float y, float z);
  static void SetTransformLocalRotatioAngleAxis(engine::Transform* t, float angle, float x, float y, float z);
  static void SetTransformLookAt(engine::Transform* t, float x, float y, float z);

  // Rendering and physics.
  static void SetParticleScaleAble(engine::GameObject* object);
  static void SetSimpleLineRenderer(engine::GameObject* object, const glm::vec3& start, const glm::vec3& end, float width);
  static void SetLineRendererWidth(engine::GameObject* object, float startWidth, float endWidth);
  static void SetLineRendererXYZ(engine::GameObject* object, float x, float y, float z, int index);
  static void ClearTrailRenderer(engine::GameObject* object);
  static bool IsAnimatorStateName(const engine::AnimatorStateProgress* info, const std::string& name);
  static float GetAnimatorStateLength(const engine::AnimatorStateProgress* info);
  static std::vector<engine::Collider*> GetOverlapSphereByPhysics(engine::Transform* t, float radius, const std::string& layerName);
  static void PointScaleTexture(engine::Texture2D* texture, int width, int height);
  static void BilinearScaleTexture(engine::Texture2D* texture, int width, int height);

  // Labels.
  static void SupportEmoji(engine::TextLabel* label);
  static void SetArabic(bool flag);
  static void SetArabic2(engine::TextLabel* label, bool flag);

  // Random numbers from the shared generator.
  static bool RandomBool(double p);
  static float RandomFloat(float min, float max);
  static double RandomInt(double min, double max);

  // Device (bridge class com.olvane.device.DeviceUtils and the vibration service).
  static std::string GetCPU();
  static int GetMaxCpuFreq();
  static void Vibrate();
  static void VibratePop();
  static void VibratePeek();
  static void VibrateNope();
  static void VibrateTime(int milliseconds);
  static void VibrateCancel();

  static void Register(engine::LuaRegistrar& reg);
};
