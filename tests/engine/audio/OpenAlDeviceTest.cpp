// The OpenAL Soft device behind the mixer, on a loopback device: each frame the world steps and the
// device mixes exactly that frame's worth of sound, so what was heard is known sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// The clips and the device share this rate, so at pitch 1 one clip frame fills one output frame.
constexpr int kRate = 44100;

// Lowest byte first, as WAV fields need; `bytes` must be at most 4.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A mono 16-bit WAV of a sine tone.
std::vector<uint8_t> toneWav(double seconds, double hz = 440) {
  // Half a second gives 22050 frames, or 44100 bytes of data at two bytes each.
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  put(out, static_cast<uint32_t>(36 + frames * 2), 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  // The first write is the chunk size, 16. The second packs two 16-bit fields into one: format 1
  // in the low half, one channel in the high half.
  for (uint32_t v : {16u, 1u | (1u << 16)}) put(out, v, 4);
  put(out, kRate, 4);
  put(out, kRate * 2, 4);
  // Packed the same way: 2 bytes per frame, then 16 bits per sample.
  put(out, 2 | (16 << 16), 4);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put(out, static_cast<uint32_t>(frames * 2), 4);
  // A sine with a peak of 12000 has an RMS near 0.26 of full scale, well above the 0.1 that the
  // tests take as audible. The cast by way of int16_t keeps the two's complement bits of negative
  // samples.
  for (int i = 0; i < frames; ++i)
    put(out, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / kRate))), 2);
  return out;
}

// Gives each test a loopback device as the mixer's backend and one source in its own world. The
// mixer owns the device; `device` is a borrowed pointer, not to be used once TearDown has cleared
// the backend. The world is a member, so it goes after TearDown, when the backend is already
// unset.
class OpenAlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto opened = OpenAlDevice::OpenLoopback(kRate, error);
    ASSERT_TRUE(opened) << error;
    // Taken before the move, which leaves `opened` empty.
    device = opened.get();
    AudioMixer::SetBackend(std::move(opened));
    source = world.CreateGameObject("speaker")->AddComponent<AudioSource>();
  }
  void TearDown() override {
    // Volume, pause, backend and streaming threshold are static and outlive the fixture, so
    // without these resets one test's settings would reach the next.
    AudioMixer::SetVolume(1);
    AudioMixer::SetPaused(false);
    AudioMixer::SetBackend(nullptr);
    AudioClip::SetStreamingThreshold(10);
  }

  // Steps one frame of `seconds` and mixes it; returns the loudness (RMS, 0 to 1) heard.
  double Frame(double seconds = 0.05) {
    // The step comes before the mix so that changes made to a source are heard in this same frame.
    world.Step(seconds);
    // The output is interleaved stereo: 0.05 seconds is 2205 frames and 4410 values, while Render
    // is given the frame count. `seconds` must cover at least one frame, or the mean below divides
    // by zero.
    std::vector<int16_t> out(static_cast<size_t>(seconds * kRate) * 2);
    device->Render(out.data(), static_cast<int>(out.size() / 2));
    double sum = 0;
    for (int16_t s : out) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / out.size()) / 32768.0;
  }

  World world;
  OpenAlDevice* device = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(OpenAlDeviceTest, PlaysAClipToItsEndAndFollowsTheDevice) {
  source->SetClip(AudioClip::FromEncoded("tone", toneWav(0.5)));
  EXPECT_LT(Frame(), 1e-4);  // nothing plays yet
  source->Play();
  EXPECT_GT(Frame(), 0.1);
  EXPECT_EQ(device->voiceCount(), 1u);
  for (int i = 0; i < 4; ++i) EXPECT_GT(Frame(), 0.1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.25, 0.06);  // the device's own position, one frame behind at most
  // With the five audible frames this makes 13 * 0.05 = 0.65 seconds, past the end of the
  // half-second clip.
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);
  EXPECT_LT(Frame(), 1e-4);
  EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_F(OpenAlDeviceTest, VolumeMuteListenerAndPauseSilence) {
  source->SetClip(AudioClip::FromEncoded("tone", toneWav(2)));
  source->SetLoop(true);
  source->Play();
  // The comma drops the first frame and keeps the second, so the reference loudness is not
  // measured on the frame in which playback starts.
  const double full = (Frame(), Frame());
  struct Case {
    const char* what;
    std::function<void()> apply, undo;
  } cases[] = {
      {"volume 0", [&] { source->SetVolume(0); }, [&] { source->SetVolume(1); }},
      {"mute", [&] { source->SetMute(true); }, [&] { source->SetMute(false); }},
      {"listener 0", [] { AudioMixer::SetVolume(0); }, [] { AudioMixer::SetVolume(1); }},
      {"source paused", [&] { source->Pause(); }, [&] { source->UnPause(); }},
      {"mixer paused", [] { AudioMixer::SetPaused(true); }, [] { AudioMixer::SetPaused(false); }},
  };
  // Each case silences the source, skips a frame and measures, then undoes the change the same
  // way. Getting back to `full` also proves that the next case starts from a sounding source.
  for (auto& c : cases) {
    c.apply();
    Frame();
    EXPECT_LT(Frame(), 1e-3) << c.what;
    c.undo();
    Frame();
    EXPECT_NEAR(Frame(), full, full * 0.2) << c.what;
  }
  source->SetVolume(0.5f);
  Frame();
  EXPECT_NEAR(Frame(), full / 2, full * 0.1);

  const float before = source->time();
  source->Pause();
  for (int i = 0; i < 4; ++i) Frame();
  // The range allows a pause that takes hold up to a frame late; had the source played on, four
  // frames would have added 0.2.
  EXPECT_NEAR(source->time(), before + 0.05, 0.06);  // held where it paused
}

