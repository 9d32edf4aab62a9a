/*
 * Exposes the engine's C++ API to Lua as named classes, properties, methods and constants. Small
 * adapters come first, turning engine signatures into ones the registrar can bind: they convert
 * enums and colours, handle some null arguments, and give each argument count its own function.
 * Register then attaches the adapters, and engine members that already fit, to script names. At
 * run time a script call goes through one bound function into the engine object or static service.
 * No state is kept here; object creation, destruction and lookup by name or tag go to the current
 * world.
 */
#include "engine/luabind/LuaEngineBindings.h"

#include <stdexcept>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextResource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/LayerNames.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/input/Input.h"
#include "engine/io/Preferences.h"
#include "engine/luabind/LuaRoutines.h"
#include "engine/physics/BoxCollider.h"
#include "engine/lua/StringBytes.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// World access for the adapters below. With no current world it throws instead of returning null,
// so callers can use the result without a check.
World* CurrentWorld() {
  World* w = World::Current();
  if (!w) throw std::runtime_error("no world");
  return w;
}
// Channels are copied one for one with no clamping, so {2, 0.5, 0, 1} reaches the engine as r = 2.
// FromLua is the exact reverse.
LuaColor ToLua(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }
glm::vec4 FromLua(const LuaColor& c) { return {c.r, c.g, c.b, c.a}; }

// ---- Object ----
std::string ObjectName(Object* o) { return o->name(); }
void SetObjectName(Object* o, std::string name) { o->SetName(std::move(name)); }
// The null test comes before CurrentWorld(), so destroying null does nothing even when there is no
// world; a real object without a world throws. The other adapters down to DontDestroyOnLoad follow
// the same order.
void Destroy(Object* o) {
  if (o) CurrentWorld()->Destroy(o);
}
// Shares the script name Destroy with the function above; the extra number t is handed to the
// world unchanged.
void DestroyAfter(Object* o, double t) {
  if (o) CurrentWorld()->Destroy(o, t);
}
void DestroyImmediate(Object* o) {
  if (o) CurrentWorld()->DestroyImmediate(o);
}
void DontDestroyOnLoad(GameObject* go) {
  if (go) CurrentWorld()->DontDestroyOnLoad(go);
}
// Cloning null gives null back rather than an error, so a script has to test the result before
// using it. The three variants below keep that rule.
GameObject* InstantiateGo(GameObject* original) { return original ? Instantiate(*original) : nullptr; }
GameObject* InstantiateUnder(GameObject* original, Transform* parent) {
  return original ? Instantiate(*original, parent) : nullptr;
}
// The prefab comes in as a shared_ptr, so it stays alive for the whole of the instantiation even
// if every other reference to it goes away meanwhile.
GameObject* InstantiatePrefab(std::shared_ptr<Prefab> prefab) { return prefab ? Instantiate(*prefab) : nullptr; }
GameObject* InstantiatePrefabUnder(std::shared_ptr<Prefab> prefab, Transform* parent) {
  return prefab ? Instantiate(*prefab, parent) : nullptr;
}

