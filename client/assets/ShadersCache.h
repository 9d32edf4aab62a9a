#pragma once
// The shaders of the "shaders" bundle by their own names ("Mobile/Diffuse"), with the engine's
// shader lookup behind them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "client/assets/IgnoreCase.h"

namespace engine {
class AssetBundle;
class Shader;
}  // namespace engine

namespace HelpLuaCommon::AssetsRes {

class ShadersCache {
 public:
  std::unordered_map<std::string, std::shared_ptr<engine::Shader>, ExactHash, ExactEqual> shaderMap;

  // Empties the map and fills it from every shader of the open bundle; none logs
  // "No bundle of shaders!".
  void LoadBundle(const std::shared_ptr<engine::AssetBundle>& bundle);
  // The map's shader, else the engine's of that name, else the engine's of the fallback name.
  std::shared_ptr<engine::Shader> Get(std::string_view name, std::optional<std::string_view> fallback = std::nullopt) const;
  // The shader's instance id, -1 when there is none.
  int GetShaderId(std::string_view name) const;
};

}  // namespace HelpLuaCommon::AssetsRes
