/*
 * Builds engine objects from raw asset bytes and records which path they came from. Decode
 * branches on the asset kind, then on the extension and, for JSON, on the document's "type" field.
 * Materials and shaders are assembled here by parseMaterial and parseShader, while other formats
 * go to their own classes. Documents reach the assets they refer to through the caller's resolver,
 * which can lead back into Decode. Remember and PathOf share one process-wide map under a mutex;
 * it holds weak pointers, so recording an asset does not keep it alive.
 */
#include "engine/assets/AssetDecoder.h"

#include <mutex>
#include <unordered_map>

#include "engine/assets/ComponentFields.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TextResource.h"
#include "engine/assets/TrueTypeFont.h"
#include "engine/assets/VideoClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// The dot must come after the last slash: "ui/icon.PNG" gives ".png", while "v1.2/readme" gives an
// empty string. Unlike NameOf, a file called just ".mat" does have an extension here.
std::string extensionOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return BundleFile::ToLower(path.substr(dot));
}

// Numbers of an asset's document, clamped to the field's range like every document field.
int intAt(const Json& j, const char* key, int fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? ComponentFields::FromJson<int>(*it) : fallback;
}
// Callers test is_number() first.
float floatOf(const Json& j) { return ComponentFields::FromJson<float>(j); }

// Starts from the fallback and overwrites what the array supplies: [0.5, 0.2] over (1, 1, 1, 1)
// gives (0.5, 0.2, 1, 1). Elements that are not numbers keep the fallback, and those past the
// fourth are ignored.
glm::vec4 vec4Of(const Json& j, glm::vec4 fallback) {
  if (!j.is_array()) return fallback;
  glm::vec4 v = fallback;
  for (size_t i = 0; i < 4 && i < j.size(); ++i)
    if (j[i].is_number()) v[static_cast<int>(i)] = floatOf(j[i]);
  return v;
}

// Only a missing name fails the load. Properties without a name are skipped, and an unknown word
// for a type or state falls to the last choice of its chain, such as Float, Alpha, LessEqual or
// Off.
std::shared_ptr<Shader> parseShader(std::string_view path, const Json& j, std::string* error) {
  if (!j.contains("name") || !j["name"].is_string()) {
    if (error) *error = "shader without a name";
    return nullptr;
  }
  auto shader = std::make_shared<Shader>(j["name"].get<std::string>(), intAt(j, "renderQueue", Shader::kGeometryQueue));
  shader->SetPassCount(intAt(j, "passes", 1));
  if (auto it = j.find("properties"); it != j.end() && it->is_array()) {
    for (auto& p : *it) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) continue;
      ShaderProperty prop;
      prop.name = p["name"].get<std::string>();
      const std::string type = p.value("type", std::string("Float"));
      prop.type = type == "Texture" ? ShaderPropertyType::Texture
                  : type == "Color" ? ShaderPropertyType::Color
                  : type == "Vector" ? ShaderPropertyType::Vector
                  : type == "Int" ? ShaderPropertyType::Int
                                  : ShaderPropertyType::Float;
      // A plain number fills the first component, so 0.5 becomes (0.5, 0, 0, 0); a string, as a
      // texture property might have, becomes all zeros.
      if (auto d = p.find("default"); d != p.end())
        prop.defaultValue = d->is_number() ? glm::vec4(floatOf(*d), 0, 0, 0) : vec4Of(*d, glm::vec4(0));
      shader->AddProperty(std::move(prop));
    }
  }
  // Starts from the new shader's own states, so a key that is absent or of the wrong JSON type
  // leaves that state as it was.
  ShaderStates states = shader->states();
  if (auto it = j.find("blend"); it != j.end() && it->is_string()) {
    const std::string b = it->get<std::string>();
    states.blend = b == "Off" ? BlendMode::Off : b == "Additive" ? BlendMode::Additive
                 : b == "Premultiplied" ? BlendMode::Premultiplied : BlendMode::Alpha;
  }
  if (auto it = j.find("zWrite"); it != j.end() && it->is_boolean()) states.depthWrite = it->get<bool>();
  if (auto it = j.find("zTest"); it != j.end() && it->is_string()) {
    const std::string t = it->get<std::string>();
    states.depthTest = t == "Always" ? DepthTest::Always : t == "Less" ? DepthTest::Less : DepthTest::LessEqual;
  }
  if (auto it = j.find("cull"); it != j.end() && it->is_string()) {
    const std::string c = it->get<std::string>();
    states.cull = c == "Back" ? CullMode::Back : c == "Front" ? CullMode::Front : CullMode::Off;
  }
  shader->SetStates(states);
  if (auto it = j.find("sources"); it != j.end() && it->is_object())
    for (auto& [stage, text] : it->items())
      if (text.is_string()) shader->SetSource(stage, text.get<std::string>());
  (void)path;
  // Registered last, so that Shader::Find, which parseMaterial relies on, gets a shader with its
  // properties, states and sources in place.
  Shader::Register(shader);
  return shader;
}

