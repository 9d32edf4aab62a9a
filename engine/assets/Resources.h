#pragma once
// The app's built-in resources: files in one folder, asked for by path without extension
// ("default", "ui/Main") or by file name ("Arial.ttf"). Loaded objects are cached until
// nothing else holds them at UnloadUnusedAssets.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetType.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/Object.h"
#include "engine/io/Paths.h"

namespace engine {

class TrueTypeFont;

class Resources {
 public:
  // The folder; until set, the resources folder of engine::Paths.
  static void SetFolder(std::string folder);
  static std::string folder();
  // Changes whenever folder() may have changed (here or through engine::Paths); cheap to ask.
  // (Both counts only grow, so their sum changes whenever either does.)
  static uint64_t folderVersion() { return folderSets_ + Paths::resourcesPathVersion(); }

  // The resource as the requested type; none when missing or of another type. Names with
  // "..", "\" or NUL, or absolute ones, are refused.
  static std::shared_ptr<Object> Load(std::string_view name, AssetType type = AssetType::Object);
  template <class T>
  static std::shared_ptr<T> Load(std::string_view name, AssetType type) {
    return std::dynamic_pointer_cast<T>(Load(name, type));
  }
  // The file's path for a name, or empty; for scenes built into the app and tools.
  static std::string Locate(std::string_view name, std::string_view extension = {});
  static std::shared_ptr<TrueTypeFont> GetBuiltinFont(std::string_view fileName);

  // Releases every cached asset (of the resources and of open bundles) that nothing else holds.
  static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
  static size_t cachedCount();
  // Forgets the cache entirely (tests, folder changes).
  static void Clear();
 private:
  // How many times SetFolder ran (inline: asked on every label's layout check).
  static inline uint64_t folderSets_ = 0;
};

}  // namespace engine
