#pragma once
// The fixed table of layer names.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
 public:
  static constexpr int kLayerCount = 32;
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // Empty when the layer has no name.
  static std::string LayerToName(int layer);
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