TEST_F(OpenAlDeviceTest, LoopsPitchAndSeeks) {
  source->SetClip(AudioClip::FromEncoded("short", toneWav(0.2)));
  source->SetLoop(true);
  source->Play();
  // Twenty frames are one second, five rounds of the clip, so silence at the seam would show.
  for (int i = 0; i < 20; ++i) EXPECT_GT(Frame(), 0.1) << "frame " << i;
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LT(source->time(), 0.2f);

  source->SetLoop(false);
  source->SetPitch(2);
  source->SetTime(0);
  // Two frames at double pitch cover 2 * 0.05 * 2 = 0.2 seconds of clip; the tolerance allows for
  // a position one frame, 0.1, behind.
  Frame();
  Frame();
  EXPECT_NEAR(source->time(), 0.2, 0.11);  // twice as fast
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(OpenAlDeviceTest, LongClipsStreamThroughQueuedBuffers) {
  // The three-second clip is now over the threshold, so its samples are decoded while playing and
  // data() stays empty.
  AudioClip::SetStreamingThreshold(1);
  auto clip = AudioClip::FromEncoded("music", toneWav(3));
  source->SetClip(clip);
  source->Play();
  EXPECT_TRUE(clip->streamed());
  EXPECT_TRUE(clip->data().empty());
  EXPECT_NEAR(clip->length(), 3, 1e-3);
  // 55 * 0.05 = 2.75 seconds, just short of the end; the ten frames after it run past 3.
  for (int i = 0; i < 55; ++i) ASSERT_GT(Frame(), 0.1) << "a gap at frame " << i;
  EXPECT_NEAR(source->time(), 2.75, 0.06);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(source->isPlaying());

  source->SetLoop(true);
  source->Play();
  // 80 frames are 4 seconds, so the position comes round to 4 - 3 = 1.
  for (int i = 0; i < 80; ++i) ASSERT_GT(Frame(), 0.1) << "a gap at frame " << i;  // past the end and round
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 1.0, 0.06);
}

TEST_F(OpenAlDeviceTest, SourcesShareAClipBufferUntilTheClipIsUnloaded) {
  auto clip = AudioClip::FromEncoded("tone", toneWav(1));
  std::vector<AudioSource*> sources{source};
  for (int i = 0; i < 3; ++i) sources.push_back(world.CreateGameObject("more")->AddComponent<AudioSource>());
  for (AudioSource* s : sources) {
    s->SetClip(clip);
    // Four equal tones at 0.2 add up to 0.8 of one, which keeps the mix from clipping.
    s->SetVolume(0.2f);
    s->Play();
  }
  Frame();
  EXPECT_EQ(device->voiceCount(), 4u);
  EXPECT_EQ(device->bufferCount(), 1u);
  for (AudioSource* s : sources) s->Stop();
  clip->UnloadAudioData();
  // The counts are read after a frame, in which the device can let go of the stopped voices and
  // the unloaded clip's buffer.
  Frame();
  EXPECT_EQ(device->voiceCount(), 0u);
  EXPECT_EQ(device->bufferCount(), 0u);
  world.DestroyImmediate(sources[1]);  // a source that leaves gives its voice back
  EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_F(OpenAlDeviceTest, AClipStillLoadingStartsOnceLoaded) {
  std::latch arrived(1);
  auto bytes = std::make_shared<const std::vector<uint8_t>>(toneWav(1));
  auto clip = AudioClip::FromDecoder(
      "late",
      [&arrived, bytes](std::string& error) {
        // Holds the decoder back until the test counts the latch down, so the clip stays in
        // Loading for as long as the test wants. The latch is captured by reference and must
        // outlive the decode; the loop below waits for that.
        arrived.wait();
        return AudioDecoder::Open(bytes, error);
      },
      true);
  source->SetClip(clip);
  source->Play();
  // A source waiting for its clip is silent and stays at 0, yet counts as playing.
  for (int i = 0; i < 5; ++i) EXPECT_LT(Frame(), 1e-4);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0);
  arrived.count_down();
  while (clip->loadState() == AudioDataLoadState::Loading) Frame();
  EXPECT_GT((Frame(), Frame()), 0.1);
}

TEST(OpenAlWaveFileTest, RefusesFileNamesThatWouldBreakItsConfiguration) {
  std::string error;
  // The newline would make `drivers=alsa` a line of its own in the configuration.
  EXPECT_FALSE(OpenAlDevice::OpenWaveFile("out.wav\ndrivers=alsa", 44100, error));
  EXPECT_NE(error.find("unusable file name"), std::string::npos);
}

}  // namespace
