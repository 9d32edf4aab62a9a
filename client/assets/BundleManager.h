#pragma once
// Turns the catalogue into open engine bundles and loaded assets: opens a bundle from the
// storage folder after the bundles it depends on, keeps it open, loads assets by name through a
// cache, loads scenes kept in bundles, and at start-up opens the default bundles (falling back to
// the copies in the app package) and fills the shader map.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/assets/AB.h"
#include "client/assets/ABFetcher.h"
#include "client/assets/IgnoreCase.h"
#include "client/assets/ShadersCache.h"
#include "engine/assets/AssetType.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class AssetBundle;
class Behaviour;
}  // namespace engine

namespace HelpLuaCommon::AssetsRes {

class BundleManager {
 public:
  // Called with true when the scene was loaded, false when it could not be.
  using SceneCallback = std::function<void(bool loaded)>;
  // Copies the in-package copy of a bundle into the storage folder and calls back with its name
  // on success (the update's DownLoadTask::RunInpack; the boot connects it).
  using InpackCopier = std::function<engine::Routine(std::string name, std::function<void(const std::string&)> callback)>;

  static BundleManager& Instance();

  ShadersCache shaders;

  // --- start-up ---
  // Unloads everything, takes the fetcher, opens the default bundles' catalogue (from the
  // package when storage lacks one) and fills the shader map. The fetcher must outlive its use.
  engine::Routine Initiate(engine::Behaviour& host, ABFetcher& fetcher);
  static std::vector<std::string> GetDefaultBundles();
  static void SetInpackCopier(InpackCopier copier);

  // --- catalogue ---
  std::shared_ptr<AB> GetAB(std::string_view bundle) const;
  // The names and all their dependencies, each once in the order first reached; none when a
  // record is missing. A dependency cycle is reported, never followed round.
  static std::optional<std::vector<std::string>> GetRelatedBundles(ABFetcher& fetcher, const std::vector<std::string>& names);
  ABFetcher* fetcher() const { return fetcher_; }
  // Forgets the fetcher when it is the one in use (called as a catalogue goes away).
  void ForgetFetcher(const ABFetcher* fetcher);

  // --- bundles ---
  std::shared_ptr<engine::AssetBundle> OpenBundle(std::string_view bundle);
  std::shared_ptr<engine::AssetBundle> OpenBundle(const AB& ab);
  void UnloadBundle(std::string_view bundle);
  void UnloadBundle(const AB& ab) { UnloadBundle(ab.bundle); }
  bool IsOpen(std::string_view bundle) const { return loadedBundles.count(bundle) != 0; }
  size_t OpenCount() const { return loadedBundles.size(); }

  // --- assets ---
  // From the bundle that indexes the name (cached by name), else from the built-in resources
  // under the name without extension (not cached).
  std::shared_ptr<engine::Object> GetAsset(std::string_view name, engine::AssetType type = engine::AssetType::Object);
  template <class T>
  std::shared_ptr<T> GetAsset(std::string_view name, engine::AssetType type) {
    return std::dynamic_pointer_cast<T>(GetAsset(name, type));
  }
  std::shared_ptr<engine::Object> GetCachedAsset(std::string_view name) const;
  // Empties the asset cache; with `unload` also unloads every open bundle.
  void Clear(bool unload);

  // --- scenes ---
  void LoadScene(engine::Behaviour& host, std::string sceneName, SceneCallback callback = {});
  engine::Routine LoadSceneInBundle(engine::Behaviour& host, std::string sceneName, SceneCallback callback);
  // Loads the scene (found in the open bundles or built in), calls back, then releases unused assets.
  static engine::Routine LoadLevelAsync(engine::Behaviour& host, std::string name, SceneCallback callback);

 private:
  bool TryLoadBundle(const AB& ab, std::vector<std::string>& chain);
  std::shared_ptr<engine::Object> LoadAsset(const ABIndexer& indexer, engine::AssetType type);

  ABFetcher* fetcher_ = nullptr;
  std::unordered_map<std::string, std::shared_ptr<engine::AssetBundle>, IgnoreCaseHash, IgnoreCaseEqual> loadedBundles;
  std::unordered_map<std::string, std::shared_ptr<engine::Object>, IgnoreCaseHash, IgnoreCaseEqual> assetCache;
};

}  // namespace HelpLuaCommon::AssetsRes
