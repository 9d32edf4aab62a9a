/*
 * Plays short clips through a VideoPlayer and checks what comes out: the frame number, pixels in
 * its texture, sound in an AudioSource, and the error and end callbacks. The clips are generated
 * by the ffmpeg command into a temporary folder, so that program must be installed. The fixture
 * counts ends and collects error messages, and time moves only through World::Step. At 10 frames
 * per second, 0.1 s of stepping is one frame, which is where the expected frame numbers come from.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/assets/VideoClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Texture2D.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TestFolder.h"

using namespace engine;

namespace {

// A one-second clip made by Debian's ffmpeg: red frames at 10 per second (16 x 8 unless asked), with a tone.
std::filesystem::path MakeClip(const TestFolder& dir, const std::string& size = "16x8") {
  // The file name has to match the name given to Resources::Load in the built-in resource test.
  auto path = dir / "VAZ.mp4";
  std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=" + size + ":r=10:d=1 "
                        "-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 -c:v mpeg4 -c:a aac -shortest '" +
                        path.string() + "'";
  // A failed command gives an empty path, which the tests assert against before they go on.
  if (std::system(command.c_str()) != 0) return {};
  return path;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The members build on one another: world must be declared before object, and object before
// player, because their initializers run in that order.
struct PlayerFixture : ::testing::Test {
  TestFolder dir{"video"};
  World world;
  GameObject* object = world.CreateGameObject("video");
  VideoPlayer* player = object->AddComponent<VideoPlayer>();
  std::vector<std::string> errors;
  int ends = 0;
  void SetUp() override {
    player->errorReceived = [&](VideoPlayer&, const std::string& m) { errors.push_back(m); };
    player->loopPointReached = [&](VideoPlayer&) { ++ends; };
  }
};

}  // namespace

TEST_F(PlayerFixture, PlaysFramesIntoItsTextureAndTheToneThroughItsAudioSource) {
  auto path = MakeClip(dir);
  ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
  player->SetClip(std::make_shared<VideoClip>("VAZ", path.string()));
  auto* source = object->AddComponent<AudioSource>();
  player->SetTargetAudioSource(0, source);
  player->Play();
  // Play prepares the clip before it returns, so size, first frame and audio can be read without a
  // Step.
  ASSERT_TRUE(player->isPrepared()) << (errors.empty() ? "" : errors[0]);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->width(), 16);
  EXPECT_EQ(player->height(), 8);
  EXPECT_EQ(player->frame(), 0);
  EXPECT_EQ(player->audioTrackCount(), 1);
  Color32 c = player->texture()->GetPixel(8, 4);
  // Loose bounds, since lossy coding does not keep pure red exact.
  EXPECT_GT(c.r, 200);
  EXPECT_LT(c.g, 60);
  ASSERT_TRUE(source->clip());
  EXPECT_EQ(source->clip()->frequency(), 22050);
  EXPECT_NEAR(source->clip()->length(), 1.0, 0.1);
  EXPECT_TRUE(source->isPlaying());

  // The version must rise when a new frame is written, so that a changed texture can be told from
  // an unchanged one.
  const uint64_t version = player->texture()->version();
  world.Step(0.25f);
  // 0.25 s at 10 frames per second is 2.5 frames, so frame 2 is showing.
  EXPECT_EQ(player->frame(), 2);
  EXPECT_GT(player->texture()->version(), version);
  // The count of 10 bounds the loop if the clip never ends. At the end the player stays on its
  // last frame, 9 of 0 to 9.
  for (int i = 0; i < 10 && player->isPlaying(); ++i) world.Step(0.25f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(player->frame(), 9);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerFixture, LoopsAndPlaysFromMemory) {
  auto path = MakeClip(dir);
  ASSERT_FALSE(path.empty());
  player->SetClip(std::make_shared<VideoClip>("VAZ", ReadAll(path)));
  player->isLooping = true;
  player->Play();
  ASSERT_TRUE(player->isPrepared()) << (errors.empty() ? "" : errors[0]);
  // 1.2 s pass the end of the one-second clip once, so the player is near the start of its second
  // round.
  for (int i = 0; i < 12; ++i) world.Step(0.1f);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_LT(player->frame(), 5);
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->time(), 0);
}

TEST_F(PlayerFixture, MissingOrBrokenClipsAreReported) {
  struct Case {
    const char* what;
    std::shared_ptr<VideoClip> clip;
  } cases[] = {
      {"no clip", nullptr},
      {"a missing file", std::make_shared<VideoClip>("VAZ", (dir / "none.mp4").string())},
      {"bytes that are no video", std::make_shared<VideoClip>("VAZ", std::vector<uint8_t>(4096, 0x5A))},
      {"no bytes", std::make_shared<VideoClip>("VAZ", std::vector<uint8_t>{})},
  };
  // One player takes all the cases in turn, so a failure must not spoil the next. Each Play
  // reports exactly once, and the Step afterwards checks that a player which failed to start can
  // still be updated.
  for (const auto& c : cases) {
    errors.clear();
    player->SetClip(c.clip);
    player->Play();
    EXPECT_FALSE(player->isPlaying()) << c.what;
    EXPECT_FALSE(player->isPrepared()) << c.what;
    ASSERT_EQ(errors.size(), 1u) << c.what;
    world.Step(0.1f);
  }
}

TEST_F(PlayerFixture, BuiltInResourcesFindTheClipByName) {
  ASSERT_FALSE(MakeClip(dir).empty());
  // The folder is shared state, so it is reset straight after the load, before an assertion can
  // leave the test.
  Resources::SetFolder(dir.string());
  auto clip = Resources::Load<VideoClip>("VAZ", AssetType::VideoClip);
  Resources::SetFolder({});
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->path(), (dir / "VAZ.mp4").string());
  EXPECT_TRUE(clip->bytes().empty());  // streamed from the file when played
}

TEST_F(PlayerFixture, OnACameraItDrawsItsFrameOverTheCamerasImage) {
  auto path = MakeClip(dir);
  ASSERT_FALSE(path.empty());
  // The cast below relies on a null argument selecting the NullRenderBackend, whose counters the
  // test reads.
  Graphics::SetBackend(nullptr);
  auto& backend = static_cast<NullRenderBackend&>(Graphics::backend());
  object->AddComponent<Camera>();
  player->renderMode = VideoPlayer::RenderMode::CameraNearPlane;
  world.Step(0.1f);
  const int camerasOwn = backend.counters().blits;  // nothing of the player's before the clip plays
  player->SetClip(std::make_shared<VideoClip>("VAZ", path.string()));
  player->Play();
  world.Step(0.1f);
  // The counter is never reset: two frames of the camera's own blits plus one for the video. With
  // 1 blit per frame it would read 3.
  EXPECT_EQ(backend.counters().blits, 2 * camerasOwn + 1);
}

TEST_F(PlayerFixture, LargeFramesConvertWithoutWritingPastTheirPixels) {
  // The scaler's vector code writes in blocks; a portrait frame whose rows it pads is the case.
  auto path = MakeClip(dir, "360x640");
  ASSERT_FALSE(path.empty());
  player->SetClip(std::make_shared<VideoClip>("VAZ", path.string()));
  ASSERT_TRUE(player->Prepare()) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(player->width(), 360);
  EXPECT_EQ(player->height(), 640);
  // The last column of the last row, where a wrong row length would show.
  Color32 c = player->texture()->GetPixel(359, 639);
  EXPECT_GT(c.r, 200);
  player->Play();
  world.Step(0.3f);
  EXPECT_EQ(player->frame(), 3);
}
