// The sound device mixing 64 playing sources, and a Play call from a script against a bare bound
// call with the same arguments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/script/LuaManager.h"
#include "client/sound/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/World.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaState.h"

using HelpLuaCommon::Sound::SoundManager;

namespace {

constexpr int kRate = 44100;
constexpr int kFps = 60;

// A loaded mono tone of `seconds` at `hz`.
std::shared_ptr<engine::AudioClip> Tone(double seconds, double hz) {
  const int frames = static_cast<int>(seconds * kRate);
  auto clip = engine::AudioClip::Create("tone", frames, 1, kRate);
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) pcm[static_cast<size_t>(i)] = static_cast<int16_t>(3000 * std::sin(2 * M_PI * hz * i / kRate));
  clip->SetData(pcm, 0);
  return clip;
}

// ---- 64 sources at once: one iteration is one second of sound, 60 frames stepped and mixed ----

void BM_Mix64Sources(benchmark::State& st) {
  std::string error;
  auto opened = engine::OpenAlDevice::OpenLoopback(kRate, error);
  if (!opened) {
    st.SkipWithError(error.c_str());
    return;
  }
  engine::OpenAlDevice* device = opened.get();
  engine::AudioMixer::SetBackend(std::move(opened));
  {
    engine::World world;
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (int i = 0; i < 16; ++i) clips.push_back(Tone(0.5 + 0.1 * i, 220 + 40 * i));
    engine::GameObject* root = world.CreateGameObject("Sound");
    for (int i = 0; i < 64; ++i) {
      auto* source = root->AddComponent<engine::AudioSource>();
      source->SetClip(clips[static_cast<size_t>(i % 16)]);
      source->SetLoop(true);
      source->SetVolume(0.2f);
      source->SetPitch(0.9f + 0.005f * i);
      source->Play();
    }
    std::vector<int16_t> out(static_cast<size_t>(kRate / kFps) * 2);
    for (auto _ : st) {
      for (int f = 0; f < kFps; ++f) {
        world.Step(1.0 / kFps);
        device->Render(out.data(), kRate / kFps);
      }
      benchmark::DoNotOptimize(out.data());
    }
    st.counters["voices"] = static_cast<double>(device->voiceCount());
  }
  engine::AudioMixer::SetBackend(nullptr);
}

// ---- a Play from a script against a bare bound call taking the same arguments ----

struct BareTarget {
  void Play(const std::string&, bool, float, bool) {}
};
BareTarget g_bare;
BareTarget* BareInstance() { return &g_bare; }

constexpr const char* kPlayLoop =
    "local s = SoundManager.Instance for i = 1, 1000 do s:Play('tap', false, 1, false) end";
constexpr const char* kBareLoop = "local s = BareTarget.Instance for i = 1, 1000 do s:Play('tap', false, 1, false) end";

struct ScriptHost {
  engine::World world;
  SoundManager* manager = nullptr;
  ScriptHost() {
    world.MakeCurrent();
    auto clip = Tone(1, 440);
    SoundManager::SetClipSource([clip](const std::string&) { return clip; });
    manager = world.CreateGameObject("Main")->AddComponent<SoundManager>();
    world.Step(0.016);
    auto& lua = LuaManager::Instance();
    lua.StartInit();
    lua.Initiate();
    lua.state()->Registrar().Class<BareTarget>("BareTarget").StaticGetter<&BareInstance>("Instance").Method<&BareTarget::Play>("Play");
  }
};

ScriptHost& Host() {
  static ScriptHost host;
  return host;
}

void RunScript(benchmark::State& st, const char* code) {
  Host();
  lua_State* L = LuaManager::Instance().state()->L();
  luaL_loadstring(L, code);
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      st.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * 1000);
}

// The first play starts the sound; every later one in the same instant is refused (the 0.1 s
// rule), which is what a burst of plays from a script costs.
void BM_LuaPlay(benchmark::State& st) { RunScript(st, kPlayLoop); }
void BM_LuaBareCall(benchmark::State& st) { RunScript(st, kBareLoop); }

}  // namespace

BENCHMARK(BM_Mix64Sources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaPlay);
BENCHMARK(BM_LuaBareCall);
BENCHMARK_MAIN();
