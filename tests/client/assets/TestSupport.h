#pragma once
// Shared fixtures of the asset tests: log capture, temporary folders, bundle files and a world
// with a host behaviour that the tests step frame by frame.
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/assets/ResManagerHooks.h"
#include "client/util/Logger.h"
#include "engine/android/DesktopReader.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "tests/support/TestFolder.h"

namespace assets_test {

struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  int id;
  LogCapture() {
    id = Logger::AddListener([this](LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); });
  }
  ~LogCapture() { Logger::RemoveListener(id); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  int Count(std::string_view needle) const {
    int n = 0;
    for (auto& [level, text] : lines) n += text.find(needle) != std::string::npos;
    return n;
  }
};

class TempDir {
 public:
  explicit TempDir(std::string_view tag = "assets") : folder_(tag) {}
  std::string Root() const { return folder_.string() + "/"; }
  std::string Path() const { return folder_.string(); }
  std::string Write(const std::string& name, std::string_view content) const {
    std::ofstream(folder_ / name, std::ios::binary) << content;
    return (folder_ / name).string();
  }

 private:
  TestFolder folder_;
};

inline std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A bundle file of the given (path, content) assets.
inline void WriteBundle(const std::string& file, const std::vector<std::pair<std::string, std::string>>& assets) {
  engine::BundleWriter writer;
  for (const auto& [path, content] : assets) writer.Add(path, Bytes(content));
  std::string error;
  if (!writer.WriteTo(file, &error)) throw std::runtime_error("bundle not written: " + error);
}

class Host : public engine::Behaviour {
 public:
  std::string_view TypeName() const override { return "TestHost"; }
};

struct WorldFixture {
  engine::World world;
  Host* host = nullptr;
  WorldFixture() {
    world.MakeCurrent();
    auto* go = world.CreateGameObject("host");
    world.DontDestroyOnLoad(go);
    host = go->AddComponent<Host>();
  }
  void Frames(int count, double dt = 1.0 / 30) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }
};

// Connects the desktop package reader the way the client connects its packed-file reader:
// the file is copied out of the package folder into `storageRoot`, used and deleted.
inline void ConnectPackageReader(std::string storageRoot) {
  ResManagerHooks::Current().readPackageFile = [storageRoot](const std::string& name,
                                                             const std::function<void(const std::string&)>& use) {
    const std::string copy = storageRoot + name + "@@";
    if (!engine::DesktopReader::CopyFromPackage(name, copy)) return false;
    use(copy);
    std::filesystem::remove(copy);
    return true;
  };
}

}  // namespace assets_test
