#pragma once
// The per-frame pass over a world's sprites and shared meshes, run once after all per-frame
// updates. Sprites that have something to do (a dirty flag, a billboard, a group to join) are
// queued and get their full per-frame update; a batched sprite that only moved costs its group
// a flag test and the new world vertices, read from a contiguous member table. Then every
// group repacks and uploads in the order the groups were made.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class World;
}

namespace HelpLuaCommon::Sprites {

class MySprite;
class RectsGroup;

class SpritePass {
 public:
  // The pass of that world, made (with its frame hook) at the first call; it lives as long as
  // the world's hooks.
  static SpritePass& For(engine::World& world);

  // Queues a sprite for its full update at the next run; no effect if it is queued already.
  void Queue(MySprite* sprite);
  void Unqueue(MySprite* sprite);
  void AddGroup(RectsGroup* group);
  void RemoveGroup(RectsGroup* group);

  size_t queuedCount() const;
  void Run();

  // A sprite's place in the queue, or one of these.
  static constexpr int32_t kNotQueued = -1;
  static constexpr int32_t kRunning = -2;

 private:
  std::vector<MySprite*> queued_;
  std::vector<RectsGroup*> groups_;
  size_t liveGroups_ = 0;
};

}  // namespace HelpLuaCommon::Sprites