// ---- GameObject ----
GameObject* NewGameObject() { return CurrentWorld()->CreateGameObject("New Game Object"); }
GameObject* NewNamedGameObject(std::string name) { return CurrentWorld()->CreateGameObject(std::move(name)); }
std::string GoTag(GameObject* go) { return go->tag(); }
void SetGoTag(GameObject* go, std::string tag) { go->SetTag(std::move(tag)); }
// A failed add is an error for the script, unlike GoGetComponent, which passes a null result on.
// Scripts can therefore use the new component straight away but must test a looked-up one.
Component* GoAddComponent(GameObject* go, std::string_view type) {
  Component* c = go->AddComponent(type);
  if (!c) throw std::runtime_error("Can not find component type " + std::string(type));
  return c;
}
Component* GoGetComponent(GameObject* go, std::string_view type) { return go->GetComponent(type); }
// Depth-first search that tests an object before its children and stops at the first hit. With
// root A, children B and C, and D under B, the order is A, B, D, C. Null means nothing matched.
Component* FindInChildren(GameObject* go, std::string_view type, bool includeInactive) {
  // Without includeInactive an inactive object ends its whole branch here. This applies to the
  // starting object too, so a search begun on an inactive object finds nothing, not even its own
  // component.
  if (!includeInactive && !go->activeInHierarchy()) return nullptr;
  if (Component* c = go->GetComponent(type)) return c;
  for (Transform* child : go->transform()->children())
    if (Component* c = FindInChildren(child->gameObject(), type, includeInactive)) return c;
  return nullptr;
}
Component* GoGetComponentInChildren(GameObject* go, std::string_view type) { return FindInChildren(go, type, false); }
// Second overload of GetComponentInChildren, where the caller decides whether inactive branches
// are searched; the one above fixes that to false.
Component* GoGetComponentInChildren2(GameObject* go, std::string_view type, bool inactive) {
  return FindInChildren(go, type, inactive);
}
// Walks the tree in the same order as FindInChildren but gathers every match. All recursive calls
// append to the one vector, so parents' components come before their children's.
void CollectInChildren(GameObject* go, std::string_view type, bool includeInactive, std::vector<Component*>& out) {
  if (!includeInactive && !go->activeInHierarchy()) return;
  // Several components of one object can match, so the whole list is scanned. Entries already
  // marked destroyed are skipped, and the pointers handed out do not own the components.
  for (auto& c : go->components())
    if (!c->IsDestroyed() && c->IsA(type)) out.push_back(c.get());
  for (Transform* child : go->transform()->children()) CollectInChildren(child->gameObject(), type, includeInactive, out);
}
// An empty vector, not null, is the answer when nothing matches or when the starting object is
// inactive and inactive is false.
std::vector<Component*> GoGetComponentsInChildren(GameObject* go, std::string_view type, bool inactive) {
  std::vector<Component*> out;
  CollectInChildren(go, type, inactive, out);
  return out;
}
// Looks at this object only and ignores whether it is active; the matching test is the same as in
// CollectInChildren, so change both together.
std::vector<Component*> GoGetComponents(GameObject* go, std::string_view type) {
  std::vector<Component*> out;
  for (auto& c : go->components())
    if (!c->IsDestroyed() && c->IsA(type)) out.push_back(c.get());
  return out;
}
// Lookups by name and tag go through CurrentWorld(), so they throw when there is no world.
GameObject* FindGo(std::string_view name) { return CurrentWorld()->Find(name); }
GameObject* FindWithTag(std::string_view tag) { return CurrentWorld()->FindWithTag(tag); }
std::vector<GameObject*> FindGosWithTag(std::string_view tag) { return CurrentWorld()->FindGameObjectsWithTag(tag); }

// ---- Component ----
std::string CompTag(Component* c) { return c->tag(); }
// The search goes through the owning game object, so a script holding one component can reach the
// others beside it.
Component* CompGetComponent(Component* c, std::string_view type) { return c->gameObject()->GetComponent(type); }
// Starts at the owning object itself and skips inactive branches, the same result as calling the
// one-argument form on the game object.
Component* CompGetComponentInChildren(Component* c, std::string_view type) {
  return FindInChildren(c->gameObject(), type, false);
}

// ---- Transform ----
void SetParent1(Transform* t, Transform* p) { t->SetParent(p, true); }
// The caller chooses the flag that SetParent1 and the parent property fix to true, so t.parent = p
// and t:SetParent(p) behave alike. A null parent is passed on as it is.
void SetParent2(Transform* t, Transform* p, bool stays) { t->SetParent(p, stays); }
void SetParentProp(Transform* t, Transform* p) { t->SetParent(p, true); }
// Returned by value, as are the rotation and scale below: changing the copy does not move the
// transform, so a script must assign the changed value back to localPosition.
glm::vec3 LocalPosition(Transform* t) { return t->localPosition(); }
glm::quat LocalRotation(Transform* t) { return t->localRotation(); }
glm::vec3 LocalScale(Transform* t) { return t->localScale(); }
void Translate1(Transform* t, const glm::vec3& d) { t->Translate(d); }
// Packs three numbers into a vector for the same call as Translate1, so Translate(1, 0, 0) equals
// passing the vector (1, 0, 0).
void Translate3(Transform* t, float x, float y, float z) { t->Translate({x, y, z}); }
// Passes the world flag on; Translate1 and Translate3 leave it at the engine's default.
void Translate2(Transform* t, const glm::vec3& d, bool world) { t->Translate(d, world); }
void Rotate1(Transform* t, const glm::vec3& e) { t->Rotate(e); }
void Rotate3(Transform* t, float x, float y, float z) { t->Rotate({x, y, z}); }
void LookAtPoint(Transform* t, const glm::vec3& p) { t->LookAt(p); }
// A null target leaves the transform as it was. The test is needed because the target is
// dereferenced to pick the transform form of LookAt.
void LookAtTransform(Transform* t, Transform* target) {
  if (target) t->LookAt(*target);
}
Transform* Root(Transform* t) { return t->root(); }
bool IsChildOf(Transform* t, Transform* a) { return t->IsChildOf(a); }

