#pragma once
// The sprite factory and the table of shared materials: one base material per texture and
// shader (a MaterialGroup), and under it one shared mesh (RectsGroup) per queue offset. Groups
// are keyed by the pair (texture id, shader id) itself, so no two textures ever share a key.
// The resource manager prunes material groups whose meshes a scene change destroyed.
#include "client/sprites/RectsGroup.h"
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "client/assets/ImageRes.h"
#include "client/util/CompactArray.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
}

namespace HelpLuaCommon::Sprites {

class MySprite;
class SequentialSprite;
class SequentialSpriteGroup;

class SpriteManager {
 public:
  using ImageRes = AssetsRes::ImageRes;

  class MaterialGroup {
   public:
    MaterialGroup(std::string_view shaderName, const ImageRes& image);
    ~MaterialGroup();
    // The group of queue offset q (q >= 0), made when its slot is empty or its group is gone.
    RectsGroup* GroupFor(int32_t q);
    // True when no slot holds a live group.
    bool destroyed() const;
    void Destroy();
    const std::shared_ptr<engine::Material>& baseMaterial() const { return baseMaterial_; }
    const CompactArray<engine::Ref<RectsGroup>>& groups() const { return groups_; }

   private:
    std::shared_ptr<engine::Material> baseMaterial_;
    CompactArray<engine::Ref<RectsGroup>> groups_;
  };

  static SpriteManager* Instance();
  static void SetInstance(SpriteManager* manager);

  // --- script-visible ---
  MySprite* CreateSprite();
  SequentialSprite* CreateSequentialSprite();
  SequentialSpriteGroup* CreateSequentialSpriteGroup();

  // The shared group, and its material, for an image, a shader name and a queue offset. A
  // negative queue offset is refused (none, and an error in the log).
  RectsGroup* GetGroup(const ImageRes& image, std::string_view shaderName, int32_t queueOffset);
  std::shared_ptr<engine::Material> GetMaterial(const ImageRes& image, std::string_view shaderName, int32_t queueOffset);

  // Destroys and forgets every material group that reports destroyed.
  void PruneDestroyedGroups();
  // Destroys every material group (tests, restarts).
  void Clear();
  size_t MaterialGroupCount() const { return materialGroups_.size(); }
  const MaterialGroup* FindMaterialGroup(const ImageRes& image, std::string_view shaderName) const;

 private:
  struct Key {
    int32_t textureId;
    int32_t shaderId;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<uint64_t>()((uint64_t(uint32_t(k.textureId)) << 32) | uint32_t(k.shaderId));
    }
  };
  static Key KeyOf(const ImageRes& image, std::string_view shaderName);

  std::unordered_map<Key, std::unique_ptr<MaterialGroup>, KeyHash> materialGroups_;
};

}  // namespace HelpLuaCommon::Sprites
