/*
 * Creates sprite objects and finds or builds the shared groups they are drawn in. GetGroup looks
 * up the entry for the image's texture and the shader, rebuilds it if none of its meshes is alive,
 * and lets GroupFor supply the mesh for the queue offset. GetMaterial takes the same path, so
 * asking for a material can create a group. Entries refer to their meshes through engine::Ref and
 * test it before use, because a mesh can be destroyed while its entry stays in the table.
 */
#include "client/sprites/SpriteManager.h"

#include <string>

#include "client/assets/BundleManager.h"
#include "client/assets/ResManager.h"
#include "client/sprites/MySprite.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/SequentialSprite.h"
#include "client/sprites/SequentialSpriteGroup.h"
#include "client/util/Logger.h"
#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace HelpLuaCommon::Sprites {
namespace {

// Shared by Instance and SetInstance; after SetInstance(nullptr) the next Instance call makes a
// new manager.
SpriteManager*& InstanceSlot() {
  static SpriteManager* instance = nullptr;
  return instance;
}

std::shared_ptr<engine::Texture2D> TextureOf(const AssetsRes::ImageRes& image) {
  // Without a resource manager the default texture stands in for the image's own.
  if (ResManager* resources = ResManager::Instance()) return resources->GetTexture(image.resName);
  return engine::Resources::Load<engine::Texture2D>(ResManager::DefaultTexture, engine::AssetType::Texture2D);
}

}  // namespace

// The base material is a template: GroupFor clones it for each mesh, so a queue change on one
// clone leaves the others alone.
SpriteManager::MaterialGroup::MaterialGroup(std::string_view shaderName, const ImageRes& image) {
  baseMaterial_ = std::make_shared<engine::Material>(ResManager::GetShader(shaderName), image.resName);
  baseMaterial_->SetMainTexture(TextureOf(image));
}

SpriteManager::MaterialGroup::~MaterialGroup() = default;

RectsGroup* SpriteManager::MaterialGroup::GroupFor(int32_t q) {
  while (groups_.Count() <= q) groups_.Add(engine::Ref<RectsGroup>());
  // Slots are indexed by queue offset. A first request for offset 3 makes four slots and leaves 0
  // to 2 empty until someone asks for them.
  if (RectsGroup* live = groups_.Get(q).Get()) return live;
  auto material = baseMaterial_->Clone();
  // The offset is relative to the base material's queue: a base of 3000 and q = 2 give 3002.
  material->SetRenderQueue(baseMaterial_->renderQueue() + q);
  RectsGroup* group = RectsGroup::Make(std::move(material), true, true, true, false);
  groups_.Set(q, group);
  return group;
}

// Empty slots count as dead, so an entry for which GroupFor has not yet run also reports true.
bool SpriteManager::MaterialGroup::destroyed() const {
  for (int i = 0; i < groups_.Count(); ++i)
    if (groups_.Get(i)) return false;
  return true;
}

void SpriteManager::MaterialGroup::Destroy() {
  // GroupFor needs this material for its clones, so it must not be called after Destroy; the
  // manager replaces or erases the entry instead.
  baseMaterial_.reset();
  for (int i = 0; i < groups_.Count(); ++i)
    if (RectsGroup* g = groups_.Get(i).Get()) g->Destroy();
  groups_.Clear();
}

SpriteManager* SpriteManager::Instance() {
  SpriteManager*& slot = InstanceSlot();
  if (!slot) slot = new SpriteManager();  // lives for the process, as the class's single instance
  return slot;
}

void SpriteManager::SetInstance(SpriteManager* manager) { InstanceSlot() = manager; }

MySprite* SpriteManager::CreateSprite() {
  // The object is made in the current world, so one must exist before any of the Create methods is
  // called.
  return engine::World::Current()->CreateGameObject("Sprite")->AddComponent<MySprite>();
}

SequentialSprite* SpriteManager::CreateSequentialSprite() {
  return engine::World::Current()->CreateGameObject("Seq")->AddComponent<SequentialSprite>();
}

SequentialSpriteGroup* SpriteManager::CreateSequentialSpriteGroup() {
  SequentialSprite* sprite = CreateSequentialSprite();
  // Both components sit on one game object, and the link is set here so that Initiate finds its
  // sprite.
  auto* group = sprite->gameObject()->AddComponent<SequentialSpriteGroup>();
  group->SetSprite(sprite);
  return group;
}

SpriteManager::Key SpriteManager::KeyOf(const ImageRes& image, std::string_view shaderName) {
  return Key{image.textureId, AssetsRes::BundleManager::Instance().shaders.GetShaderId(shaderName)};
}

RectsGroup* SpriteManager::GetGroup(const ImageRes& image, std::string_view shaderName, int32_t queueOffset) {
  if (queueOffset < 0) {
    Logger::LogError("A sprite queue offset must not be negative: " + std::to_string(queueOffset));
    return nullptr;
  }
  const Key key = KeyOf(image, shaderName);
  auto it = materialGroups_.find(key);
  if (it != materialGroups_.end()) {
    if (!it->second->destroyed()) return it->second->GroupFor(queueOffset);
    // The entry outlived all its meshes. It is emptied here and replaced below under the same key,
    // with a fresh base material built from the image now asked for.
    it->second->Destroy();
  }
  auto& slot = materialGroups_[key];
  slot = std::make_unique<MaterialGroup>(shaderName, image);
  return slot->GroupFor(queueOffset);
}

std::shared_ptr<engine::Material> SpriteManager::GetMaterial(const ImageRes& image, std::string_view shaderName,
                                                             int32_t queueOffset) {
  RectsGroup* group = GetGroup(image, shaderName, queueOffset);
  return group ? group->Material() : nullptr;
}

const SpriteManager::MaterialGroup* SpriteManager::FindMaterialGroup(const ImageRes& image, std::string_view shaderName) const {
  auto it = materialGroups_.find(KeyOf(image, shaderName));
  return it == materialGroups_.end() ? nullptr : it->second.get();
}

void SpriteManager::PruneDestroyedGroups() {
  for (auto it = materialGroups_.begin(); it != materialGroups_.end();) {
    if (it->second->destroyed()) {
      it->second->Destroy();
      // erase returns the next entry, so the iterator is advanced by hand only when nothing was
      // removed.
      it = materialGroups_.erase(it);
    } else {
      ++it;
    }
  }
}

void SpriteManager::Clear() {
  for (auto& [key, group] : materialGroups_) group->Destroy();
  materialGroups_.clear();
}

}  // namespace HelpLuaCommon::Sprites
