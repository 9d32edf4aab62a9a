#include "engine/assets/ComponentFields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

// Documents come from bundles: a number outside the field's range is clamped to it (a NaN reads
// as the fallback), since converting it as it stands is undefined.
float number(const Json& j, float fallback = 0) {
  if (!j.is_number()) return fallback;
  const double d = j.get<double>();
  if (std::isnan(d)) return fallback;
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(d, -kMax, kMax));
}

template <int N>
glm::vec<N, float> vec(const Json& j) {
  glm::vec<N, float> v(0.0f);
  if (j.is_array())
    for (int i = 0; i < N && static_cast<size_t>(i) < j.size(); ++i) v[i] = number(j[static_cast<size_t>(i)]);
  return v;
}

}  // namespace

template <>
float ComponentFields::FromJson<float>(const Json& j) { return number(j); }
template <>
double ComponentFields::FromJson<double>(const Json& j) { return j.is_number() ? j.get<double>() : 0.0; }
template <>
int ComponentFields::FromJson<int>(const Json& j) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  if (j.is_number_unsigned()) return static_cast<int>(std::min<uint64_t>(j.get<uint64_t>(), kMax));
  if (j.is_number_integer()) return static_cast<int>(std::clamp<int64_t>(j.get<int64_t>(), kMin, kMax));
  if (!j.is_number()) return 0;
  const double d = j.get<double>();
  if (std::isnan(d)) return 0;
  return static_cast<int>(std::clamp(d, static_cast<double>(kMin), static_cast<double>(kMax)));
}
template <>
bool ComponentFields::FromJson<bool>(const Json& j) {
  if (j.is_boolean()) return j.get<bool>();
  return j.is_number() && j.get<double>() != 0;
}
template <>
std::string ComponentFields::FromJson<std::string>(const Json& j) { return j.is_string() ? j.get<std::string>() : std::string(); }
template <>
glm::vec2 ComponentFields::FromJson<glm::vec2>(const Json& j) { return vec<2>(j); }
template <>
glm::vec3 ComponentFields::FromJson<glm::vec3>(const Json& j) { return vec<3>(j); }
template <>
glm::vec4 ComponentFields::FromJson<glm::vec4>(const Json& j) { return vec<4>(j); }


void ComponentFields::Add(std::string_view typeName, ComponentField field) {
  auto it = fields_.find(typeName);
  if (it == fields_.end()) it = fields_.emplace(std::string(typeName), std::vector<ComponentField>{}).first;
  for (auto& f : it->second)
    if (f.name == field.name) {
      f = std::move(field);
      return;
    }
  it->second.push_back(std::move(field));
}

const std::vector<ComponentField>& ComponentFields::Of(std::string_view typeName) const {
  static const std::vector<ComponentField> none;
  auto it = fields_.find(typeName);
  return it == fields_.end() ? none : it->second;
}

namespace {
void registerBuiltins(ComponentFields& f);
}  // namespace

ComponentFields& ComponentFields::Instance() {
  // The engine's own types are known before anyone reads or writes a document.
  static ComponentFields* instance = [] {
    auto* fields = new ComponentFields;
    registerBuiltins(*fields);
    return fields;
  }();
  return *instance;
}

void ComponentFields::RegisterBuiltins() { Instance(); }

namespace {
void registerBuiltins(ComponentFields& f) {
  {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Camera>("Camera");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<AudioSource>("AudioSource");

    f.AddValue("Camera", "depth", &Camera::depth, &Camera::SetDepth);
    f.Add("Camera", {"clearFlags",
                     [](Component& c, const Json& j, const FieldReader&) {
                       static_cast<Camera&>(c).SetClearFlags(static_cast<CameraClearFlags>(std::clamp(ComponentFields::FromJson<int>(j), 0, 3)));
                     },
                     [](const Component& c, const FieldWriter&) {
                       return Json(static_cast<int>(static_cast<const Camera&>(c).clearFlags()));
                     }});
    f.AddValue("Camera", "backgroundColor", &Camera::backgroundColor,
                                  &Camera::SetBackgroundColor);
    f.AddValue("Camera", "cullingMask", &Camera::cullingMask, &Camera::SetCullingMask);
    f.AddValue("Camera", "orthographic", &Camera::orthographic, &Camera::SetOrthographic);
    f.AddValue("Camera", "orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize);
    f.AddValue("Camera", "fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView);
    f.AddValue("Camera", "nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane);
    f.AddValue("Camera", "farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane);
    f.AddValue("Camera", "rect", &Camera::rect,
                                  &Camera::SetRect);

    f.Add("MeshRenderer", {"materials",
                           [](Component& c, const Json& j, const FieldReader& r) {
                             std::vector<std::shared_ptr<Material>> materials;
                             if (j.is_array())
                               for (auto& m : j)
                                 materials.push_back(std::dynamic_pointer_cast<Material>(r.ResolveAsset(m, AssetType::Material)));
                             static_cast<MeshRenderer&>(c).SetSharedMaterials(std::move(materials));
                           },
                           [](const Component& c, const FieldWriter& w) {
                             Json out = Json::array();
                             for (auto& m : static_cast<const MeshRenderer&>(c).sharedMaterials()) out.push_back(w.AssetRef(m));
                             return out;
                           }});
    f.AddValue("MeshRenderer", "sortingOrder", &MeshRenderer::sortingOrder, &MeshRenderer::SetSortingOrder);

    f.Add("AudioSource", {"clip",
                          [](Component& c, const Json& j, const FieldReader& r) {
                            static_cast<AudioSource&>(c).SetClip(
                                std::dynamic_pointer_cast<AudioClip>(r.ResolveAsset(j, AssetType::AudioClip)));
                          },
                          [](const Component& c, const FieldWriter& w) {
                            return w.AssetRef(static_cast<const AudioSource&>(c).clip());
                          }});
    f.AddValue("AudioSource", "volume", &AudioSource::volume, &AudioSource::SetVolume);
    f.AddValue("AudioSource", "pitch", &AudioSource::pitch, &AudioSource::SetPitch);
    f.AddValue("AudioSource", "loop", &AudioSource::loop, &AudioSource::SetLoop);
    f.AddValue("AudioSource", "mute", &AudioSource::mute, &AudioSource::SetMute);
    f.AddValue("AudioSource", "playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake);
  }
}
}  // namespace

}  // namespace engine
