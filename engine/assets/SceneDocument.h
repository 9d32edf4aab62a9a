#pragma once
// A prefab or scene as a JSON document:
//   {"type":"Prefab" | "Scene",
//    "objects":[{"name":"Main","tag":"Untagged","layer":0,"active":true,
//                "position":[0,0,0],"rotation":[0,0,0],"scale":[1,1,1],
//                "components":[{"type":"Camera","enabled":true,"fields":{"depth":1}}],
//                "children":[ ...objects... ]}]}
// Rotation is in degrees. Objects of the document are named by their path from a root
// ("Main/Panel/Label"); fields refer to them by that path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ComponentFields.h"
#include "engine/core/World.h"

namespace engine {

class SceneDocument {
 public:
  static constexpr size_t kMaxObjects = 100000;
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxTextBytes = 64u << 20;

  // Parses and checks the structure; none and the reason in *error for anything malformed.
  static std::optional<SceneDocument> Parse(std::string_view text, std::string* error = nullptr);
  // Captures object trees as they are now (each root with its children).
  static SceneDocument Capture(const std::vector<const GameObject*>& roots, std::string type = "Prefab");
  // As Capture, with asset references kept as the objects themselves (for in-memory copies).
  static SceneDocument CaptureForCopy(const std::vector<const GameObject*>& roots,
                                      std::vector<std::shared_ptr<Object>>* assets);

  const std::string& type() const { return type_; }
  const Json& json() const { return json_; }
  std::string ToJson(int indent = 1) const { return json_.dump(indent); }
  size_t objectCount() const { return objectCount_; }
  std::vector<std::string> RootNames() const;

  struct BuildOptions {
    Transform* parent = nullptr;
    AssetResolver resolver;                          // for {"asset":...} references
    const std::vector<std::shared_ptr<Object>>* assets = nullptr;  // for in-memory copies
    std::string nameSuffix;                          // appended to the root names ("(Clone)")
    bool keepInactive = false;                       // leave the roots inactive
  };
  // Builds the objects into the world's current scene. Components and fields are set while
  // the roots are inactive; the roots then take their own active flag, so Awake and OnEnable
  // see every field and reference. Unknown component types and fields are skipped with a
  // warning. Returns the roots.
  std::vector<GameObject*> Build(World& world, const BuildOptions& options) const;

 private:
  Json json_;
  std::string type_;
  size_t objectCount_ = 0;
};

}  // namespace engine