// ---- Routines and input ----
int StopAllCoroutines(lua_State* L) {
  if (auto* b = LuaStack<Behaviour*>::Get(L, 1)) b->StopAllCoroutines();
  return 0;
}
// The phase leaves as a plain number, to be compared with the engine.TouchPhase constants set up
// in Register.
int TouchPhaseOf(Touch* t) { return static_cast<int>(t->phase); }
glm::vec2 TouchPosition(Touch* t) { return t->position; }
glm::vec2 TouchDelta(Touch* t) { return t->deltaPosition; }
// A copy: the frame's touch list is rebuilt every frame, and a script may keep what it was given.
std::shared_ptr<Touch> GetTouch(int i) { return std::make_shared<Touch>(Input::GetTouch(i)); }
// Key codes arrive as plain integers and are cast without a range check, so the numbers in the
// engine.KeyCode table have to equal the C++ KeyCode values.
bool GetKey(int k) { return Input::GetKey(static_cast<KeyCode>(k)); }
bool GetKeyDown(int k) { return Input::GetKeyDown(static_cast<KeyCode>(k)); }
bool GetKeyUp(int k) { return Input::GetKeyUp(static_cast<KeyCode>(k)); }

// ---- Time, screen, application ----
void SetTimeScale(double s) { Time::SetTimeScale(s); }
// Passed as a double, which holds whole numbers exactly up to 2^53, so a frame count below that
// loses nothing.
double FrameCount() { return static_cast<double>(Time::frameCount()); }
int Platform() { return static_cast<int>(Application::platform()); }
std::string Version() { return Application::version(); }
// Quitting without an argument uses exit code 0, the usual code for success; Quit1 lets the script
// choose.
void Quit0() { Application::Quit(0); }
void Quit1(int code) { Application::Quit(code); }

// ---- Preferences ----
int GetInt1(std::string_view k) { return Preferences::GetInt(k); }
// The fallback d is the caller's, while GetInt1 leaves it to Preferences. Each argument count has
// its own wrapper because a bound function pointer carries no default arguments. The float and
// string pairs work the same way.
int GetInt2(std::string_view k, int d) { return Preferences::GetInt(k, d); }
float GetFloat1(std::string_view k) { return Preferences::GetFloat(k); }
float GetFloat2(std::string_view k, float d) { return Preferences::GetFloat(k, d); }
std::string GetString1(std::string_view k) { return Preferences::GetString(k); }
std::string GetString2(std::string_view k, std::string_view d) { return Preferences::GetString(k, d); }
void PrefsSave() { Preferences::Save(); }

// ---- Assets ----
std::shared_ptr<Object> ResLoad(std::string_view name) { return Resources::Load(name); }
// The type name is resolved before anything is loaded, so an unknown name raises an error that
// quotes it and no load is started.
std::shared_ptr<Object> ResLoadTyped(std::string_view name, std::string_view type) {
  auto t = AssetTypeFromName(type);
  if (!t) throw std::runtime_error("Can not find type " + std::string(type));
  return Resources::Load(name, *t);
}
void UnloadUnused() { Resources::UnloadUnusedAssets(); }
std::shared_ptr<AssetBundle> BundleLoad(std::string path) { return AssetBundle::LoadFromFile(path); }
std::vector<std::string> BundleNames(AssetBundle* b) { return b->GetAllAssetNames(); }
std::shared_ptr<Object> BundleAsset(AssetBundle* b, std::string_view name) { return b->LoadAsset(name); }
// Same rule as ResLoadTyped: the type name must be known to AssetTypeFromName, or the call throws
// before the bundle is asked.
std::shared_ptr<Object> BundleAssetTyped(AssetBundle* b, std::string_view name, std::string_view type) {
  auto t = AssetTypeFromName(type);
  if (!t) throw std::runtime_error("Can not find type " + std::string(type));
  return b->LoadAsset(name, *t);
}
bool BundleContains(AssetBundle* b, std::string_view name) { return b->Contains(name); }
void BundleUnload(AssetBundle* b, bool all) { b->Unload(all); }
std::string AssetText(TextResource* t) { return t->text(); }
// Built from a begin/end range rather than a C string, so zero bytes do not cut the data short:
// the bytes 65, 0, 66 give a Length() of 3.
StringBytes AssetBytes(TextResource* t) { return StringBytes{std::string(t->bytes().begin(), t->bytes().end())}; }

