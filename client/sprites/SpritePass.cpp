#include "client/sprites/SpritePass.h"

#include <unordered_map>

#include "client/sprites/MySprite.h"
#include "client/sprites/RectsGroup.h"
#include "engine/core/World.h"

namespace HelpLuaCommon::Sprites {
namespace {

// Worlds to their passes. The world's hook owns the pass, so an entry expires with its world.
std::unordered_map<engine::World*, std::weak_ptr<SpritePass>>& passes() {
  static auto* table = new std::unordered_map<engine::World*, std::weak_ptr<SpritePass>>();
  return *table;
}

}  // namespace

SpritePass& SpritePass::For(engine::World& world) {
  auto& table = passes();
  if (auto it = table.find(&world); it != table.end())
    if (auto pass = it->second.lock()) return *pass;
  std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
  auto pass = std::make_shared<SpritePass>();
  table[&world] = pass;
  world.AddHook(engine::FramePhase::AfterUpdates, [pass] { pass->Run(); });
  return *pass;
}

void SpritePass::Queue(MySprite* sprite) {
  if (sprite->passIndex_ != kNotQueued) return;  // queued, or being updated right now
  sprite->passIndex_ = static_cast<int32_t>(queued_.size());
  queued_.push_back(sprite);
}

void SpritePass::Unqueue(MySprite* sprite) {
  const int32_t i = sprite->passIndex_;
  if (i >= 0 && static_cast<size_t>(i) < queued_.size() && queued_[static_cast<size_t>(i)] == sprite)
    queued_[static_cast<size_t>(i)] = nullptr;
  sprite->passIndex_ = kNotQueued;
}

void SpritePass::AddGroup(RectsGroup* group) {
  groups_.push_back(group);
  ++liveGroups_;
}

void SpritePass::RemoveGroup(RectsGroup* group) {
  for (auto& g : groups_)
    if (g == group) {
      g = nullptr;
      --liveGroups_;
      return;
    }
}

size_t SpritePass::queuedCount() const {
  size_t n = 0;
  for (MySprite* s : queued_) n += s != nullptr;
  return n;
}

void SpritePass::Run() {
  // Sprites queued while this runs (a group change wakes others) are run in the same pass;
  // those that still have work next frame (a billboard, no image yet) stay, packed to the front.
  size_t kept = 0;
  for (size_t i = 0; i < queued_.size(); ++i) {
    MySprite* s = queued_[i];
    if (!s) continue;
    queued_[i] = nullptr;
    s->passIndex_ = kNotQueued;
    if (!s->isActiveAndEnabled()) continue;  // enabling queues it again
    // What the sprite's own update changes needs no second run: it answers whether it has more.
    s->passIndex_ = kRunning;
    const bool more = s->FrameUpdate();
    if (s->passIndex_ != kRunning) continue;  // destroyed meanwhile
    if (more) {
      s->passIndex_ = static_cast<int32_t>(kept);
      queued_[kept++] = s;
    } else {
      s->passIndex_ = kNotQueued;
    }
  }
  queued_.resize(kept);
  for (size_t i = 0; i < groups_.size(); ++i)
    if (RectsGroup* g = groups_[i]) {
      g->FollowMoved();
      g->Upload();
    }
  if (liveGroups_ != groups_.size()) std::erase(groups_, nullptr);
}

}  // namespace HelpLuaCommon::Sprites
