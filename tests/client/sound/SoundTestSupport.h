#pragma once
// A world with a sound manager on the null mixer, clips made in memory by name, virtual time, and
// the warnings the manager logged.
#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/sound/SoundManager.h"
#include "client/util/Logger.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

namespace sound_test {

using HelpLuaCommon::Sound::SoundManager;

// A mono 16-bit WAV of `seconds` at 1 kHz.
inline std::vector<uint8_t> Wav(double seconds) {
  const uint32_t frames = static_cast<uint32_t>(seconds * 1000);
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto text = [&out](const char* s) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(s[i]));
  };
  text("RIFF");
  put(36 + frames * 2, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(1000, 4);
  put(2000, 4);
  put(2, 2);
  put(16, 2);
  text("data");
  put(frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) put(i * 97, 2);
  return out;
}

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    world.MakeCurrent();
    listener = Logger::AddListener([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    SoundManager::SetClipSource([this](const std::string& name) -> std::shared_ptr<engine::AudioClip> {
      asked.push_back(name);
      auto it = clips.find(name);
      return it == clips.end() ? nullptr : it->second;
    });
    manager = world.CreateGameObject("Main")->AddComponent<SoundManager>();
    Frames(dt);
  }
  void TearDown() override {
    Arrive();
    SoundManager::SetClipSource(nullptr);
    Logger::RemoveListener(listener);
  }

  // Loaded, as bundles hand clips out.
  std::shared_ptr<engine::AudioClip> AddClip(const std::string& name, double seconds) {
    auto clip = clips[name] = engine::AudioClip::FromEncoded(name, Wav(seconds));
    clip->LoadAudioData();
    return clip;
  }
  // A clip whose data has not arrived: it stays loading until Arrive().
  std::shared_ptr<engine::AudioClip> AddLateClip(const std::string& name, double seconds) {
    gate = std::make_unique<std::latch>(1);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(Wav(seconds));
    return clips[name] = engine::AudioClip::FromDecoder(
               name,
               [latch = gate.get(), bytes](std::string& error) {
                 latch->wait();
                 return engine::AudioDecoder::Open(bytes, error);
               },
               true);
  }
  void Arrive() {
    if (gate && !arrived) gate->count_down();
    arrived = true;
  }

  // Steps the world through `seconds` of frames of `dt`.
  void Frames(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / dt + 0.5); i < n; ++i) world.Step(dt);
  }
  size_t Sources() const {
    auto* root = manager->soundRoot();
    return root ? root->GetComponents<engine::AudioSource>().size() : 0;
  }
  size_t Asked(const std::string& name) const { return std::count(asked.begin(), asked.end(), name); }
  bool Warned(const std::string& text) const {
    return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
  }

  static constexpr double dt = 0.02;
  std::unique_ptr<std::latch> gate;  // outlives every clip, whose loading threads wait on it
  bool arrived = false;
  engine::World world;
  SoundManager* manager = nullptr;
  std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
  std::vector<std::string> asked;
  std::vector<std::string> warnings;
  int listener = 0;
};

}  // namespace sound_test