// ---- Rendering ----
LuaColor MatColor(Material* m) { return ToLua(m->color()); }
// LuaColor is converted on the way in, and ToLua converts back on reading, so scripts do not see
// the engine's vec4 for colours. Vector properties below do cross as vec4.
void SetMatColor(Material* m, LuaColor c) { m->SetColor(FromLua(c)); }
LuaColor MatGetColor(Material* m, std::string_view n) { return ToLua(m->GetColor(n)); }
void MatSetColor(Material* m, std::string_view n, LuaColor c) { m->SetColor(n, FromLua(c)); }
glm::vec4 MatGetVector(Material* m, std::string_view n) { return m->GetVector(n); }
void MatSetVector(Material* m, std::string_view n, const glm::vec4& v) { m->SetVector(n, v); }
void MatEnableKeyword(Material* m, std::string k) { m->EnableKeyword(std::move(k)); }
// No shader means no material: the script gets null instead of a material built around an empty
// shader pointer.
std::shared_ptr<Material> NewMaterial(std::shared_ptr<Shader> s) {
  if (!s) return nullptr;
  return std::make_shared<Material>(std::move(s));
}
// Gives the script a clone rather than a second reference to m; null in gives null out.
std::shared_ptr<Material> CopyMaterial(std::shared_ptr<Material> m) { return m ? m->Clone() : nullptr; }
std::shared_ptr<Texture> MatMainTexture(Material* m) { return m->mainTexture(); }
void SetMatMainTexture(Material* m, std::shared_ptr<Texture> t) { m->SetMainTexture(std::move(t)); }
std::shared_ptr<Shader> MatShader(Material* m) { return m->shader(); }
void SetMatShader(Material* m, std::shared_ptr<Shader> s) { m->SetShader(std::move(s)); }
std::shared_ptr<Shader> FindShader(std::string_view n) { return Shader::Find(n); }
std::shared_ptr<Material> RendererMaterial(Renderer* r) { return r->material(); }
// Serves as the setter of both material and sharedMaterial, so assigning either has the same
// effect. Only the getters differ: one calls material(), the other sharedMaterial().
void SetRendererMaterial(Renderer* r, std::shared_ptr<Material> m) { r->SetSharedMaterial(std::move(m)); }
std::shared_ptr<Material> RendererShared(Renderer* r) { return r->sharedMaterial(); }
Camera* MainCamera() { return Camera::main(); }
// Clear flags as numbers: 0 skybox, 1 solid colour, 2 depth only, 3 nothing.
int CamClearFlags(Camera* c) { return static_cast<int>(c->clearFlags()); }
void SetCamClearFlags(Camera* c, int flags) {
  // The check runs before the cast, so only the four known values reach the camera. Passing 4 or
  // -1 throws and leaves the flags unchanged.
  if (flags < 0 || flags > 3) throw std::invalid_argument("clearFlags is 0 to 3, not " + std::to_string(flags));
  c->SetClearFlags(static_cast<CameraClearFlags>(flags));
}
// The engine keeps the rectangle in four components where z is the width and w the height, not a
// far corner. The LuaRect (0, 0.5, 1, 0.25) is stored as x 0, y 0.5, z 1, w 0.25.
LuaRect CamRect(Camera* c) { return {c->rect().x, c->rect().y, c->rect().z, c->rect().w}; }
void SetCamRect(Camera* c, LuaRect r) { c->SetRect({r.x, r.y, r.width, r.height}); }
LuaColor CamBackground(Camera* c) { return ToLua(c->backgroundColor()); }
void SetCamBackground(Camera* c, LuaColor colour) { c->SetBackgroundColor(FromLua(colour)); }
std::shared_ptr<AudioClip> SourceClip(AudioSource* s) { return s->clip(); }
void SetSourceClip(AudioSource* s, std::shared_ptr<AudioClip> c) { s->SetClip(std::move(c)); }
int ScalingMode(ParticleSystem* p) { return static_cast<int>(p->scalingMode()); }
void SetScalingMode(ParticleSystem* p, int m) { p->SetScalingMode(static_cast<ParticleSystemScalingMode>(m)); }
glm::vec3 BoxCenter(BoxCollider* b) { return b->center(); }
glm::vec3 BoxSize(BoxCollider* b) { return b->size(); }

}  // namespace

