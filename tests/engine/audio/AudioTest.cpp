/*
 * Builds WAV files in memory, and reads one Ogg file from the test data, to check decoding through
 * AudioClip and playback through AudioSource. A clip is made from encoded bytes and decodes only
 * when LoadAudioData or Play asks for it, so the tests follow its load state from Unloaded to
 * Loaded or Failed. The playback tests put a source in a World and move time with world.Step, so
 * the expected positions follow from the step lengths. Only the background load waits on the real
 * clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <chrono>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Writes the lowest byte first, as WAV fields need: 8000 (0x1F40) in 4 bytes becomes 40 1F 00 00.
// `bytes` must not exceed 4, since shifting a 32-bit value by 32 is undefined.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Lays out a 44-byte header and then a ramp in which value i is i * 37, cut to the sample width.
// The bits are written as they are whatever the format, so for wider or narrower samples only the
// sizes are worth checking.
std::vector<uint8_t> wav(int channels, int rate, int frames, int bits = 16, int format = 1) {
  std::vector<uint8_t> data;
  for (int i = 0; i < frames * channels; ++i) put(data, static_cast<uint32_t>(i * 37), bits / 8);
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out the first eight bytes: 36 more header bytes plus the data, so 800
  // mono 16-bit frames give 1636.
  put(out, static_cast<uint32_t>(36 + data.size()), 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put(out, 16, 4);
  put(out, static_cast<uint32_t>(format), 2);
  put(out, static_cast<uint32_t>(channels), 2);
  put(out, static_cast<uint32_t>(rate), 4);
  put(out, static_cast<uint32_t>(rate * channels * bits / 8), 4);
  put(out, static_cast<uint32_t>(channels * bits / 8), 2);
  put(out, static_cast<uint32_t>(bits), 2);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A file that can't be opened yields an empty vector, so the failure shows up later, when the clip
// is loaded.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(AudioClipTest, DecodesWavFormats) {
  struct Case {
    int channels, rate, frames, bits, format;
  };
  // samples() counts frames and data() counts values over the channels: 441 stereo frames must
  // give 441 and 882, whatever the bit depth.
  for (Case c : {Case{1, 8000, 800, 16, 1}, Case{2, 44100, 441, 16, 1}, Case{1, 22050, 100, 8, 1}, Case{2, 48000, 48, 32, 3}}) {
    auto clip = AudioClip::FromEncoded("w", wav(c.channels, c.rate, c.frames, c.bits, c.format));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
    ASSERT_TRUE(clip->LoadAudioData()) << clip->error();
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->samples(), c.frames);
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / c.rate);
    EXPECT_EQ(clip->data().size(), static_cast<size_t>(c.frames * c.channels));
  }
  auto clip = AudioClip::FromEncoded("w", wav(1, 8000, 4));
  clip->LoadAudioData();
  // Value 1 of the ramp is 1 * 37, so 16-bit samples must come through unscaled.
  EXPECT_EQ(clip->data()[1], 37);
  EXPECT_TRUE(clip->UnloadAudioData());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
  EXPECT_TRUE(clip->data().empty());
  EXPECT_TRUE(clip->LoadAudioData());  // the encoded bytes stay for a reload
}

TEST(AudioClipTest, DecodesOggVorbis) {
  auto clip = AudioClip::FromEncoded("tone", readFile(std::string(TEST_SOURCE_DIR) + "/data/tone.ogg"));
  ASSERT_TRUE(clip);
  ASSERT_TRUE(clip->LoadAudioData()) << clip->error();
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_NEAR(clip->length(), 0.2, 0.01);
}

TEST(AudioClipTest, HostileBytesFailWithAReason) {
  auto truncated = wav(1, 8000, 100);
  // The 44-byte header leaves 16 bytes of data where the size field says 200.
  truncated.resize(60);  // the data chunk claims more than is there
  auto badRate = wav(1, 8000, 10);
  // Offset 24 is the sample rate: 12 bytes of RIFF header, 8 of chunk header, then 2 each for
  // format and channels.
  std::memset(badRate.data() + 24, 0, 4);
  std::vector<uint8_t> fakeOgg{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0};
  auto oddFormat = wav(1, 8000, 10, 24, 1);
  for (auto* bytes : {&truncated, &badRate, &fakeOgg, &oddFormat}) {
    // Making the clip doesn't decode anything, so bad bytes are noticed only by the load.
    auto clip = AudioClip::FromEncoded("bad", *bytes);
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed);
    EXPECT_FALSE(clip->error().empty());
  }
  // One byte over the limit is refused earlier: there is no clip at all, rather than one that
  // fails to load.
  EXPECT_FALSE(AudioClip::FromEncoded("huge", std::vector<uint8_t>(AudioClip::kMaxEncodedBytes + 1)));
}

TEST(AudioClipTest, BackgroundLoadGoesThroughLoading) {
  auto clip = AudioClip::FromEncoded("bg", wav(2, 44100, 44100), true);
  ASSERT_TRUE(clip->LoadAudioData());
  // The decode may already be over here, so Loading itself can't be demanded, only that the load
  // has begun.
  EXPECT_NE(clip->loadState(), AudioDataLoadState::Unloaded);
  // Waits for the decode thread itself, however busy the machine is; the bound only keeps a hang finite.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (clip->loadState() == AudioDataLoadState::Loading && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
  EXPECT_EQ(clip->samples(), 44100);
}

TEST(AudioSourceTest, PlaybackAdvancesWithFrameTime) {
  World world;
  auto* source = world.CreateGameObject("s")->AddComponent<AudioSource>();
  // 1000 frames at 1000 Hz last one second.
  auto clip = AudioClip::FromEncoded("one-second", wav(1, 1000, 1000));
  source->SetClip(clip);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);  // playing loads the clip
  for (int i = 0; i < 5; ++i) world.Step(0.1);
  EXPECT_NEAR(source->time(), 0.5, 1e-4);
  source->Pause();
  world.Step(0.3);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5, 1e-4);
  source->UnPause();
  // 0.5 + 6 * 0.1 = 1.1 is past the one-second end, which stops the source and rewinds it.
  for (int i = 0; i < 6; ++i) world.Step(0.1);
  EXPECT_FALSE(source->isPlaying());  // ran past the end
  EXPECT_EQ(source->time(), 0);

  source->SetLoop(true);
  source->Play();
  // 13 * 0.1 = 1.3 seconds wraps once and leaves 0.3.
  for (int i = 0; i < 13; ++i) world.Step(0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.3, 1e-3);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioSourceTest, PlayOnAwakeAndFailedClips) {
  World world;
  GameObject* go = world.CreateGameObject("s");
  // The object is inactive before the source is added, so the clip and the flag can be set before
  // activation triggers playing.
  go->SetActive(false);
  auto* source = go->AddComponent<AudioSource>();
  source->SetClip(AudioClip::FromEncoded("c", wav(1, 1000, 500)));
  source->SetPlayOnAwake(true);
  EXPECT_FALSE(source->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(source->isPlaying());

  auto* broken = world.CreateGameObject("b")->AddComponent<AudioSource>();
  broken->SetClip(AudioClip::FromEncoded("junk", std::vector<uint8_t>{1, 2, 3}));
  // Play runs into the failed load and leaves the source stopped, with its clip still attached.
  broken->Play();
  EXPECT_FALSE(broken->isPlaying());
  EXPECT_EQ(broken->clip()->loadState(), AudioDataLoadState::Failed);
}
