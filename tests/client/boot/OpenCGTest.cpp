/*
 * Runs the opening clip scene against a temporary resource folder and checks when it hands over to
 * the next scene. SetUp writes that scene with a single marker object, and finding the marker in
 * the world is the proof that the change took place. A test first decides what lies under the
 * clip's name, then calls Open, because playback or the decision to leave happens during Open
 * itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "client/boot/OpenCG.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TestFolder.h"

namespace {

// Built-in resources holding a next scene and, as a case asks, the opening clip.
struct OpeningScene : ::testing::Test {
  // Declared before world, so the world and its player are destroyed before this folder object.
  TestFolder dir{"opencg"};
  engine::World world;
  OpenCG* opening = nullptr;
  engine::VideoPlayer* player = nullptr;

  void SetUp() override {
    OpenCG::RegisterType();
    std::ofstream(dir / "Next.scene") << R"({"type":"Scene","objects":[{"name":"NextMarker"}]})";
    engine::Resources::SetFolder(dir.string());
  }
  void TearDown() override { engine::Resources::SetFolder({}); }

  // Needs ffmpeg on the path; a failed command gives false, which the caller asserts on.
  bool MakeClip(double seconds) {
    std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=blue:s=32x16:r=10:d=" +
                          std::to_string(seconds) + " -f lavfi -i sine=frequency=330:duration=" + std::to_string(seconds) +
                          " -c:v mpeg4 -c:a aac -shortest '" + (dir / "VAZ.mp4").string() + "'";
    return std::system(command.c_str()) == 0;
  }

  void Open() {
    auto* go = world.CreateGameObject("OpenCG");
    // Kept inactive while it is wired up, so that activation finds video and nextScene already
    // set.
    go->SetActive(false);
    player = go->AddComponent<engine::VideoPlayer>();
    opening = go->AddComponent<OpenCG>();
    opening->video = player;
    opening->nextScene = "Next";
    go->SetActive(true);
  }

  // Steps until the next scene is active; false when it does not come within the frame limit.
  bool ReachesNextScene(int frames) {
    for (int i = 0; i < frames; ++i) {
      world.Step(0.1);
      if (world.Find("NextMarker")) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(OpeningScene, PlaysTheClipWithItsSoundThenGoesOn) {
  ASSERT_TRUE(MakeClip(1.0));
  Open();
  EXPECT_TRUE(player->isPlaying());
  auto* audio = player->GetTargetAudioSource(0);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->gameObject(), player->gameObject());
  ASSERT_TRUE(audio->clip());
  EXPECT_TRUE(audio->isPlaying());
  // Halfway through the one second clip the old scene must still be there; the 20 steps of 0.1 s
  // below cover the rest.
  world.Step(0.5);
  EXPECT_FALSE(world.Find("NextMarker"));
  EXPECT_FALSE(opening->leaving());
  EXPECT_TRUE(ReachesNextScene(20));
}

TEST_F(OpeningScene, AMissingClipGoesOnAtOnce) {
  Open();
  EXPECT_TRUE(opening->leaving());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(ReachesNextScene(3));
}

TEST_F(OpeningScene, ABrokenClipGoesOnAtOnce) {
  // The file exists but cannot be decoded, a different path from a missing one with the same
  // result.
  std::ofstream(dir / "VAZ.mp4") << "this is no video";
  Open();
  EXPECT_TRUE(opening->leaving());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(ReachesNextScene(3));
}
