/*
 * Translates between layer numbers, names and bit masks by a linear search of a constant table.
 */
#include "engine/core/LayerNames.h"

#include <array>

namespace engine {
namespace {
// Built-in layers; the project's own start at 8.
constexpr std::array<std::string_view, LayerNames::kLayerCount> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "Ground", "Role", "Effect", "Scene", "UI3D", "Blur", "Shadow", "Hidden"};
}  // namespace

int LayerNames::NameToLayer(std::string_view name) {
  // The table entries past the listed names are empty, so an empty name would otherwise match one
  // of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

std::string LayerNames::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return std::string(kNames[layer]);
}

// Sets one bit per known name and skips unknown ones: "Default" (0) and "UI" (5) give 1 | 32 = 33.
int LayerNames::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto name : names) {
    int layer = NameToLayer(name);
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

}  // namespace engine
