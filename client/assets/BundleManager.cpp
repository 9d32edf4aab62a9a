#include "client/assets/BundleManager.h"

#include <algorithm>
#include <unordered_set>

#include "client/assets/FullManifest.h"
#include "client/assets/ResManager.h"
#include "client/util/Logger.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"

namespace HelpLuaCommon::AssetsRes {

namespace {

BundleManager::InpackCopier& Copier() {
  static BundleManager::InpackCopier copier;
  return copier;
}

std::string ChainText(const std::vector<std::string>& chain, std::string_view last) {
  std::string text;
  for (const auto& name : chain) text += name + " -> ";
  text += last;
  return text;
}

bool InChain(const std::vector<std::string>& chain, std::string_view name) {
  return std::any_of(chain.begin(), chain.end(), [&](const std::string& n) { return IgnoreCaseEqual{}(n, name); });
}

// The name without its extension, as the built-in resources are asked for.
std::string_view WithoutExtension(std::string_view name) {
  size_t dot = name.rfind('.');
  return (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
}

bool RelatedDepthFirst(ABFetcher& fetcher, const std::string& name, bool isDependency,
                       std::unordered_set<std::string, IgnoreCaseHash, IgnoreCaseEqual>& seen,
                       std::vector<std::string>& chain, std::vector<std::string>& out) {
  if (InChain(chain, name)) {
    Logger::LogError("Dependency cycle: " + ChainText(chain, name));
    return true;  // every name of the cycle is in the set already
  }
  if (seen.count(name)) return true;
  auto ab = fetcher.GetAbByBundle(name);
  if (!ab) {
    Logger::LogError((isDependency ? "Failed to get dependency bundle: " : "Failed to get related bundle: ") + name);
    return false;
  }
  seen.insert(name);
  out.push_back(name);
  chain.push_back(name);
  for (const auto& dependency : ab->dependencies)
    if (!RelatedDepthFirst(fetcher, dependency, true, seen, chain, out)) return false;
  chain.pop_back();
  return true;
}

}  // namespace

BundleManager& BundleManager::Instance() {
  // Never destroyed, so catalogues that go away at exit can still reach it.
  static BundleManager* instance = new BundleManager();
  return *instance;
}

std::vector<std::string> BundleManager::GetDefaultBundles() { return {"login", "global_p", "text", "shaders"}; }

void BundleManager::SetInpackCopier(InpackCopier copier) { Copier() = std::move(copier); }

void BundleManager::ForgetFetcher(const ABFetcher* fetcher) {
  if (fetcher_ == fetcher) fetcher_ = nullptr;
}

std::shared_ptr<AB> BundleManager::GetAB(std::string_view bundle) const {
  return fetcher_ ? fetcher_->GetAbByBundle(bundle) : nullptr;
}

std::optional<std::vector<std::string>> BundleManager::GetRelatedBundles(ABFetcher& fetcher, const std::vector<std::string>& names) {
  std::unordered_set<std::string, IgnoreCaseHash, IgnoreCaseEqual> seen;
  std::vector<std::string> out;
  std::vector<std::string> chain;
  for (const auto& name : names)
    if (!RelatedDepthFirst(fetcher, name, false, seen, chain, out)) return std::nullopt;
  return out;
}

engine::Routine BundleManager::Initiate(engine::Behaviour& host, ABFetcher& fetcher) {
  Logger::Log("BundleManager Initiate");
  Clear(true);
  fetcher_ = &fetcher;
  auto defaults = GetDefaultBundles();
  auto related = GetRelatedBundles(fetcher, defaults);
  if (!related) {
    Logger::LogWarning("Faled to load default bundles from in-storage.Switch to inpack.");
    auto inpack = ResManager::GetInpackManifest();
    std::optional<std::vector<std::string>> inpackRelated;
    if (inpack) inpackRelated = GetRelatedBundles(*inpack, defaults);
    if (!inpackRelated) {
      Logger::LogError("The default bundles are usable neither in storage nor in the package");
    } else {
      for (const auto& name : *inpackRelated) fetcher.BundleFailed(name);
      for (const auto& name : *inpackRelated) {
        auto record = inpack->Get(name);
        if (!record) {
          Logger::LogError("Failed to get inpack bundle: " + name);
          continue;
        }
        if (!Copier()) {
          Logger::LogError("No in-package copier is connected; cannot copy " + name);
          continue;
        }
        ABFetcher* target = &fetcher;
        std::function<void(const std::string&)> onCopied = [target, record](const std::string&) { target->AddAB(record); };
        // Routines are built into named locals before being awaited: temporaries with
        // destructors inside a co_await expression are not destroyed reliably by GCC 12.
        engine::Routine copy = Copier()(name, std::move(onCopied));
        co_await std::move(copy);
      }
    }
  }
  Logger::Log("Load bundle for shaders");
  auto shadersRecord = fetcher.GetAbByBundle("shaders");
  shaders.LoadBundle(shadersRecord ? OpenBundle(*shadersRecord) : nullptr);
  (void)host;
}

std::shared_ptr<engine::AssetBundle> BundleManager::OpenBundle(std::string_view bundle) {
  auto ab = GetAB(bundle);
  if (!ab) {
    Logger::LogWarning("No bundle: " + std::string(bundle));
    return nullptr;
  }
  return OpenBundle(*ab);
}

std::shared_ptr<engine::AssetBundle> BundleManager::OpenBundle(const AB& ab) {
  auto found = loadedBundles.find(ab.bundle);
  if (found != loadedBundles.end()) return found->second;
  std::vector<std::string> chain;
  TryLoadBundle(ab, chain);
  found = loadedBundles.find(ab.bundle);
  return found == loadedBundles.end() ? nullptr : found->second;
}

bool BundleManager::TryLoadBundle(const AB& ab, std::vector<std::string>& chain) {
  if (loadedBundles.count(ab.bundle)) return true;
  if (InChain(chain, ab.bundle)) {
    Logger::LogError("Dependency cycle: " + ChainText(chain, ab.bundle));
    return false;
  }
  chain.push_back(ab.bundle);
  for (const auto& dependency : ab.dependencies) {
    auto record = fetcher_ ? fetcher_->GetAbByBundle(dependency) : nullptr;
    if (!record) {
      Logger::LogError("Dependency bundle not exist: " + dependency);
      chain.pop_back();
      return false;
    }
    if (!TryLoadBundle(*record, chain)) {
      chain.pop_back();
      return false;
    }
  }
  chain.pop_back();

  if (!AB::IsSafeName(ab.bundle)) {
    Logger::LogError("Refused to open a bundle with an unsafe name: " + ab.bundle);
    return false;
  }
  std::string path = ResManager::GetStoragePath(ab.bundle);
  std::string error;
  std::shared_ptr<engine::AssetBundle> bundle;
  if (!engine::Files::Exists(path)) {
    Logger::LogError("Bundle does not exist: " + path);
  } else if (!(bundle = engine::AssetBundle::Open(path, &error))) {
    Logger::LogError("AssetBundle.LoadFromFile failed: " + path + (error.empty() ? "" : " (" + error + ")"));
  }
  if (!bundle) {
    // Copy the name first: the fetcher may drop the record that `ab` refers to.
    std::string name = ab.bundle;
    if (fetcher_) fetcher_->BundleFailed(name);
    return false;
  }
  loadedBundles.emplace(ab.bundle, std::move(bundle));
  return true;
}

void BundleManager::UnloadBundle(std::string_view bundle) {
  auto found = loadedBundles.find(bundle);
  if (found == loadedBundles.end()) return;
  found->second->Unload(false);
  loadedBundles.erase(found);
}

std::shared_ptr<engine::Object> BundleManager::GetAsset(std::string_view name, engine::AssetType type) {
  if (fetcher_) {
    if (const ABIndexer* indexer = fetcher_->GetABIndexer(name)) {
      ABIndexer copy = *indexer;  // loading may change the catalogue under the pointer
      return LoadAsset(copy, type);
    }
  }
  auto builtIn = engine::Resources::Load(WithoutExtension(name), type);
  if (!builtIn) Logger::LogWarning("Cannot load asset: " + std::string(name));
  return builtIn;
}

std::shared_ptr<engine::Object> BundleManager::LoadAsset(const ABIndexer& indexer, engine::AssetType type) {
  if (auto cached = assetCache.find(indexer.name()); cached != assetCache.end()) return cached->second;
  const std::string& bundleName = indexer.ab()->bundle;
  std::vector<std::string> chain;
  TryLoadBundle(*indexer.ab(), chain);
  auto open = loadedBundles.find(bundleName);
  if (open == loadedBundles.end()) {
    Logger::LogError("Cannot find bundle: " + bundleName);
    return nullptr;
  }
  std::string path = indexer.Asset();
  auto asset = open->second->LoadAsset(path, type);
  if (!asset) {
    Logger::LogError("Failed to load asset " + path + " from " + bundleName);
    return nullptr;
  }
  assetCache.emplace(indexer.name(), asset);
  return asset;
}

std::shared_ptr<engine::Object> BundleManager::GetCachedAsset(std::string_view name) const {
  auto found = assetCache.find(name);
  return found == assetCache.end() ? nullptr : found->second;
}

void BundleManager::Clear(bool unload) {
  if (unload) {
    for (auto& [name, bundle] : loadedBundles) bundle->Unload(false);
    loadedBundles.clear();
  }
  assetCache.clear();
}

void BundleManager::LoadScene(engine::Behaviour& host, std::string sceneName, SceneCallback callback) {
  host.StartCoroutine(LoadSceneInBundle(host, std::move(sceneName), std::move(callback)));
}

engine::Routine BundleManager::LoadSceneInBundle(engine::Behaviour& host, std::string sceneName, SceneCallback callback) {
  std::optional<ABIndexer> indexer;
  if (fetcher_)
    if (const ABIndexer* found = fetcher_->GetABIndexer(sceneName + ".scene")) indexer = *found;
  if (!indexer) {
    engine::Routine builtIn = LoadLevelAsync(host, sceneName, std::move(callback));
    co_await std::move(builtIn);
    co_return;
  }
  std::shared_ptr<const AB> record = indexer->ab();
  if (!OpenBundle(*record)) {
    Logger::LogError("Failed to load scene: " + sceneName);
    co_await engine::NextFrame{};
    // Callers that wait for the scene must hear that it will not come.
    if (callback) callback(false);
    co_return;
  }
  engine::Routine level = LoadLevelAsync(host, indexer->ShortName(), std::move(callback));
  co_await std::move(level);
  UnloadBundle(*record);
}

engine::Routine BundleManager::LoadLevelAsync(engine::Behaviour& host, std::string name, SceneCallback callback) {
  engine::World* world = host.gameObject() ? &host.gameObject()->world() : nullptr;
  auto load = engine::SceneManager::LoadSceneAsync(name, world);
  co_await load;
  if (load->failed()) Logger::LogError("Failed to load scene: " + name + (load->error().empty() ? "" : " (" + load->error() + ")"));
  if (callback) callback(!load->failed());
  std::shared_ptr<engine::AsyncOperation> unload = engine::Resources::UnloadUnusedAssets();
  co_await unload;
}

}  // namespace HelpLuaCommon::AssetsRes
