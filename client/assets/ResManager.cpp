/*
 * Keeps the client's stored bundles, asset names and images in step from start-up on. Folders and
 * manifests sit in one static record that InitPaths fills once; the storage, package and manifest
 * getters call it themselves, so they also work before Awake. Awake then starts the update, whose
 * end leads to OnInitiated: bundle manager first, then images, scripts and the game object. AddAB
 * and RemoveAB keep the bundle registry and the asset index together, and a newly added asset
 * bundle gives waiting images another try. Other subsystems are reached through optional hooks,
 * each tested before use.
 */
#include "client/assets/ResManager.h"

#include <algorithm>
#include <filesystem>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManagerHooks.h"
#include "client/assets/UnicodeParser.h"
#include "client/sound/SoundManager.h"
#include "client/sprites/SpriteManager.h"
#include "client/text/LocalizationManager.h"
#include "client/util/Logger.h"
#include "engine/android/AndroidBridge.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ImageAtlas.h"

using namespace HelpLuaCommon::AssetsRes;

namespace {

// Kept outside the component, so it outlives a destroyed ResManager. After set-up currentManifest
// is set, if only to an empty one, while inpackManifest stays null when the package's list could
// not be read.
struct Folders {
  bool ready = false;
  std::string storageRoot;
  std::string inpackRoot;
  std::shared_ptr<FullManifest> currentManifest;
  std::shared_ptr<FullManifest> inpackManifest;
};

Folders& State() {
  static Folders folders;
  return folders;
}

ResManager* g_instance = nullptr;

std::string WithSlash(std::string folder) {
  // An empty folder becomes "/". Paths are built by plain appending, so every root has to end with
  // a slash.
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string ChooseStorageRoot() {
  using engine::RuntimePlatform;
  switch (engine::Application::platform()) {
    case RuntimePlatform::Android:
    case RuntimePlatform::IPhonePlayer:
      return WithSlash(engine::Paths::dataFolder());
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
      // Desktop storage lies beside the install folder, not in it: "/games/app" gives
      // "/games/app/../res/", which is "/games/res/".
      return WithSlash(engine::Paths::installFolder()) + "../res/";
    default:
      return WithSlash(engine::Paths::installFolder());
  }
}

void LoadManifest(Folders& folders) {
  std::string path = folders.storageRoot + ResManager::ManifestName;
  ParseResult result;
  auto manifest = FullManifest::Read(path, &result);
  // No manifest but an ok result is taken as a missing file, the normal first start, and is logged
  // as plain information; a failed result is logged as an error. Both go on with an empty
  // manifest.
  if (!manifest && result.ok) {
    Logger::Log("No manifest found: " + path);
    folders.currentManifest = std::make_shared<FullManifest>();
    return;
  }
  if (!manifest) {
    // An unreadable record of what is stored must not stop the client: every bundle then
    // counts as missing and the update fetches it again.
    Logger::LogError("Unreadable manifest, treated as empty: " + result.error);
    folders.currentManifest = std::make_shared<FullManifest>();
    return;
  }
  manifest->Validate(folders.storageRoot);
  folders.currentManifest = std::move(manifest);
}

// What an interrupted run leaves in the storage folder: the update's staging folder, the
// temporaries of the client's own files written by rename, and the unfinished files that
// earlier clients kept beside the bundles. Only names no record claims are removed.
void RemoveLeftovers(const Folders& folders) {
  std::error_code ec;
  std::filesystem::remove_all(folders.storageRoot + std::string(AB::kStagingFolder), ec);
  const FullManifest* current = folders.currentManifest.get();
  auto recorded = [&](const std::string& name) { return current && current->Get(name); };
  // Matches exactly 32 digits or capital letters A to F; a name with lower-case hex letters is not
  // taken for a hash.
  auto isHash = [](const std::string& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
             return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
  };
  // Names are gathered first and removed after the walk, because deleting entries while a
  // directory iterator runs may or may not disturb what it still returns.
  std::vector<std::string> leftovers;
  for (std::filesystem::directory_iterator it(folders.storageRoot, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    // This comes before the name patterns, so a recorded bundle stays even if its name looks like
    // a temporary.
    if (recorded(name)) continue;
    bool temporary = name == "temp" || name.ends_with("_@part@") || name.ends_with("_@decode@") ||
                     name.ends_with("_@temp@") || name.ends_with("@@") || isHash(name);
    for (const char* own : {"manifest_", "dvid.bin", "uvid.bin", "prefs.json"})
      temporary = temporary || name.starts_with(std::string(own) + ".tmp");
    // These count only beside a recorded bundle: "a.ab_raw" goes when "a.ab" is in the manifest,
    // and stays otherwise.
    for (const char* suffix : {"_raw", "_v2"})
      if (name.ends_with(suffix) && recorded(name.substr(0, name.size() - std::string_view(suffix).size())))
        temporary = true;
    if (temporary) leftovers.push_back(name);
  }
  for (const auto& name : leftovers) {
    Logger::Log("Removed a leftover of an interrupted run: " + name);
    std::filesystem::remove(folders.storageRoot + name, ec);
  }
}

// A stored bundle that cannot serve is no stored bundle: one that does not open, that lacks an
// asset its record lists (it holds another bundle's bytes), or a script or start-up bundle whose
// digest is not its record's, is dropped from the record and its file removed, so this start
// fetches it again (from the package or the servers) instead of running without it.
void DropUnusableBundles(Folders& folders) {
  FullManifest& manifest = *folders.currentManifest;
  const auto& digest = ResManagerHooks::Current().fileDigest;
  const auto defaults = BundleManager::GetDefaultBundles();
  std::vector<std::string> dropped;
  for (const auto& ab : manifest.GetABs()) {
    const std::string path = folders.storageRoot + ab->bundle;
    std::string reason;
    std::string error;
    if (auto bundle = engine::AssetBundle::Open(path, &error)) {
      // Script bundles are not compared with their asset list; the digest test below covers them
      // instead.
      if (!FullManifest::IsLuaBundle(ab->bundle)) {
        for (const auto& entry : ab->assets) {
          const std::string asset = ABIndexer(entry, ab).Asset();
          if (!bundle->Contains(asset)) {
            reason = "it does not hold its asset " + asset;
            break;
          }
        }
      }
      bundle->Unload(false);
    } else {
      reason = "it cannot be opened (" + error + ")";
    }
    // The digest is taken only for script bundles and the default bundles, whose names are
    // compared ignoring case; for the others, opening and holding the listed assets is enough.
    const bool checked = FullManifest::IsLuaBundle(ab->bundle) ||
                         std::any_of(defaults.begin(), defaults.end(), [&](const std::string& d) {
                           return IgnoreCaseEqual{}(d, ab->bundle);
                         });
    if (reason.empty() && checked && digest) {
      const auto found = digest(path);
      // With a digest hook connected, an unreadable file or a record without a hash counts as a
      // mismatch too. Without the hook this test is left out altogether.
      if (!found || !ab->hash || *found != *ab->hash)
        reason = "its digest " + found.value_or("(unreadable)") + " is not the recorded " + ab->hash.value_or("(none)");
    }
    if (reason.empty()) continue;
    Logger::LogError("Stored bundle " + ab->bundle + " is unusable: " + reason + "; it is fetched again");
    // Only the name is noted here, so the manifest does not change while its bundles are being
    // walked.
    dropped.push_back(ab->bundle);
  }
  if (dropped.empty()) return;
  // The record goes first, then the file: an interruption leaves "not stored".
  for (const auto& name : dropped) manifest.Remove(name);
  manifest.WriteTo(folders.storageRoot + ResManager::ManifestName);
  std::error_code ec;
  for (const auto& name : dropped) std::filesystem::remove(folders.storageRoot + name, ec);
}

void LoadInpackManifest(Folders& folders) {
  // Copied out through the package reader like every in-package file: on a phone the package
  // is no folder.
  auto& readPackageFile = ResManagerHooks::Current().readPackageFile;
  if (!readPackageFile) {
    Logger::LogError("No package reader is connected; cannot read " + std::string(ResManager::InpackManifestName));
    return;
  }
  auto manifest = std::make_shared<FullManifest>();
  ParseResult result;
  const bool copied = readPackageFile(ResManager::InpackManifestName,
                                      [&](const std::string& copy) { result = manifest->ReadFromFile(copy); });
  // Tested before result, which starts out as ok: a reader that fails without calling back would
  // otherwise pass for a package with an empty manifest.
  if (!copied) {
    Logger::LogWarning("No inpack manifest");
    return;
  }
  if (!result) {
    Logger::LogWarning("No inpack manifest: " + result.error);
    return;
  }
  folders.inpackManifest = std::move(manifest);
}

// What OfflineNotifier.OpenThePush asks of the local-notification plugin, for when the
// notifications subsystem has not connected its own.
void ScheduleLocalNotification(int id, const std::string& title, const std::string& text, int delaySeconds) {
  constexpr const char* kPlugin = "com.olvane.notification.LocalNotifications";
  // The notification is the last step of OnInitiated and nothing depends on it, so a failing
  // plugin is logged and does not break the start.
  try {
    engine::AndroidBridge::Execute(kPlugin, "SetNotification",
                                   {id, delaySeconds, title, text, 0, true, true, "app_icon", "default"});
  } catch (const std::exception& e) {
    Logger::LogError(std::string("Failed to schedule notification: ") + e.what());
  }
}

}  // namespace

// --- folders and manifests --------------------------------------------------------------------

ResManager* ResManager::Instance() { return g_instance; }

void ResManager::InitPaths() {
  Folders& folders = State();
  if (folders.ready) return;
  // Set before the work starts, so a hook called from the steps below that asks for a path returns
  // at once instead of beginning the set-up again.
  folders.ready = true;
  folders.storageRoot = ChooseStorageRoot();
  if (!engine::Files::CreateDirectories(folders.storageRoot))
    Logger::LogError("Cannot create the storage folder: " + folders.storageRoot);
  folders.inpackRoot = WithSlash(engine::Paths::packagePath());
  // The order of these steps matters: RemoveLeftovers spares the names recorded in the manifest,
  // and DropUnusableBundles edits that manifest, so it must be loaded before either runs.
  LoadManifest(folders);
  RemoveLeftovers(folders);
  DropUnusableBundles(folders);
  LoadInpackManifest(folders);
}

// The next getter sets everything up again. Callers still holding a manifest keep the old object,
// which is then no longer the current one.
void ResManager::ResetPaths() { State() = Folders{}; }

std::string ResManager::GetStoragePath(std::string_view name) {
  InitPaths();
  return State().storageRoot + std::string(name);
}

std::string ResManager::GetInpackPath(std::string_view name) {
  InitPaths();
  return State().inpackRoot + std::string(name);
}

std::string ResManager::GetManifestPath() { return GetStoragePath(ManifestName); }
std::string ResManager::GetInpackManifestPath() { return GetInpackPath(InpackManifestName); }

std::string ResManager::GetCdnUrl(std::string_view name) {
  auto& hook = ResManagerHooks::Current().cdnBaseUrl;
  if (!hook) {
    Logger::LogError("No content server is configured; cannot address " + std::string(name));
    return std::string(name);
  }
  // No separator is added, so the base address has to bring its own trailing slash.
  return hook() + std::string(name);
}

std::shared_ptr<FullManifest> ResManager::GetCurrentManifest() {
  InitPaths();
  return State().currentManifest;
}

std::shared_ptr<FullManifest> ResManager::GetInpackManifest() {
  InitPaths();
  return State().inpackManifest;
}

std::optional<std::string> ResManager::GetInpackHash(std::string_view bundle) {
  auto inpack = GetInpackManifest();
  return inpack ? inpack->GetHash(bundle) : std::nullopt;
}

bool ResManager::IsInpackCached(const MyManifest::Item& item) {
  auto inpack = GetInpackManifest();
  // Without a package manifest nothing counts as cached in the package.
  return inpack && inpack->IsCached(item);
}

// --- life ---------------------------------------------------------------------------------------

ResManager::~ResManager() {
  // Another manager may have registered itself in the meantime, so only the one still registered
  // clears the pointer.
  if (g_instance == this) g_instance = nullptr;
}

void ResManager::RegisterType() { engine::ComponentRegistry::Instance().Register<ResManager>("ResManager"); }

void ResManager::Awake() {
  g_instance = this;
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  gameObject()->world().DontDestroyOnLoad(gameObject());
  downloadBehaviour = gameObject()->GetComponent("DownloadBehaviour");
  // Must come before the update starts, because the clean-up inside deletes the update's staging
  // folder.
  InitPaths();
  DownloadBundles();
}

void ResManager::OnDestroy() {
  // The bundle manager is a shared instance that does not end with this component, so it has to
  // let go of the pointer to it.
  BundleManager::Instance().ForgetFetcher(this);
  if (g_instance == this) g_instance = nullptr;
}

void ResManager::DownloadBundles() {
  auto& hooks = ResManagerHooks::Current();
  if (hooks.clearDownloads) hooks.clearDownloads(*gameObject());
  assetIndex.clear();
  bundleRegistry.clear();
  images.clear();
  // With no waiting list, bundles added during the update do not trigger image registration;
  // RegisterImages creates the list afterwards.
  pendingImages.reset();
  // Lets OnInitiated run again for this new round; it refuses a second call as long as the flag is
  // set.
  gameStarting_ = false;

  engine::GameObject* opening = gameObject()->world().Find("Openning");
  loadingUI = opening ? opening->GetComponent("MyDownloadingUI") : nullptr;

  // The update can end after this manager is gone. The Ref then yields null and the callback does
  // nothing, where a captured this would dangle.
  engine::Ref<ResManager> self(this);
  auto onFinished = [self](ResManagerHooks::TexInfoList entries) {
    if (ResManager* manager = self.Get()) manager->StartCoroutine(manager->OnInitiated(std::move(entries)));
  };
  if (hooks.startOpeningUpdate) {
    hooks.startOpeningUpdate(*gameObject(), loadingUI.Get(), std::move(onFinished));
    return;
  }
  // Without an update every stored bundle is taken as it is.
  Logger::LogWarning("No start-up update is connected; using the stored bundles as they are");
  auto current = GetCurrentManifest();
  // All bundles are registered before onFinished is called, because image registration looks their
  // assets up in the index.
  for (const auto& ab : current->GetABs()) AddAB(ab);
  onFinished(current->GetTexInfos());
}

// The entries are taken by value so that they live in the coroutine itself; a reference could
// outlive its target during the waits below.
engine::Routine ResManager::OnInitiated(std::optional<std::vector<TexInfo>> entries) {
  // One update starts one game: an update that reported its end twice would make a second
  // script state under the first game's feet.
  if (gameStarting_) {
    Logger::LogWarning("ResManager: the update ended again after the game began to start; nothing more is started");
    co_return;
  }
  gameStarting_ = true;
  Logger::Log("ResManager OnInitiated");
  // Built into a local before the wait: GCC 12 mishandles temporaries inside co_await.
  engine::Routine initiate = BundleManager::Instance().Initiate(*this, *this);
  co_await std::move(initiate);
  // The texts were read from the bundles stored before the update; a new string table among
  // the bundles just registered must show in this start, not the next.
  LocalizationManager::Clear();
  // Comes after Initiate, since atlas entries load their prefab through the bundle manager.
  RegisterImages(entries);

  auto& hooks = ResManagerHooks::Current();
  // Both hooks are needed: luaCanLoad is polled every 0.1 seconds until it agrees, and only then
  // is luaInitiate called.
  bool scripts = hooks.luaCanLoad && hooks.luaInitiate;
  if (scripts) {
    while (!hooks.luaCanLoad()) co_await engine::Seconds{0.1};
    hooks.luaInitiate();
  } else {
    Logger::LogWarning("No script manager is connected; the main script is not started");
  }

  engine::GameObject* game = gameObject()->world().CreateGameObject(GameRoot);
  // Creates persistentRoot if there is none yet, which the attach call below dereferences.
  AddDontDestroyGo(game);
  if (scripts) {
    if (hooks.attachLua) hooks.attachLua(GameRoot, *persistentRoot.Get());
    else Logger::LogWarning("No script attach is connected; \"Game\" is not attached");
  }

  if (hooks.openThePush) hooks.openThePush(9999, "zombie", "zombie", 9999999);
  else ScheduleLocalNotification(9999, "zombie", "zombie", 9999999);
}

// --- the registry -----------------------------------------------------------------------------

bool ResManager::HasBundle(std::string_view bundle) const { return bundleRegistry.count(bundle) != 0; }

std::shared_ptr<AB> ResManager::GetAbByBundle(std::string_view bundle) {
  auto found = bundleRegistry.find(bundle);
  return found == bundleRegistry.end() ? nullptr : found->second;
}

const ABIndexer* ResManager::GetABIndexer(std::string_view name) {
  auto found = assetIndex.find(name);
  // The pointer leads into the index, so it must not be kept across a RemoveAB or DownloadBundles
  // that erases the entry.
  return found == assetIndex.end() ? nullptr : &found->second;
}

void ResManager::AddAB(std::shared_ptr<AB> ab) {
  if (!ab) return;
  if (!ab->HasSafeNames()) {
    Logger::LogError("Refused to register a bundle with an unsafe name or a reserved one: " + ab->bundle);
    return;
  }
  if (bundleRegistry.count(ab->bundle)) {
    Logger::LogWarning("The bundle is already exist. Overwrite it: " + ab->bundle);
    // The old bundle is taken out with its assets first; otherwise assets that the new one no
    // longer lists would still lead to the old one.
    RemoveAB(ab->bundle);
  }
  bundleRegistry[ab->bundle] = ab;
  // Script bundles go to the script manager and never enter the asset index, so their entries
  // cannot be found by name there.
  if (FullManifest::IsLuaBundle(ab->bundle)) {
    auto& hook = ResManagerHooks::Current().luaLoadLuaBundle;
    if (hook) hook(ab);
    else Logger::LogWarning("No script manager is connected; script bundle not read: " + ab->bundle);
    return;
  }
  for (const auto& entry : ab->assets) {
    ABIndexer indexer(entry, ab);
    auto found = assetIndex.find(indexer.name());
    if (found != assetIndex.end()) {
      Logger::LogError("Asset name conflicts: " + indexer.name() + ". The bundles: " + found->second.ab()->bundle + " and " + ab->bundle);
      // On a name conflict the bundle added last wins.
      found->second = std::move(indexer);
    } else {
      // The key is copied beforehand, because the indexer that holds the name is moved in the same
      // call.
      std::string key = indexer.name();
      assetIndex.emplace(std::move(key), std::move(indexer));
    }
  }
  // The new bundle may hold the asset that a waiting image entry needs.
  RetryPendingImages();
}

void ResManager::RemoveAB(std::string_view bundle) {
  auto found = bundleRegistry.find(bundle);
  if (found == bundleRegistry.end()) return;
  // An own reference keeps the bundle alive after the registry entry is erased, as its asset list
  // is still walked below.
  std::shared_ptr<AB> ab = found->second;
  bundleRegistry.erase(found);
  for (const auto& entry : ab->assets) assetIndex.erase(ABIndexer(entry, ab).name());
}

void ResManager::BundleFailed(std::string_view bundle) {
  // The view may point into the record removed below, so the name is copied first.
  std::string name(bundle);
  Logger::LogWarning("Delete bundle in manifest: " + name);
  bundleRegistry.erase(name);
  auto current = GetCurrentManifest();
  current->Remove(name);
  // Written at once, so the next start also sees the bundle as not stored.
  current->WriteTo(GetManifestPath());
}

// --- assets -----------------------------------------------------------------------------------

std::shared_ptr<engine::Object> ResManager::GetAsset(std::string_view name, engine::AssetType type) {
  return BundleManager::Instance().GetAsset(name, type);
}

std::shared_ptr<engine::Texture2D> ResManager::GetTexture(std::string_view name) {
  // An asset of another type casts to null just like a missing one, so both end with the default
  // texture.
  auto texture = std::dynamic_pointer_cast<engine::Texture2D>(GetAsset(name, engine::AssetType::Texture2D));
  if (texture) return texture;
  return engine::Resources::Load<engine::Texture2D>(DefaultTexture, engine::AssetType::Texture2D);
}

std::shared_ptr<engine::Shader> ResManager::GetShader(std::string_view name) { return GetShader(name, "Mobile/Diffuse"); }

std::shared_ptr<engine::Shader> ResManager::GetShader(std::string_view name, std::optional<std::string_view> fallback) {
  return BundleManager::Instance().shaders.Get(name, fallback);
}

int ResManager::GetShaderId(std::string_view name) const { return BundleManager::Instance().shaders.GetShaderId(name); }

std::shared_ptr<engine::ImageAtlas> ResManager::GetAtlas(std::string_view name) {
  // The name may be that of the atlas texture or of one of its sprites, since both are in the
  // image table. Either way the image must already be registered.
  auto image = GetImageRes(name);
  if (!image) {
    Logger::LogError("No image found for altas: " + std::string(name));
    return nullptr;
  }
  // Derived from the texture's name, not the sprite's: "ui.png" gives "ui.prefab".
  const std::string& assetName = image->AtlasAssetName();
  auto prefab = std::dynamic_pointer_cast<engine::Prefab>(GetAsset(assetName, engine::AssetType::Object));
  if (!prefab) {
    Logger::LogError("No prefab found for altas: " + assetName);
    return nullptr;
  }
  engine::ImageAtlas* atlas = nullptr;
  try {
    engine::GameObject* root = prefab->Template();
    atlas = root ? root->GetComponent<engine::ImageAtlas>() : nullptr;
  } catch (const std::exception& e) {
    Logger::LogException("Failed to read atlas " + assetName + ": " + e.what());
    return nullptr;
  }
  if (!atlas) {
    Logger::LogError("No atlas in prefab: " + assetName);
    return nullptr;
  }
  // The atlas lives in the prefab's own objects; the result keeps the prefab alive.
  return std::shared_ptr<engine::ImageAtlas>(prefab, atlas);
}

void ResManager::ClearAllCachedAsset() { BundleManager::Instance().Clear(false); }

// --- images -----------------------------------------------------------------------------------

bool ResManager::HasImage(std::string_view name) const { return images.count(name) != 0; }

std::shared_ptr<ImageRes> ResManager::GetImageRes(std::string_view name) const {
  auto found = images.find(name);
  return found == images.end() ? nullptr : found->second;
}

void ResManager::RegisterImages(const std::optional<std::vector<TexInfo>>& entries) {
  images.clear();
  // Starts an empty waiting list, which RegisterImage fills with entries whose asset is not
  // indexed yet. The image table is rebuilt from nothing, so without entries it stays empty.
  pendingImages.emplace();
  if (!entries) return;
  for (const auto& entry : *entries) RegisterImage(entry);
}

void ResManager::RegisterImage(const TexInfo& entry) {
  // An entry that is not isResInside waits until some bundle brings its asset; it is put aside
  // whole and goes through this method again later.
  if (!entry.isResInside && !GetABIndexer(entry.resName)) {
    if (!pendingImages) pendingImages.emplace();
    pendingImages->push_back(entry);
    return;
  }
  // The whole texture has to be in the table before GetAtlas is called, because GetAtlas looks the
  // atlas up there.
  AddImage(entry.resName,
           std::make_shared<ImageRes>(entry.resName, entry.width, entry.height, entry.isTransparent, entry.isResInside));
  if (!entry.isAtlas) return;
  auto atlas = GetAtlas(entry.resName);
  if (!atlas) {
    Logger::LogError("No atlas found: " + entry.resName);
    return;
  }
  // Sprite rectangles are in pixels of the loaded texture, so its real size replaces the listed
  // one: x = 256 in a texture 512 wide gives u = 0.5, while a listed width of 1024 would give
  // 0.25.
  int width = entry.width, height = entry.height;
  if (const auto& texture = atlas->texture()) {
    width = texture->width();
    height = texture->height();
  }
  for (const auto& sprite : atlas->spriteList())
    AddImage(sprite.name,
             std::make_shared<ImageRes>(entry.resName, width, height, entry.isTransparent, entry.isResInside, sprite));
  if (entry.resName == EmojiAtlas) HelpLuaCommon::Emoji::UnicodeParser::Initiate(*atlas);
}

void ResManager::AddImage(const std::string& name, std::shared_ptr<ImageRes> image) {
  auto found = images.find(name);
  if (found != images.end()) {
    // A repeated name is logged with both texture names, and the image added last replaces the
    // earlier one.
    Logger::LogError("Failed to add: " + name + " atlas: " + image->resName);
    Logger::LogError("The same atlas: " + found->second->resName);
    found->second = std::move(image);
    return;
  }
  images.emplace(name, std::move(image));
}

void ResManager::RetryPendingImages() {
  if (!pendingImages || pendingImages->empty()) return;
  // The list is moved out before the loop, because RegisterImage puts entries that still lack
  // their asset back into pendingImages, which must not grow while it is being walked.
  std::vector<TexInfo> waiting = std::move(*pendingImages);
  pendingImages.emplace();
  for (const auto& entry : waiting) RegisterImage(entry);
}

// --- scenes and the persistent root --------------------------------------------------------------

void ResManager::LoadScene(std::string name, SceneCallback callback) {
  // Only one load runs at a time; a refused call returns without ever calling its callback.
  if (sceneLoading) {
    Logger::LogError("Cannot load a scene while another scene is loading: " + name);
    return;
  }
  sceneLoading = true;
  if (auto* sound = HelpLuaCommon::Sound::SoundManager::Instance()) sound->ClearLoopsAndStopped();
  ClearAllCachedAsset();
  engine::Ref<ResManager> self(this);
  BundleManager::Instance().LoadScene(*this, std::move(name), [self, callback = std::move(callback)](bool loaded) {
    // Cleared before the caller's callback, whether or not the load succeeded, so that callback
    // can start the next scene. The callback itself runs even if the manager is gone by then.
    if (ResManager* manager = self.Get()) manager->sceneLoading = false;
    if (callback) callback(loaded);
    if (auto* sprites = HelpLuaCommon::Sprites::SpriteManager::Instance()) sprites->PruneDestroyedGroups();
    if (auto& gc = ResManagerHooks::Current().luaGC) gc();
  });
}

void ResManager::AddDontDestroyGo(engine::GameObject* object) {
  // Made on first use and again after DestroyDontDestroyGo. A null object adds nothing but still
  // makes sure that the root exists.
  if (!persistentRoot) {
    engine::World& world = gameObject()->world();
    engine::GameObject* root = world.CreateGameObject(PersistentRootName);
    world.DontDestroyOnLoad(root);
    persistentRoot = root;
  }
  if (object) object->transform()->SetParent(persistentRoot->transform());
}

void ResManager::DestroyDontDestroyGo() {
  if (engine::GameObject* root = persistentRoot.Get()) gameObject()->world().DestroyImmediate(root);
  // With the reference cleared, the next AddDontDestroyGo builds a new root.
  persistentRoot = nullptr;
}

std::shared_ptr<engine::TrueTypeFont> ResManager::PreferredFont() {
  if (!preferredFont) preferredFont = engine::Resources::GetBuiltinFont("Arial.ttf");
  return preferredFont;
}

void ResManager::SetPreferredFont(std::shared_ptr<engine::TrueTypeFont> font) {
  // Setting a null font brings back the built-in one at the next PreferredFont call.
  preferredFont = std::move(font);
  LocalizationManager::Clear();
}