// The shader is looked up by registered name first; if that fails, the same string goes to the
// resolver as an asset path. References that cannot be resolved are logged and the material still
// loads.
std::shared_ptr<Material> parseMaterial(std::string_view path, const Json& j, const AssetResolver& resolver) {
  const std::string shaderName = j.value("shader", std::string("Mobile/Diffuse"));
  auto shader = Shader::Find(shaderName);
  if (!shader && resolver) shader = std::dynamic_pointer_cast<Shader>(resolver(shaderName, AssetType::Shader));
  if (!shader) {
    EngineLog::Warning("Material " + std::string(path) + ": no shader " + shaderName + ", using Mobile/Diffuse");
    shader = Shader::Find("Mobile/Diffuse");
  }
  auto material = std::make_shared<Material>(shader, AssetDecoder::NameOf(path));
  material->SetRenderQueue(intAt(j, "renderQueue", -1));
  // A section that is absent or not a JSON object is skipped.
  auto each = [&](const char* key, auto&& apply) {
    if (auto it = j.find(key); it != j.end() && it->is_object())
      for (auto& [name, value] : it->items()) apply(name, value);
  };
  each("floats", [&](const std::string& n, const Json& v) { if (v.is_number()) material->SetFloat(n, floatOf(v)); });
  each("ints", [&](const std::string& n, const Json& v) { if (v.is_number()) material->SetInt(n, ComponentFields::FromJson<int>(v)); });
  // Colors fall back to 1 and vectors to 0 per component, so [1, 0, 0] is an opaque red as a color
  // but has w = 0 as a vector.
  each("colors", [&](const std::string& n, const Json& v) { material->SetColor(n, vec4Of(v, glm::vec4(1))); });
  each("vectors", [&](const std::string& n, const Json& v) { material->SetVector(n, vec4Of(v, glm::vec4(0))); });
  each("textures", [&](const std::string& n, const Json& v) {
    if (!v.is_string() || !resolver) return;
    auto texture = std::dynamic_pointer_cast<Texture>(resolver(v.get<std::string>(), AssetType::Texture2D));
    if (texture)
      material->SetTexture(n, texture);
    else
      EngineLog::Warning("Material " + std::string(path) + ": no texture " + v.get<std::string>());
  });
  if (auto it = j.find("keywords"); it != j.end() && it->is_array())
    for (auto& k : *it)
      if (k.is_string()) material->EnableKeyword(k.get<std::string>());
  return material;
}

// The key is a bare address, which a later object may reuse after the first is freed. The weak
// pointer beside it tells whether the recorded object still exists.
struct Origins {
  std::mutex lock;
  std::unordered_map<const Object*, std::pair<std::weak_ptr<Object>, std::string>> map;
};
Origins& origins() {
  static Origins o;
  return o;
}

}  // namespace

// Cuts at the last dot of the file name: "ui/icon.big.png" gives "icon.big", and ".mat" stays
// ".mat".
std::string AssetDecoder::NameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

// Null matches nothing, not even Object. GameObject is answered by a Prefab and Font by a
// TrueTypeFont, so a new asset class needs its case here or LoadAsset will not return it for its
// type.
bool AssetDecoder::Matches(const Object* object, AssetType type) {
  if (!object) return false;
  switch (type) {
    case AssetType::Object: return true;
    case AssetType::TextResource: return dynamic_cast<const TextResource*>(object);
    case AssetType::Texture2D: return dynamic_cast<const Texture2D*>(object);
    case AssetType::AudioClip: return dynamic_cast<const AudioClip*>(object);
    case AssetType::Shader: return dynamic_cast<const Shader*>(object);
    case AssetType::Material: return dynamic_cast<const Material*>(object);
    case AssetType::Font: return dynamic_cast<const TrueTypeFont*>(object);
    case AssetType::GameObject: return dynamic_cast<const Prefab*>(object);
    case AssetType::VideoClip: return dynamic_cast<const VideoClip*>(object);
  }
  return false;
}

