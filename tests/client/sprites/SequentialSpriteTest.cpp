// Frame sequences: rates, passes, ping-pong, loops, stops, handlers and frame sets.
#include "client/assets/ImageResGroup.h"
#include "client/sprites/SequentialSprite.h"
#include "client/sprites/SequentialSpriteGroup.h"
#include "tests/client/sprites/SpriteTestSupport.h"

namespace sprites_test {
namespace {

using HelpLuaCommon::Sprites::SequentialSprite;
using HelpLuaCommon::Sprites::SequentialSpriteGroup;

// Registers eight transparent 4 x 4 images, f0 to f7, under the names that Names builds, so frame
// lists can be written as plain counts. A test tells which frame is on show by reading resName.
class SequentialSpriteTest : public SpriteFixture {
 protected:
  // The base SetUp has to run first, because it creates the resource manager that RegisterImages
  // writes to.
  void SetUp() override {
    SpriteFixture::SetUp();
    std::vector<std::tuple<std::string, int, int, bool>> images;
    for (int i = 0; i < 8; ++i) images.emplace_back("f" + std::to_string(i), 4, 4, true);
    RegisterImages(images);
  }
  // Names(4, 2) gives f2, f3, f4 and f5. The sum from + n must stay within 8, or the list names
  // images that were not registered.
  static std::vector<std::string> Names(int n, int from = 0) {
    std::vector<std::string> out;
    for (int i = from; i < from + n; ++i) out.push_back("f" + std::to_string(i));
    return out;
  }
  // Builds a stopped sprite that already shows f0. Playing is left to the test, so it can set
  // rate, count or handler first.
  SequentialSprite* Seq(int frames) {
    SequentialSprite* s = SpriteManager::Instance()->CreateSequentialSprite();
    s->SetPixelRateX(0.1f);
    s->Initiate(Names(frames));
    return s;
  }
};

TEST_F(SequentialSpriteTest, DefaultRateAndOnePassWithItsHandler) {
  SequentialSprite* s = Seq(5);
  EXPECT_FLOAT_EQ(s->FrameDuration(), 0.1f);
  EXPECT_EQ(s->gameObject()->name(), "Seq");
  EXPECT_EQ(s->res()->resName, "f0");
  int finished = 0;
  s->finishHandler = [&] { ++finished; };
  s->Play();
  std::vector<int> changedAt;
  std::string last = "f0";
  // Five frames of 0.1 s take 0.5 s, or about 30 steps of 1/60 s. The limit of 40 leaves room for
  // rounding and still ends the loop if the sprite never stops.
  for (int i = 1; i <= 40 && !s->IsStoped(); ++i) {
    Frame(1.0 / 60);
    if (s->res()->resName != last) changedAt.push_back(i), last = s->res()->resName;
  }
  EXPECT_EQ(last, "f4");
  ASSERT_EQ(changedAt.size(), 4u);
  // A frame lasts 0.1 s, which is six steps of 1/60 s. Rounding may move a change by one step,
  // hence the tolerance.
  for (size_t k = 1; k < changedAt.size(); ++k) EXPECT_NEAR(changedAt[k] - changedAt[k - 1], 6, 1);
  EXPECT_TRUE(s->IsStoped());
  EXPECT_FALSE(s->IsAnimating());
  EXPECT_EQ(finished, 1);
  // After the pass the index is one past the last frame, while the image stays at f4.
  EXPECT_EQ(s->frameIndex(), 5);
  // The handler is dropped once it has been called, so a replay that wants a callback must set it
  // again.
  EXPECT_FALSE(s->finishHandler);
}

// Three passes over four frames make twelve steps of one second. A turn shows the end frame twice,
// hence 3, 3 and 0, 0 in the expected order. The list starts with the index at Play, and the
// twelfth step ends the run, so it adds nothing.
TEST_F(SequentialSpriteTest, PingPongThreePasses) {
  SequentialSprite* s = Seq(4);
  s->SetTotalCount(3);
  s->SetPingPong(true);
  s->SetFrameDuration(1);
  s->Play();
  std::vector<int> order{s->frameIndex()};
  for (int i = 0; i < 20 && !s->IsStoped(); ++i) {
    Frame(1.0);
    if (s->IsAnimating()) order.push_back(s->frameIndex());
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}));
  EXPECT_TRUE(s->IsStoped());
}

TEST_F(SequentialSpriteTest, LoopNeverEndsAndLongFramesStepOnce) {
  SequentialSprite* s = Seq(3);
  s->SetLoop(true);
  // Looping is stored as a total count of -1, and switching it off brings the count back to one
  // pass.
  EXPECT_EQ(s->TotalCount(), -1);
  int finished = 0;
  s->finishHandler = [&] { ++finished; };
  s->Play();
  // 0.35 s is 3.5 frame durations, yet the index moves by one. The whole frames left over are
  // dropped and the fraction 0.5 stays in the phase, so a slow frame doesn't skip images.
  Frame(0.35);
  EXPECT_EQ(s->frameIndex(), 1);
  EXPECT_NEAR(s->phase(), 0.5f, 1e-4f);
  Frames(100, 0.1);
  EXPECT_TRUE(s->IsAnimating());
  EXPECT_EQ(finished, 0);
  s->SetLoop(false);
  EXPECT_EQ(s->TotalCount(), 1);
}

