#include "app/GameProgress.h"

#include "client/update/DownloadBehaviour.h"
#include "client/update/DownloadOpenningBundles.h"
#include "engine/core/World.h"

bool GameProgress::GameStarted(engine::World& world) { return world.Find("DontDestroyGo/Game") != nullptr; }

bool GameProgress::DownloadsEnded(engine::World& world) {
  engine::GameObject* main = world.Find("Main");
  if (!main) return false;
  // The update flow removes itself once the last download has ended and the manifest is written.
  if (main->GetComponent<DownloadOpenningBundles>()) return false;
  auto* downloads = main->GetComponent<DownloadBehaviour>();
  return !downloads || downloads->GetTotalTasksCount() == 0;
}

bool GameProgress::Done(engine::World& world) {
  if (until_.empty()) return false;
  bool met = GameStarted(world) && (until_ == "game" || DownloadsEnded(world));
  if (!met) return false;
  double now = world.time().unscaledTime;
  if (metAt_ < 0) metAt_ = now;
  return now - metAt_ >= linger_;
}