// Each chain opens a class under its script name and adds members to it. Base classes are
// registered before the classes that name them in Base, so a new class belongs after its base.
// Repeating a script name adds an overload, so functions sharing one must differ in the number or
// types of their arguments.
void LuaEngineBindings::Register(LuaRegistrar& reg) {
  reg.Class<Object>("engine.Object")
      .Property<&ObjectName, &SetObjectName>("name")
      .Method<&Object::GetInstanceID>("GetInstanceID")
      .Static<&Destroy>("Destroy")
      .Static<&DestroyAfter>("Destroy")
      .Static<&DestroyImmediate>("DestroyImmediate")
      .Static<&DontDestroyOnLoad>("DontDestroyOnLoad")
      .Static<&InstantiateGo>("Instantiate")
      .Static<&InstantiateUnder>("Instantiate")
      .Static<&InstantiatePrefab>("Instantiate")
      .Static<&InstantiatePrefabUnder>("Instantiate");

  // The two factories let a script create an object with or without a name. CompareTag is cast to
  // one exact signature because a template argument must name a single function, and the cast
  // picks which.
  reg.Class<GameObject>("engine.GameObject")
      .Base<Object>()
      .Factory<&NewGameObject>()
      .Factory<&NewNamedGameObject>()
      .Property<&GoTag, &SetGoTag>("tag")
      .Property<&GameObject::layer, &GameObject::SetLayer>("layer")
      .Getter<&GameObject::activeSelf>("activeSelf")
      .Getter<&GameObject::activeInHierarchy>("activeInHierarchy")
      .Getter<&GameObject::transform>("transform")
      .Method<&GameObject::SetActive>("SetActive")
      .Method<static_cast<bool (GameObject::*)(std::string_view) const>(&GameObject::CompareTag)>("CompareTag")
      .Method<&GoAddComponent>("AddComponent")
      .Method<&GoGetComponent>("GetComponent")
      .Method<&GoGetComponents>("GetComponents")
      .Method<&GoGetComponentInChildren>("GetComponentInChildren")
      .Method<&GoGetComponentInChildren2>("GetComponentInChildren")
      .Method<&GoGetComponentsInChildren>("GetComponentsInChildren")
      .Static<&FindGo>("Find")
      .Static<&FindWithTag>("FindWithTag")
      .Static<&FindGosWithTag>("FindGameObjectsWithTag");

  reg.Class<Component>("engine.Component")
      .Base<Object>()
      .Getter<&Component::gameObject>("gameObject")
      .Getter<&Component::transform>("transform")
      .Getter<&CompTag>("tag")
      .Method<&Component::CompareTag>("CompareTag")
      .Method<&CompGetComponent>("GetComponent")
      .Method<&CompGetComponentInChildren>("GetComponentInChildren");

  // The coroutine calls are bound as raw Lua functions, which read their arguments from the Lua
  // stack themselves instead of through a typed wrapper.
  reg.Class<Behaviour>("engine.Behaviour")
      .Base<Component>()
      .Property<&Behaviour::enabled, &Behaviour::SetEnabled>("enabled")
      .Getter<&Behaviour::isActiveAndEnabled>("isActiveAndEnabled")
      .RawMethod("StartCoroutine", &LuaRoutines::StartCoroutine)
      .RawMethod("StopAllCoroutines", &StopAllCoroutines);
  LuaRoutines::Register(reg);

  // These numbers must stay equal to the C++ touch phases, since TouchPhaseOf casts the enum
  // straight to int. A change on one side alone would make script comparisons silently wrong.
  reg.Enum("engine.TouchPhase", {{"Began", 0}, {"Moved", 1}, {"Stationary", 2}, {"Ended", 3}, {"Canceled", 4}});
  reg.Class<Touch>("engine.Touch")
      .Field<&Touch::fingerId>("fingerId")
      .Getter<&TouchPhaseOf>("phase")
      .Getter<&TouchPosition>("position")
      .Getter<&TouchDelta>("deltaPosition")
      .Field<&Touch::deltaTime>("deltaTime")
      .Field<&Touch::tapCount>("tapCount");
  // Touches are fetched by index through GetTouch, with touchCount giving how many there are; the
  // index is passed on unchecked by the adapter.
  reg.Class<Input>("engine.Input")
      .StaticGetter<&Input::touchCount>("touchCount")
      .Static<&GetTouch>("GetTouch")
      .StaticGetter<&Input::mousePosition>("mousePosition")
      .StaticGetter<&Input::mouseScrollDelta>("mouseScrollDelta")
      .Static<&Input::GetMouseButton>("GetMouseButton")
      .Static<&Input::GetMouseButtonDown>("GetMouseButtonDown")
      .Static<&Input::GetMouseButtonUp>("GetMouseButtonUp")
      .Static<&GetKey>("GetKey")
      .Static<&GetKeyDown>("GetKeyDown")
      .Static<&GetKeyUp>("GetKeyUp")
      .StaticGetter<&Input::anyKey>("anyKey")
      .StaticGetter<&Input::anyKeyDown>("anyKeyDown")
      .Static<&Input::GetAxis>("GetAxis");
  // Only some keys have names here. The letters carry lower-case ASCII codes, so A is 97, not 65;
  // a script passing KeyCode.A calls GetKey(97).
  reg.Enum("engine.KeyCode",
           {{"None", 0}, {"Backspace", 8}, {"Tab", 9}, {"Return", 13}, {"Escape", 27}, {"Space", 32},
            {"A", 97}, {"D", 100}, {"S", 115}, {"W", 119}, {"UpArrow", 256}, {"DownArrow", 257}, {"RightArrow", 258},
            {"LeftArrow", 259}});

  // Members that already fit are bound directly; the rest use the adapters above. Translate,
  // Rotate, LookAt and SetParent each have several overloads, told apart by argument count or, for
  // LookAt, by vector against transform.
  reg.Class<Transform>("engine.Transform")
      .Base<Component>()
      .Property<&Transform::position, &Transform::SetPosition>("position")
      .Property<&LocalPosition, &Transform::SetLocalPosition>("localPosition")
      .Property<&Transform::rotation, &Transform::SetRotation>("rotation")
      .Property<&LocalRotation, &Transform::SetLocalRotation>("localRotation")
      .Property<&LocalScale, &Transform::SetLocalScale>("localScale")
      .Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles")
      .Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
      .Getter<&Transform::lossyScale>("lossyScale")
      .Property<&Transform::parent, &SetParentProp>("parent")
      .Getter<&Transform::childCount>("childCount")
      .Getter<&Transform::right>("right")
      .Getter<&Transform::up>("up")
      .Getter<&Transform::forward>("forward")
      .Getter<&Root>("root")
      .Property<&Transform::hasChanged, &Transform::SetHasChanged>("hasChanged")
      .Method<&SetParent1>("SetParent")
      .Method<&SetParent2>("SetParent")
      .Method<&Transform::GetChild>("GetChild")
      .Method<&Transform::Find>("Find")
      .Method<&IsChildOf>("IsChildOf")
      .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
      .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
      .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
      .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
      .Method<&Transform::DetachChildren>("DetachChildren")
      .Method<&Transform::TransformPoint>("TransformPoint")
      .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
      .Method<&Transform::TransformDirection>("TransformDirection")
      .Method<&Transform::InverseTransformDirection>("InverseTransformDirection")
      .Method<&Translate1>("Translate")
      .Method<&Translate2>("Translate")
      .Method<&Translate3>("Translate")
      .Method<&Rotate1>("Rotate")
      .Method<&Rotate3>("Rotate")
      .Method<&LookAtPoint>("LookAt")
      .Method<&LookAtTransform>("LookAt");

  // Apart from timeScale, everything here is bound as a getter, so scripts can read the clock but
  // not set it.
  reg.Class<Time>("engine.Time")
      .StaticGetter<&Time::time>("time")
      .StaticGetter<&Time::deltaTime>("deltaTime")
      .StaticGetter<&Time::unscaledTime>("unscaledTime")
      .StaticGetter<&Time::unscaledDeltaTime>("unscaledDeltaTime")
      .StaticGetter<&Time::realtimeSinceStartup>("realtimeSinceStartup")
      .StaticProperty<&Time::timeScale, &SetTimeScale>("timeScale")
      .StaticGetter<&FrameCount>("frameCount");

  reg.Class<Screen>("engine.Screen")
      .StaticGetter<&Screen::width>("width")
      .StaticGetter<&Screen::height>("height")
      .StaticGetter<&Screen::dpi>("dpi")
      .StaticProperty<&Screen::sleepTimeout, &Screen::SetSleepTimeout>("sleepTimeout")
      .Static<&Screen::SetResolution>("SetResolution");

  reg.Class<Application>("engine.Application")
      .StaticGetter<&Platform>("platform")
      .StaticGetter<&Version>("version")
      .StaticGetter<&Application::isMobilePlatform>("isMobilePlatform")
      .Static<&Quit0>("Quit")
      .Static<&Quit1>("Quit");
  // The values have gaps, so they cannot be used as a running index. Application.platform returns
  // the bare number, which a script compares with these names.
  reg.Enum("engine.RuntimePlatform",
           {{"OSXEditor", 0}, {"OSXPlayer", 1}, {"WindowsPlayer", 2}, {"WindowsEditor", 7}, {"IPhonePlayer", 8},
            {"Android", 11}, {"LinuxPlayer", 13}, {"LinuxEditor", 16}});

  reg.Class<Preferences>("engine.Preferences")
      .Static<&Preferences::SetInt>("SetInt")
      .Static<&GetInt1>("GetInt")
      .Static<&GetInt2>("GetInt")
      .Static<&Preferences::SetFloat>("SetFloat")
      .Static<&GetFloat1>("GetFloat")
      .Static<&GetFloat2>("GetFloat")
      .Static<&Preferences::SetString>("SetString")
      .Static<&GetString1>("GetString")
      .Static<&GetString2>("GetString")
      .Static<&Preferences::HasKey>("HasKey")
      .Static<&Preferences::DeleteKey>("DeleteKey")
      .Static<&Preferences::DeleteAll>("DeleteAll")
      .Static<&PrefsSave>("Save");

  reg.Class<LayerNames>("engine.LayerNames")
      .Static<&LayerNames::NameToLayer>("NameToLayer")
      .Static<&LayerNames::LayerToName>("LayerToName");

  reg.Class<Resources>("engine.Resources")
      .Static<&ResLoad>("Load")
      .Static<&ResLoadTyped>("Load")
      .Static<&UnloadUnused>("UnloadUnusedAssets");

  // LoadFromFile is static because it produces the bundle; the other functions need a bundle to
  // work on.
  reg.Class<AssetBundle>("engine.AssetBundle")
      .Base<Object>()
      .Static<&BundleLoad>("LoadFromFile")
      .Method<&BundleNames>("GetAllAssetNames")
      .Method<&BundleAsset>("LoadAsset")
      .Method<&BundleAssetTyped>("LoadAsset")
      .Method<&BundleContains>("Contains")
      .Method<&BundleUnload>("Unload");

  reg.Class<TextResource>("engine.TextResource").Base<Object>().Getter<&AssetText>("text").Getter<&AssetBytes>("bytes");

  reg.Class<Shader>("engine.Shader")
      .Base<Object>()
      .Static<&FindShader>("Find")
      .Property<&Shader::renderQueue, &Shader::SetRenderQueue>("renderQueue");
  reg.Class<Texture>("engine.Texture").Base<Object>().Getter<&Texture::width>("width").Getter<&Texture::height>("height");
  reg.Class<Texture2D>("engine.Texture2D").Base<Texture>().Method<&Texture2D::Apply>("Apply");
  // Both factories take one argument, so its type decides: a Shader makes a new material, a
  // Material makes a copy.
  reg.Class<Material>("engine.Material")
      .Base<Object>()
      .Factory<&NewMaterial>()
      .Factory<&CopyMaterial>()
      .Property<&MatColor, &SetMatColor>("color")
      .Property<&MatMainTexture, &SetMatMainTexture>("mainTexture")
      .Property<&MatShader, &SetMatShader>("shader")
      .Property<&Material::renderQueue, &Material::SetRenderQueue>("renderQueue")
      .Method<&Material::HasProperty>("HasProperty")
      .Method<&Material::GetFloat>("GetFloat")
      .Method<&Material::SetFloat>("SetFloat")
      .Method<&Material::GetInt>("GetInt")
      .Method<&Material::SetInt>("SetInt")
      .Method<&MatGetColor>("GetColor")
      .Method<&MatSetColor>("SetColor")
      .Method<&MatGetVector>("GetVector")
      .Method<&MatSetVector>("SetVector")
      .Method<&MatEnableKeyword>("EnableKeyword")
      .Method<&Material::DisableKeyword>("DisableKeyword")
      .Method<&Material::IsKeywordEnabled>("IsKeywordEnabled");

  reg.Class<Renderer>("engine.Renderer")
      .Base<Behaviour>()
      .Property<&RendererMaterial, &SetRendererMaterial>("material")
      .Property<&RendererShared, &SetRendererMaterial>("sharedMaterial")
      .Property<&Renderer::sortingOrder, &Renderer::SetSortingOrder>("sortingOrder")
      .Getter<&Renderer::isVisible>("isVisible");
  // Adds no members of its own; what a script can use on it comes from Renderer and the classes
  // beneath that.
  reg.Class<MeshRenderer>("engine.MeshRenderer").Base<Renderer>();
  reg.Class<MeshFilter>("engine.MeshFilter").Base<Component>();
  reg.Class<Camera>("engine.Camera")
      .Base<Behaviour>()
      .StaticGetter<&MainCamera>("main")
      .Property<&Camera::depth, &Camera::SetDepth>("depth")
      .Property<&Camera::cullingMask, &Camera::SetCullingMask>("cullingMask")
      .Property<&Camera::orthographic, &Camera::SetOrthographic>("orthographic")
      .Property<&Camera::orthographicSize, &Camera::SetOrthographicSize>("orthographicSize")
      .Property<&Camera::fieldOfView, &Camera::SetFieldOfView>("fieldOfView")
      .Property<&CamClearFlags, &SetCamClearFlags>("clearFlags")
      .Property<&CamRect, &SetCamRect>("rect")
      .Property<&CamBackground, &SetCamBackground>("backgroundColor")
      .Property<&Camera::nearClipPlane, &Camera::SetNearClipPlane>("nearClipPlane")
      .Property<&Camera::farClipPlane, &Camera::SetFarClipPlane>("farClipPlane")
      .Getter<&Camera::pixelWidth>("pixelWidth")
      .Getter<&Camera::pixelHeight>("pixelHeight")
      .Getter<&Camera::aspect>("aspect")
      .Method<&Camera::Render>("Render");

  // No members of its own, but it must be registered so that scripts can hold a clip and assign it
  // to AudioSource.clip.
  reg.Class<AudioClip>("engine.AudioClip").Base<Object>();
  reg.Class<AudioSource>("engine.AudioSource")
      .Base<Behaviour>()
      .Property<&SourceClip, &SetSourceClip>("clip")
      .Property<&AudioSource::volume, &AudioSource::SetVolume>("volume")
      .Property<&AudioSource::pitch, &AudioSource::SetPitch>("pitch")
      .Property<&AudioSource::loop, &AudioSource::SetLoop>("loop")
      .Property<&AudioSource::mute, &AudioSource::SetMute>("mute")
      .Property<&AudioSource::time, &AudioSource::SetTime>("time")
      .Getter<&AudioSource::isPlaying>("isPlaying")
      .Method<&AudioSource::Play>("Play")
      .Method<&AudioSource::Stop>("Stop")
      .Method<&AudioSource::Pause>("Pause")
      .Method<&AudioSource::UnPause>("UnPause");
  // The listener's master volume, the pause of all sound, and how much sound has been put out.
  reg.Class<AudioMixer>("engine.AudioMixer")
      .StaticProperty<&AudioMixer::volume, &AudioMixer::SetVolume>("volume")
      .StaticProperty<&AudioMixer::paused, &AudioMixer::SetPaused>("paused")
      .StaticGetter<&AudioMixer::OutputTime>("time");

  // The enabled property is bound here directly because Collider derives from Component, not from
  // Behaviour, and so inherits none.
  reg.Class<Collider>("engine.Collider")
      .Base<Component>()
      .Property<&Collider::enabled, &Collider::SetEnabled>("enabled")
      .Property<&Collider::isTrigger, &Collider::SetIsTrigger>("isTrigger");
  reg.Class<BoxCollider>("engine.BoxCollider")
      .Base<Collider>()
      .Property<&BoxCenter, &BoxCollider::SetCenter>("center")
      .Property<&BoxSize, &BoxCollider::SetSize>("size");
  reg.Class<LineRenderer>("engine.LineRenderer")
      .Base<Renderer>()
      .Property<&LineRenderer::positionCount, &LineRenderer::SetPositionCount>("positionCount")
      .Property<&LineRenderer::startWidth, &LineRenderer::SetStartWidth>("startWidth")
      .Property<&LineRenderer::endWidth, &LineRenderer::SetEndWidth>("endWidth")
      .Property<&LineRenderer::widthMultiplier, &LineRenderer::SetWidthMultiplier>("widthMultiplier")
      .Method<&LineRenderer::SetPosition>("SetPosition")
      .Method<&LineRenderer::GetPosition>("GetPosition");
  // A trail's positionCount is read-only, whereas a LineRenderer's can be set by the script.
  reg.Class<TrailRenderer>("engine.TrailRenderer")
      .Base<Renderer>()
      .Property<&TrailRenderer::time, &TrailRenderer::SetTime>("time")
      .Getter<&TrailRenderer::positionCount>("positionCount")
      .Method<&TrailRenderer::Clear>("Clear");
  // ScalingMode and SetScalingMode cast between int and the C++ enum, so these numbers have to
  // match its values.
  reg.Enum("engine.ParticleSystemScalingMode", {{"Hierarchy", 0}, {"Local", 1}, {"Shape", 2}});
  reg.Class<ParticleSystem>("engine.ParticleSystem")
      .Base<Component>()
      .Property<&ScalingMode, &SetScalingMode>("scalingMode")
      .Getter<&ParticleSystem::isPlaying>("isPlaying")
      .Method<&ParticleSystem::Play>("Play")
      .Method<&ParticleSystem::Stop>("Stop");
  // Comes last because the media classes build on Object and Behaviour, which must be registered
  // by then.
  RegisterMedia(reg);
}

}  // namespace engine