TEST_F(SequentialSpriteTest, StopResumeReplayAndRevert) {
  SequentialSprite* s = Seq(3);
  int finished = 0;
  s->finishHandler = [&] { ++finished; };
  s->Play();
  s->Stop();
  // Resume doesn't restart a sprite that was stopped, and stopping early doesn't call the handler.
  s->Resume();
  EXPECT_FALSE(s->IsAnimating());
  EXPECT_TRUE(s->IsStoped());
  EXPECT_EQ(finished, 0);
  // A finished forward run: Play without SetFrame ends the pass at the first step.
  s->SetFrame(3);
  s->SetRevert(true);
  s->Play();
  // Play turns the direction back to forward. With index 3 already past the three frames, the next
  // step ends the pass.
  EXPECT_FALSE(s->Revert());
  Frame(0.1);
  EXPECT_TRUE(s->IsStoped());
  EXPECT_EQ(finished, 1);
  // Play keeps the current index, so a real replay needs SetFrame(0) before it.
  s->SetFrame(0);
  s->Play();
  Frame(0.1);
  EXPECT_EQ(s->frameIndex(), 1);
  EXPECT_EQ(s->res()->resName, "f1");
  s->SetFrame(9);  // outside: index changes, image does not
  EXPECT_EQ(s->frameIndex(), 9);
  EXPECT_EQ(s->res()->resName, "f1");
}

TEST_F(SequentialSpriteTest, ZeroOrBadFrameDurationIsRefused) {
  SequentialSprite* s = Seq(3);
  // Each refused value logs once and leaves the earlier rate of 0.1 s in place.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    s->SetFrameDuration(bad);
    EXPECT_FLOAT_EQ(s->FrameDuration(), 0.1f);
  }
  EXPECT_EQ(Logged("FrameDuration must be a positive number"), 4);
  s->Play();
  Frame(0.1);
  EXPECT_EQ(s->frameIndex(), 1);  // still animating at its rate
}

TEST_F(SequentialSpriteTest, HandlerMayDestroyItsSpriteOrSetANewHandler) {
  SequentialSprite* s = Seq(2);
  // The Ref tests false once the sprite is destroyed, which a raw pointer could not show.
  engine::Ref<SequentialSprite> ref = s;
  s->SetFrameDuration(1);
  s->finishHandler = [&] { world->DestroyImmediate(ref->gameObject()); };
  s->Play();
  // Two frames of one second finish on the second step. The third step runs the world after the
  // handler has destroyed the sprite.
  Frames(3, 1.0);
  EXPECT_FALSE(ref);
  SequentialSprite* t = Seq(2);
  t->SetFrameDuration(1);
  int second = 0;
  t->finishHandler = [&] { t->finishHandler = [&] { ++second; }; };
  t->Play();
  Frames(3, 1.0);
  EXPECT_FALSE(t->finishHandler);  // a handler set during the call is cleared after it
  EXPECT_EQ(second, 0);
}

TEST_F(SequentialSpriteTest, GroupSwitchesListsWithoutRestarting) {
  SequentialSpriteGroup* g = SpriteManager::Instance()->CreateSequentialSpriteGroup();
  SequentialSprite* s = g->Sprite();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->gameObject(), g->gameObject());
  s->SetPixelRateX(0.1f);
  // Eight names in two sets give f0 to f3 and f4 to f7.
  g->Initiate(Names(8), 2);
  EXPECT_EQ(s->res()->resName, "f0");
  s->SetFrameDuration(1);
  s->SetLoop(true);
  s->Play();
  Frame(1.0);
  EXPECT_EQ(s->res()->resName, "f1");
  g->SetGroup(1);
  EXPECT_EQ(s->res()->resName, "f1");  // nothing shown at once
  // The frame index runs on across the switch: it goes from 1 to 2, and index 2 of the second set
  // is f6.
  Frame(1.0);
  EXPECT_EQ(s->res()->resName, "f6");
  // Choosing the current set again, or an index outside the two sets, changes nothing.
  g->SetGroup(1);
  g->SetGroup(5);
  g->SetGroup(-1);
  EXPECT_EQ(g->currentSet(), 1);
  // A group with fewer sets than the current index starts over at set 0.
  g->Initiate2(ImageResGroup(Names(4), 1));
  EXPECT_EQ(g->currentSet(), 0);
  EXPECT_EQ(s->res()->resName, "f0");
  EXPECT_EQ(s->frameIndex(), 0);
  // An image group without sets is refused with a log line, and the four frames from the call
  // before stay in use.
  g->Initiate2(ImageResGroup(Names(4), 0));
  EXPECT_EQ(Logged("the image group has no sets"), 1);
  EXPECT_EQ(s->frames().size(), 4u);
}

}  // namespace
}  // namespace sprites_test