std::shared_ptr<Object> AssetDecoder::Decode(std::string_view path, AssetKind kind, std::vector<uint8_t> bytes,
                                             const AssetResolver& resolver, std::string* error) {
  const std::string name = NameOf(path);
  const std::string ext = extensionOf(path);
  switch (kind) {
    // BundleFile::KindForPath gives Text to extensions it does not list, which is how fonts and
    // videos arrive here.
    case AssetKind::Text:
      if (ext == ".ttf" || ext == ".otf") return std::make_shared<TrueTypeFont>(name, std::move(bytes));
      if (VideoClip::IsVideoPath(path)) return std::make_shared<VideoClip>(name, std::move(bytes));
      return std::make_shared<TextResource>(name, std::move(bytes));
    case AssetKind::Texture:
      return Texture2D::Decode(bytes, name, error);
    case AssetKind::Audio: {
      auto clip = AudioClip::FromEncoded(name, std::move(bytes));
      if (!clip) {
        if (error) *error = "audio file too large";
        return nullptr;
      }
      // Loading the audio data now makes a clip that cannot be read fail here, with the clip's own
      // error, and not at first use.
      if (!clip->LoadAudioData()) {
        if (error) *error = clip->error();
        return nullptr;
      }
      return clip;
    }
    case AssetKind::Object: break;
  }
  // Only the Object kind gets this far. The size is checked before any parsing.
  if (bytes.size() > SceneDocument::kMaxTextBytes) {
    if (error) *error = "document too large";
    return nullptr;
  }
  // This view points into bytes, so bytes must stay in place until the last use of text; the move
  // at the end comes after parsing.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (ext == ".prefab") return Prefab::Parse(name, text, resolver, error);
  if (ext == ".scene") {
    if (error) *error = "a scene loads through the scene manager";
    return nullptr;
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object and leaves
  // type empty. A broken .mat therefore fails below, while a broken .json ends up as a
  // TextResource.
  Json j = Json::parse(text, nullptr, false);
  const std::string type = j.is_object() ? j.value("type", std::string()) : std::string();
  if (type == "Prefab") return Prefab::Parse(name, text, resolver, error);
  // The document's type outranks the extension: a .json with type "Material" is a material, and a
  // .mat with type "Atlas" stays text. The extension counts only when no type is given.
  if (type == "Material" || (type.empty() && ext == ".mat")) {
    if (!j.is_object()) {
      if (error) *error = "material is not a JSON object";
      return nullptr;
    }
    return parseMaterial(path, j, resolver);
  }
  if (type == "Shader" || (type.empty() && ext == ".shader")) {
    if (!j.is_object()) {
      if (error) *error = "shader is not a JSON object";
      return nullptr;
    }
    return parseShader(path, j, error);
  }
  // Other data (atlases, skeletons, controllers) is read by its user as text.
  return std::make_shared<TextResource>(name, std::move(bytes));
}

void AssetDecoder::Remember(const std::shared_ptr<Object>& asset, std::string path) {
  if (!asset) return;
  auto& o = origins();
  std::lock_guard guard(o.lock);
  // Entries of destroyed assets are swept only once the map has passed 4096, so most calls stay
  // cheap. Live entries are kept, so the map can grow beyond that.
  if (o.map.size() > 4096)
    for (auto it = o.map.begin(); it != o.map.end();) it = it->second.first.expired() ? o.map.erase(it) : std::next(it);
  // Assignment replaces an old entry left at the same address.
  o.map[asset.get()] = {asset, std::move(path)};
}

// An expired entry counts as unknown, so a new object at a reused address does not get the old
// one's path.
std::string AssetDecoder::PathOf(const Object* asset) {
  auto& o = origins();
  std::lock_guard guard(o.lock);
  auto it = o.map.find(asset);
  if (it == o.map.end() || it->second.first.expired()) return {};
  return it->second.second;
}

}  // namespace engine
