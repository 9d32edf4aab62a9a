#pragma once
// Shared pieces of the update tests: a loopback content server, an update environment that
// records prompts and toasts, and a world stepped with virtual time.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/update/UpdateEnvironment.h"
#include "engine/core/World.h"
#include "engine/web/Reachability.h"
#include "tests/client/update/TempDir.h"
#include "tests/support/VirtualTime.h"

// Serves files by path; every request is recorded with the world time it arrived at.
class ContentServer {
 public:
  ContentServer() {
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> hold(mutex_);
        requests_.push_back(req.path);
      }
      if (req.path.find("/slow/") != std::string::npos) {
        // Never answers while the test runs, whatever the time-out.
        std::unique_lock<std::mutex> hold(slowMutex_);
        slowWake_.wait_for(hold, std::chrono::seconds(30), [this] { return stopping_; });
        res.status = 404;
        return;
      }
      std::lock_guard<std::mutex> hold(mutex_);
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    server_.set_keep_alive_max_count(1);  // no idle connection holds up the server's stop
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ContentServer() {
    {
      std::lock_guard<std::mutex> hold(slowMutex_);
      stopping_ = true;
    }
    slowWake_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string base(const std::string& prefix) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + prefix + "/";
  }
  void Put(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    files_[path] = std::move(bytes);
  }
  void Drop(const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    files_.erase(path);
  }
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
  }
  size_t RequestCount() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_.size();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> requests_;
  std::mutex slowMutex_;
  std::condition_variable slowWake_;
  bool stopping_ = false;
};

class RecordingEnvironment : public UpdateEnvironment {
 public:
  explicit RecordingEnvironment(std::string storage) : storage_(std::move(storage)) {}
  std::string GetStoragePath(std::string_view name) override { return storage_ + std::string(name); }
  void ShowToast(std::string_view text) override { toasts.emplace_back(text); }
  void ShowMessageBox(std::string text, std::vector<Button> buttons) override {
    boxes.push_back({std::move(text), std::move(buttons)});
  }
  void ShowQuitConfirmation() override { quitConfirmations += 1; }
  void Quit() override { quits += 1; }
  void PostAppsFlyerData(std::string_view event, std::string_view value) override {
    analytics.push_back(std::string(event) + " " + std::string(value));
  }
  void AddAB(std::shared_ptr<HelpLuaCommon::AssetsRes::AB> ab) override { registered.push_back(ab->bundle); }
  std::string GetString(std::string_view key) override { return "<" + std::string(key) + ">"; }
  bool IsRightToLeft() override { return rightToLeft; }
  engine::Routine InitiateBundleManager(engine::Behaviour& host, HelpLuaCommon::AssetsRes::ABFetcher& fetcher) override {
    initiations += 1;
    return UpdateEnvironment::InitiateBundleManager(host, fetcher);
  }
  std::optional<std::string> GetInpackHash(std::string_view bundle) override {
    auto found = inpackHashes.find(std::string(bundle));
    if (found == inpackHashes.end()) return std::nullopt;
    return found->second;
  }
  // With workAtOnce, file work is done before its routine first looks, as when a pool thread of
  // a loaded machine beats the main thread to it.
  bool RunOffThread(std::function<void()> work) override {
    if (!workAtOnce) return UpdateEnvironment::RunOffThread(std::move(work));
    work();
    return true;
  }

  struct Box {
    std::string text;
    std::vector<Button> buttons;
  };
  std::vector<std::string> toasts;
  std::vector<Box> boxes;
  std::vector<std::string> analytics;
  std::vector<std::string> registered;
  int quitConfirmations = 0;
  int quits = 0;
  int initiations = 0;
  bool rightToLeft = false;
  std::map<std::string, std::string> inpackHashes;  // bundle -> digest of its copy in the package
  bool workAtOnce = false;

 private:
  std::string storage_;
};

class UpdateFixture {
 public:
  UpdateFixture() {
    engine::Reachability::Force(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    env = std::make_shared<RecordingEnvironment>(dir.folder());
    env->SetCdnUrls({server.base("a"), server.base("b")});
    UpdateEnvironment::Set(env);
  }
  ~UpdateFixture() {
    UpdateEnvironment::Set(nullptr);
    engine::Reachability::Force(std::nullopt);
  }

  // Steps frames of `dt` seconds until `done` holds (at most `maxSeconds` of virtual time). A
  // frame waits for the loopback requests and pool work in flight (see VirtualTime.h); pauses
  // and time-outs pass in virtual time.
  bool StepUntil(const std::function<bool()>& done, double maxSeconds = 400, double dt = 0.05) {
    return ::StepUntil(world, done, maxSeconds, dt);
  }
  void StepFor(double seconds, double dt = 0.05) {
    StepUntil([] { return false; }, seconds, dt);
  }
  double Now() const { return world.time().time; }

  TempDir dir;
  ContentServer server;
  std::shared_ptr<RecordingEnvironment> env;
  engine::World world;
};
