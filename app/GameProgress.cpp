#include "app/GameProgress.h"

#include "client/update/DownloadBehaviour.h"
#include "client/update/DownloadOpenningBundles.h"
#include "client/util/Logger.h"
#include "engine/core/World.h"

#include <mutex>

// The texts still waited for; log lines arrive from any thread.
struct GameProgress::Printed {
  std::mutex lock;
  std::vector<std::string> missing;
  bool All() {
    std::lock_guard guard(lock);
    return missing.empty();
  }
};

GameProgress::GameProgress(std::string until, double linger, std::vector<std::string> untilPrinted)
    : until_(std::move(until)), linger_(linger) {
  if (untilPrinted.empty()) return;
  printed_ = std::make_shared<Printed>();
  printed_->missing = std::move(untilPrinted);
  listener_ = Logger::AddListener([printed = printed_](LogLevel, std::string_view line) {
    std::lock_guard guard(printed->lock);
    std::erase_if(printed->missing, [&](const std::string& text) { return line.find(text) != std::string_view::npos; });
  });
}

GameProgress::~GameProgress() {
  if (listener_) Logger::RemoveListener(listener_);
}

bool GameProgress::GameStarted(engine::World& world) { return world.Find("DontDestroyGo/Game") != nullptr; }

bool GameProgress::DownloadsEnded(engine::World& world) {
  engine::GameObject* main = world.Find("Main");
  if (!main) return false;
  // The update flow removes itself once the last download has ended and the manifest is written;
  // marked for removal counts, as does a download behaviour with no runner and nothing waiting
  // (it clears its totals a frame later), so the end is seen without waiting for more frames.
  if (auto* flow = main->GetComponent<DownloadOpenningBundles>(); flow && !flow->IsDestroyed()) return false;
  auto* downloads = main->GetComponent<DownloadBehaviour>();
  return !downloads || downloads->GetTotalTasksCount() == 0 ||
         (downloads->RunnerCount() == 0 && downloads->WholeProcess() >= 1.0f);
}

bool GameProgress::GameRan(engine::World& world) {
  if (!GameStarted(world)) return false;
  const auto frame = world.time().frameCount;
  if (gameSeenAt_ < 0) gameSeenAt_ = static_cast<long long>(frame);
  // The game made before a frame has started in it (its first updates ran).
  return static_cast<long long>(frame) > gameSeenAt_;
}

bool GameProgress::Done(engine::World& world) {
  if (until_.empty() && !printed_) return false;
  bool met = until_.empty() || (GameRan(world) && (until_ == "game" || DownloadsEnded(world)));
  if (printed_ && !printed_->All()) met = false;
  if (!met) return false;
  double now = world.time().unscaledTime;
  if (metAt_ < 0) metAt_ = now;
  return now - metAt_ >= linger_;
}
