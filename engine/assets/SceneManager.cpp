/*
 * Turns a scene name into live objects: findScene gets the document's text and a resolver for its
 * asset references, SceneDocument::Parse checks the text, and activate builds it into a new
 * current scene. Loaded bundles are searched before the built-in resources. Both ways of loading
 * parse before they activate, so a lookup or parse that fails leaves the current scene in place.
 * The asynchronous way keeps its state in a Loading shared with a hook on the world.
 */
#include "engine/assets/SceneManager.h"

#include <fstream>
#include <iterator>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetDecoder.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneDocument.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {

struct SceneSource {
  std::string name;  // the scene's short name
  std::string text;
  AssetResolver resolver;
};

std::string shortName(std::string_view name) {
  std::string n = AssetDecoder::NameOf(name);
  return n;
}

// A scene by name ("Login") or path ("assets/hotres/scenes/login.scene").
std::optional<SceneSource> findScene(std::string_view name, std::string* error) {
  if (name.empty()) {
    *error = "no scene name";
    return std::nullopt;
  }
  // The name goes on to a file lookup further down, so parent steps, backslashes and embedded NULs
  // are turned away first, for bundle scenes too.
  if (name.find("..") != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    *error = "refused scene name " + std::string(name);
    return std::nullopt;
  }
  // Bundles are matched in lower case with the extension: "Login" becomes "login.scene". The size
  // is tested first because size() - 6 would wrap around for a shorter name and make compare
  // throw.
  std::string wanted = BundleFile::ToLower(name);
  if (wanted.size() < 6 || wanted.compare(wanted.size() - 6, 6, ".scene") != 0) wanted += ".scene";
  for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) {
    for (auto& path : bundle->GetAllScenePaths()) {
      const size_t slash = path.rfind('/');
      const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
      if (path != wanted && file != wanted) continue;
      auto bytes = bundle->ReadBytes(path, error);
      // A match that cannot be read ends the search; later bundles and the built-in resources are
      // not tried.
      if (!bytes) return std::nullopt;
      // Held weakly so that a pending load does not keep the bundle alive. References go to the
      // scene's own bundle first, then to the other loaded bundles, then to Resources.
      std::weak_ptr<AssetBundle> weak = bundle;
      AssetResolver resolver = [weak](std::string_view p, AssetType t) -> std::shared_ptr<Object> {
        if (auto b = weak.lock(); b && !b->isUnloaded() && b->Contains(p)) return b->LoadAsset(p, t);
        for (auto& other : AssetBundle::GetAllLoadedAssetBundles())
          if (other->Contains(p)) return other->LoadAsset(p, t);
        return Resources::Load(p, t);
      };
      // The scene takes the name it was asked by, in the caller's spelling.
      return SceneSource{shortName(name), std::string(bytes->begin(), bytes->end()), resolver};
    }
  }
  const std::string file = Resources::Locate(shortName(name), ".scene");
  if (file.empty()) {
    *error = "no scene named " + std::string(name);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  AssetResolver resolver = [](std::string_view p, AssetType t) -> std::shared_ptr<Object> {
    for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles())
      if (bundle->Contains(p)) return bundle->LoadAsset(p, t);
    return Resources::Load(p, t);
  };
  return SceneSource{shortName(file), std::move(text), resolver};
}

void activate(World& world, const SceneSource& source, const SceneDocument& doc) {
  // BeginScene must come first, since Build puts its objects into whatever scene is current.
  world.BeginScene(source.name);
  SceneDocument::BuildOptions options;
  options.resolver = source.resolver;
  doc.Build(world, options);
}

// A set doc marks the reading step as done, which is how the hook knows not to read again.
struct Loading {
  std::shared_ptr<AsyncOperation> op;
  std::optional<SceneSource> source;
  std::optional<SceneDocument> doc;
  std::string request;
  unsigned long long askedIn = 0;  // the frame it was asked in
  int hook = 0;
};

}  // namespace

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, World* world) {
  if (!world) world = World::Current();
  auto op = std::make_shared<AsyncOperation>();
  if (!world) {
    op->Finish(false, "no world");
    return op;
  }
  auto loading = std::make_shared<Loading>();
  loading->op = op;
  loading->request = std::string(name);
  // A load asked for in frame 10 may be parsed in frame 10, but activates in frame 11 at the
  // earliest, because the hook compares against this count.
  loading->askedIn = world->time().frameCount;
  loading->hook = world->AddHook(FramePhase::AfterUpdates, [loading, world] {
    if (loading->op->isDone()) return;
    auto fail = [&](const std::string& error) {
      EngineLog::Error("LoadSceneAsync " + loading->request + ": " + error);
      world->RemoveHook(loading->hook);
      loading->op->Finish(false, error);
    };
    if (!loading->doc) {
      std::string error;
      loading->source = findScene(loading->request, &error);
      if (!loading->source) return fail(error);
      loading->doc = SceneDocument::Parse(loading->source->text, &error);
      if (!loading->doc) return fail(error);
      loading->source->text.clear();
      loading->op->SetProgress(0.9f);
    }
    // The scene that asked is drawn in the frame it asked in: the new one comes in a later
    // frame, the first after it was asked for (a load asked between frames takes the next).
    if (world->time().frameCount <= loading->askedIn || !loading->op->allowSceneActivation) return;
    world->RemoveHook(loading->hook);
    activate(*world, *loading->source, *loading->doc);
    loading->op->Finish(true);
  });
  return op;
}

bool SceneManager::LoadScene(std::string_view name, World* world) {
  if (!world) world = World::Current();
  std::string error;
  auto source = world ? findScene(name, &error) : std::nullopt;
  std::optional<SceneDocument> doc;
  if (source) doc = SceneDocument::Parse(source->text, &error);
  // doc is set only if there was a world and a source, so one test covers the dereferences below.
  if (!world || !doc) {
    EngineLog::Error("LoadScene " + std::string(name) + ": " + (world ? error : std::string("no world")));
    return false;
  }
  activate(*world, *source, *doc);
  return true;
}

// Runs the whole lookup, reading the bytes of a bundle scene, but parses nothing: a malformed
// document still counts as existing. The reason for a miss is dropped, not logged.
bool SceneManager::Exists(std::string_view name) {
  std::string error;
  return findScene(name, &error).has_value();
}

std::string SceneManager::activeSceneName(World* world) {
  if (!world) world = World::Current();
  return world ? world->currentSceneName() : std::string();
}

}  // namespace engine
