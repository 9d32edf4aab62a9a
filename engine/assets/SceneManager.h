#pragma once
// Scene loading. A scene is a document named <name>.scene, looked up in the open bundles and
// then among the built-in resources. Loading replaces the current scene (World::BeginScene);
// objects marked to survive stay.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/AsyncOperation.h"
#include "engine/core/World.h"

namespace engine {

class SceneManager {
 public:
  // Starts loading over the next frames: the document is read and parsed on the first frame
  // (progress 0.9), and the scene replaces the current one on the next frame that allows
  // activation (progress 1, done). A scene that cannot be found or read ends failed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, World* world = nullptr);
  // Loads at once; false (and an engine log error) when it cannot.
  static bool LoadScene(std::string_view name, World* world = nullptr);
  // Whether a scene of that name can be found now.
  static bool Exists(std::string_view name);
  static std::string activeSceneName(World* world = nullptr);
};

}  // namespace engine
