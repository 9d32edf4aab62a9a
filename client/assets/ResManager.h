#pragma once
// The component through which the rest of the client reaches its resources: the storage and
// package folders, the current and in-package manifests, the registry of bundles usable in this
// run with its asset-name index, image resources, textures, shaders, atlases, assets, scene
// changes and the persistent root object. Lives on the boot object "Main".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/assets/AB.h"
#include "client/assets/ABFetcher.h"
#include "client/assets/FullManifest.h"
#include "client/assets/IgnoreCase.h"
#include "client/assets/ImageRes.h"
#include "client/assets/MyManifest.h"
#include "client/assets/TexInfo.h"
#include "engine/assets/AssetType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Shader;
class Texture2D;
class TrueTypeFont;
class ImageAtlas;
}  // namespace engine

class ResManager : public engine::Behaviour, public HelpLuaCommon::AssetsRes::ABFetcher {
 public:
  using AB = HelpLuaCommon::AssetsRes::AB;
  using ABIndexer = HelpLuaCommon::AssetsRes::ABIndexer;
  using FullManifest = HelpLuaCommon::AssetsRes::FullManifest;
  using ImageRes = HelpLuaCommon::AssetsRes::ImageRes;
  using TexInfo = HelpLuaCommon::AssetsRes::TexInfo;
  // Called with true when the scene was loaded, false when it could not be.
  using SceneCallback = std::function<void(bool loaded)>;

  static constexpr const char* ImagePrefix = "I:";
  static constexpr const char* PatchPrefix = "P:";
  static constexpr const char* HotRes = "Assets/HotRes/";
  static constexpr const char* SimpleManifestName = "manifest2";
  static constexpr const char* ManifestName = "manifest_";
  static constexpr const char* InpackManifestName = "manifest_in";
  static constexpr const char* GameRoot = "Game";
  static constexpr const char* EmojiAtlas = "EmojiAtlas.png";
  static constexpr const char* DefaultTexture = "default";
  static constexpr const char* PersistentRootName = "DontDestroyGo";

  std::string_view TypeName() const override { return "ResManager"; }
  bool IsA(std::string_view typeName) const override { return typeName == "ResManager" || Behaviour::IsA(typeName); }

  ~ResManager() override;
  // Makes the component known by name, so the main object's prefab can carry it.
  static void RegisterType();

  // --- the process-wide folders and manifests (set up on first use) ---
  static ResManager* Instance();
  static void InitPaths();
  // Forgets the folders and manifests so the next use sets them up again (tests).
  static void ResetPaths();
  static std::string GetStoragePath(std::string_view name);
  static std::string GetInpackPath(std::string_view name);
  static std::string GetManifestPath();
  static std::string GetInpackManifestPath();
  static std::string GetCdnUrl(std::string_view name);
  static std::shared_ptr<FullManifest> GetCurrentManifest();
  static std::shared_ptr<FullManifest> GetInpackManifest();
  static std::optional<std::string> GetInpackHash(std::string_view bundle);
  static bool IsInpackCached(const HelpLuaCommon::AssetsRes::MyManifest::Item& item);

  // --- start-up ---
  // Clears the registry and images and starts the start-up update again.
  void DownloadBundles();
  engine::Component* GetDownloadBehaviour() const { return downloadBehaviour.Get(); }
  // Opens the bundles on this registry, makes the image resources and starts the main script.
  engine::Routine OnInitiated(std::optional<std::vector<TexInfo>> entries);

  // --- the registry (ABFetcher) ---
  bool HasBundle(std::string_view bundle) const;
  std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) override;
  const ABIndexer* GetABIndexer(std::string_view name) override;
  void AddAB(std::shared_ptr<AB> ab) override;
  void BundleFailed(std::string_view bundle) override;
  size_t BundleCount() const { return bundleRegistry.size(); }

  // --- assets ---
  std::shared_ptr<engine::Object> GetAsset(std::string_view name, engine::AssetType type = engine::AssetType::Object);
  // The texture of that name, else the built-in texture "default".
  std::shared_ptr<engine::Texture2D> GetTexture(std::string_view name);
  static std::shared_ptr<engine::Shader> GetShader(std::string_view name);
  static std::shared_ptr<engine::Shader> GetShader(std::string_view name, std::optional<std::string_view> fallback);
  int GetShaderId(std::string_view name) const;
  // The UI atlas of an image (an atlas texture or one of its sprites); kept alive by the result.
  std::shared_ptr<engine::ImageAtlas> GetAtlas(std::string_view name);
  void ClearAllCachedAsset();

  // --- images ---
  bool HasImage(std::string_view name) const;
  std::shared_ptr<ImageRes> GetImageRes(std::string_view name) const;
  void RegisterImages(const std::optional<std::vector<TexInfo>>& entries);
  size_t ImageCount() const { return images.size(); }
  size_t PendingImageCount() const { return pendingImages ? pendingImages->size() : 0; }

  // --- scenes and the persistent root ---
  void LoadScene(std::string name, SceneCallback callback = {});
  bool IsSceneLoading() const { return sceneLoading; }
  void AddDontDestroyGo(engine::GameObject* object);
  void DestroyDontDestroyGo();
  engine::GameObject* PersistentRoot() const { return persistentRoot.Get(); }

  std::shared_ptr<engine::TrueTypeFont> PreferredFont();
  void SetPreferredFont(std::shared_ptr<engine::TrueTypeFont> font);

  // The start-up progress screen (set by DownloadBundles, readable and settable by scripts).
  engine::Ref<engine::Component> loadingUI;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void RemoveAB(std::string_view bundle);
  void RegisterImage(const TexInfo& entry);
  void AddImage(const std::string& name, std::shared_ptr<ImageRes> image);
  void RetryPendingImages();

  engine::Ref<engine::GameObject> persistentRoot;
  engine::Ref<engine::Component> downloadBehaviour;
  // Set once the game's start began for the current update; a second end of it starts nothing.
  bool gameStarting_ = false;
  std::unordered_map<std::string, ABIndexer, HelpLuaCommon::AssetsRes::IgnoreCaseHash, HelpLuaCommon::AssetsRes::IgnoreCaseEqual>
      assetIndex;
  std::unordered_map<std::string, std::shared_ptr<AB>, HelpLuaCommon::AssetsRes::IgnoreCaseHash, HelpLuaCommon::AssetsRes::IgnoreCaseEqual>
      bundleRegistry;
  std::unordered_map<std::string, std::shared_ptr<ImageRes>, HelpLuaCommon::AssetsRes::ExactHash, HelpLuaCommon::AssetsRes::ExactEqual>
      images;
  std::optional<std::vector<TexInfo>> pendingImages;
  bool sceneLoading = false;
  std::shared_ptr<engine::TrueTypeFont> preferredFont;
};
