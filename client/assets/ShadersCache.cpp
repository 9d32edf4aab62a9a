/*
 * Indexes the shaders of one open bundle by name and answers lookups from that index before asking
 * the engine. Lookups never add to the index, so a shader found through the engine is searched for
 * again next time.
 */
#include "client/assets/ShadersCache.h"

#include "client/util/Logger.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/Shader.h"

namespace HelpLuaCommon::AssetsRes {

void ShadersCache::LoadBundle(const std::shared_ptr<engine::AssetBundle>& bundle) {
  // Cleared before the null check, so a missing bundle also drops the previous bundle's shaders.
  shaderMap.clear();
  if (!bundle) {
    Logger::LogError("No bundle of shaders!");
    return;
  }
  for (const auto& path : bundle->GetAllAssetNames()) {
    const auto* entry = bundle->FindEntry(path);
    // Only documents can be shaders; asking for images or sounds as shaders would only warn.
    if (!entry || entry->kind != engine::AssetKind::Object) continue;
    auto shader = bundle->LoadAsset<engine::Shader>(path, engine::AssetType::Shader);
    // Keyed by the shader's own name, not its path; if two share a name, the later path wins.
    if (shader) shaderMap[shader->name()] = shader;
  }
}

std::shared_ptr<engine::Shader> ShadersCache::Get(std::string_view name, std::optional<std::string_view> fallback) const {
  if (auto found = shaderMap.find(name); found != shaderMap.end()) return found->second;
  auto shader = engine::Shader::Find(name);
  if (!shader && fallback) {
    // The fallback name goes to the engine only, not to the map.
    shader = engine::Shader::Find(*fallback);
    if (shader) Logger::LogWarning("Fallback shader from " + std::string(name) + " to " + std::string(*fallback));
  }
  if (!shader) Logger::LogWarning("No shader for " + std::string(name));
  return shader;
}

int ShadersCache::GetShaderId(std::string_view name) const {
  auto shader = Get(name);
  return shader ? shader->GetInstanceID() : -1;
}

}  // namespace HelpLuaCommon::AssetsRes
