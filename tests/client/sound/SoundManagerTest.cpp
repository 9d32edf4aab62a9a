// The sound manager's effects on the null mixer, in virtual time.
#include "tests/client/sound/SoundTestSupport.h"

using sound_test::SoundFixture;
using HelpLuaCommon::Sound::SoundManager;

namespace {

class SoundManagerTest : public SoundFixture {};

// Plays of one name less than 0.1 s apart are merged into one. The third play comes at 0.06 s and
// is dropped, the fourth at 0.12 s and gets its own source because the first is still sounding.
TEST_F(SoundManagerTest, ABurstInOneFrameStartsOneSourceAndALaterPlayASecond) {
  AddClip("hit", 1);
  manager->Play("hit", false, 1, false);
  manager->Play("hit", false, 1, false);
  EXPECT_EQ(Sources(), 1u);
  Frames(0.06);
  manager->Play("hit", false, 1, false);  // the first began under 0.1 s ago
  EXPECT_EQ(Sources(), 1u);
  Frames(0.06);
  manager->Play("hit", false, 1, false);
  EXPECT_EQ(Sources(), 2u);
  EXPECT_TRUE(manager->GetSound("hit")->isPlaying());
  EXPECT_EQ(Asked("hit"), 1u);  // fetched once, then cached
}

TEST_F(SoundManagerTest, AUniquePlayIsRefusedWhileOneOfTheNamePlays) {
  AddClip("coin", 1);
  manager->Play("coin", false, 1, false);
  Frames(0.5);
  // The last argument asks for a unique play, which is refused at 0.5 s because the 1 s clip still
  // sounds. At 1.1 s it has ended, and its source is used again, so the count stays at one.
  manager->Play("coin", false, 1, true);
  EXPECT_EQ(Sources(), 1u);
  Frames(0.6);
  manager->Play("coin", false, 1, true);  // the first has ended
  EXPECT_EQ(Sources(), 1u);
  EXPECT_TRUE(manager->GetSound("coin")->isPlaying());
}

TEST_F(SoundManagerTest, AFinishedOneShotIsReusedWithTheNewVolume) {
  AddClip("click", 0.2);
  manager->Play("click", false, 0.3f, false);
  engine::AudioSource* first = manager->GetSound("click");
  Frames(0.4);
  EXPECT_FALSE(first->isPlaying());
  manager->Play("click", false, 0.8f, false);
  // The same pointer shows that the finished source was taken up again rather than replaced, and
  // the volume must be the one from the new call.
  EXPECT_EQ(manager->GetSound("click"), first);
  EXPECT_FLOAT_EQ(first->volume(), 0.8f);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(Sources(), 1u);
}

TEST_F(SoundManagerTest, StoppedSourcesAtTheFrontAreRecycledAndTheRestDestroyed) {
  AddClip("step", 0.3);
  for (int i = 0; i < 3; ++i) {
    manager->Play("step", false, 1, false);
    // A gap of 0.12 s is above the 0.1 s merge limit and well below the clip's 0.3 s, so each play
    // finds the earlier one sounding and adds a source.
    Frames(0.12);
  }
  // The first clip ended at 0.3 s and it is now 0.36 s, yet its source is still counted: finished
  // sources stay until a later call tidies them.
  EXPECT_EQ(Sources(), 3u);
  Frames(0.5);  // all three have ended
  // One of the three stopped sources is used for this play and the other two are destroyed.
  manager->Play("step", false, 1, false);
  EXPECT_EQ(Sources(), 1u);
}

TEST_F(SoundManagerTest, OneLoopPerNameUntilItIsStopped) {
  AddClip("rain", 0.5);
  manager->Play("rain", true, 1, false);
  engine::AudioSource* loop = manager->GetSound("rain");
  ASSERT_TRUE(loop);
  manager->Play("rain", true, 1, false);
  EXPECT_EQ(Sources(), 1u);
  // Two seconds is four passes of the 0.5 s clip, so the source really loops.
  Frames(2);
  EXPECT_TRUE(loop->isPlaying());
  manager->Stop("rain");
  EXPECT_EQ(manager->GetSound("rain"), nullptr);
  EXPECT_EQ(clips["rain"]->loadState(), engine::AudioDataLoadState::Unloaded);
  // Stop unloaded the samples, so this play starts from an unloaded clip and isPlaying is checked
  // a frame later.
  manager->Play("rain", true, 1, false);
  ASSERT_TRUE(manager->GetSound("rain"));
  Frames(dt);
  EXPECT_TRUE(manager->GetSound("rain")->isPlaying());
  EXPECT_EQ(Sources(), 1u);
}

TEST_F(SoundManagerTest, AMissingNameWarnsAndIsAskedForAgain) {
  manager->Play("nothing", false, 1, false);
  EXPECT_TRUE(Warned("Sound does not exist: nothing"));
  manager->Play("nothing", true, 1, false);
  // A name without a clip is not cached, so both plays ask the source again and a clip that turns
  // up later can be found.
  EXPECT_EQ(Asked("nothing"), 2u);
  EXPECT_EQ(Sources(), 0u);
  manager->Stop("nothing");  // a name never played: nothing happens
  EXPECT_EQ(manager->GetSound("nothing"), nullptr);
}

TEST_F(SoundManagerTest, ClipsThatCannotPlayWarnAndQueueNothing) {
  // Three bytes are no audio, so the load ends in the Failed state before the play.
  clips["junk"] = engine::AudioClip::FromEncoded("junk", {1, 2, 3});
  clips["junk"]->LoadAudioData();
  manager->Play("junk", false, 1, false);
  EXPECT_TRUE(Warned("Clip cannot play: junk. State: Failed"));
  EXPECT_EQ(Sources(), 0u);
  manager->Play("junk", true, 1, false);
  manager->Play("junk", true, 1, false);
  // Unlike a missing name, a clip that failed is cached: three plays, one request.
  EXPECT_EQ(Asked("junk"), 1u);

  clips["late-junk"] = engine::AudioClip::FromEncoded("late-junk", {1, 2, 3});
  manager->Play("late-junk", false, 1, false);  // unloaded: the source waits, then the load fails
  EXPECT_EQ(Sources(), 1u);
  Frames(0.1);
  EXPECT_TRUE(Warned("Clip failed to load: late-junk"));
  // The waiting source is still on the root after the failed load; GetSound does not hand it out.
  EXPECT_EQ(Sources(), 1u);
  EXPECT_FALSE(manager->GetSound("late-junk"));
}

TEST_F(SoundManagerTest, ASourceDestroyedWhileItsClipLoadsIsReported) {
  auto clip = AddLateClip("voice", 1);
  manager->Play("voice", false, 1, false);
  EXPECT_EQ(Sources(), 1u);
  Frames(0.1);
  // Stop destroys the source while its start is still waiting for the clip. The wait notices this
  // in a later frame and logs the warning.
  manager->Stop("voice");
  Frames(0.1);
  EXPECT_TRUE(Warned("Sound destroyed: voice"));
  Arrive();
}

TEST_F(SoundManagerTest, ALateClipStartsItsSourceOnceLoaded) {
  auto clip = AddLateClip("voice", 1);
  manager->Play("voice", false, 1, false);
  Frames(0.2);
  EXPECT_EQ(Sources(), 1u);  // waiting, not playing
  // The source is read from the root directly, because GetSound removes finished one-shots as it
  // looks.
  EXPECT_FALSE(manager->soundRoot()->GetComponent<engine::AudioSource>()->isPlaying());
  Arrive();
  while (clip->loadState() == engine::AudioDataLoadState::Loading) Frames(dt);
  // The load has ended by now; one more frame gives the waiting source the chance to start.
  Frames(dt);
  ASSERT_TRUE(manager->GetSound("voice"));
  EXPECT_TRUE(manager->GetSound("voice")->isPlaying());
}

// Loops and one-shots of a name are kept apart. Stop takes the one-shots when there are some and
// leaves the loop, whereas a name with just a loop loses the loop.
TEST_F(SoundManagerTest, StopOfANameWithBothKindsRemovesTheQueueAndKeepsTheLoopSounding) {
  AddClip("engine", 0.5);
  manager->Play("engine", true, 1, false);
  engine::AudioSource* loop = manager->GetSound("engine");
  manager->Play("engine", false, 1, false);
  EXPECT_EQ(Sources(), 2u);
  manager->Stop("engine");
  EXPECT_EQ(Sources(), 1u);
  EXPECT_EQ(manager->GetSound("engine"), loop);
  // The loop still plays this clip, so its samples stay.
  EXPECT_EQ(clips["engine"]->loadState(), engine::AudioDataLoadState::Loaded);
  Frames(1.2);
  EXPECT_TRUE(loop->isPlaying());
}

TEST_F(SoundManagerTest, GetSoundDropsFinishedOneShotsAndFallsBackToTheLoop) {
  AddClip("bell", 0.2);
  manager->Play("bell", false, 1, false);
  // 0.15 s is past the merge limit but short of the clip's 0.2 s, so the second play needs a
  // second source.
  Frames(0.15);
  manager->Play("bell", false, 1, false);
  Frames(0.5);
  EXPECT_EQ(Sources(), 2u);
  // GetSound changes state: looking for a sounding "bell" destroys the two finished sources on the
  // way.
  EXPECT_EQ(manager->GetSound("bell"), nullptr);
  EXPECT_EQ(Sources(), 0u);
  manager->Play("bell", true, 1, false);
  manager->Play("bell", false, 1, false);
  Frames(0.5);
  // The first call drops the ended one-shot and falls back to the loop, and a second call must
  // give the same source.
  EXPECT_EQ(manager->GetSound("bell"), manager->GetSound("bell"));
  EXPECT_TRUE(manager->GetSound("bell")->loop());
}

TEST_F(SoundManagerTest, AFadeFromTheMusicVolumeEndsAfterAboutItsVolumeInSeconds) {
  AddClip("theme", 5);
  manager->Play("theme", false, 0.6f, false);
  engine::Coroutine fade = manager->FadeOut("theme");
  Frames(0.5);
  EXPECT_TRUE(fade.IsRunning());
  // The volume falls by one unit per second: 0.6 - 0.5 leaves 0.1. It reaches zero at about 0.6 s,
  // so at 0.64 s the fade is over and its source destroyed.
  EXPECT_NEAR(manager->GetSound("theme")->volume(), 0.1, 0.03);
  Frames(0.14);
  EXPECT_FALSE(fade.IsRunning());
  EXPECT_EQ(Sources(), 0u);
}

TEST_F(SoundManagerTest, WithSoundDisabledPlayAndWarmDoNothingAndLoopsStopButTheMusic) {
  AddClip("wind", 0.5);
  AddClip("theme", 5);
  manager->PlayBkMusic("theme", 0);
  manager->Play("wind", true, 1, false);
  manager->Play("theme", true, 1, false);  // a loop under the music track's name
  // The three are the music track, the "wind" loop and the "theme" loop.
  EXPECT_EQ(Sources(), 3u);
  manager->SetSoundEnable(false);
  EXPECT_FALSE(manager->GetSound("wind"));
  ASSERT_TRUE(manager->GetSound("theme"));
  // Only "wind" has gone. The exemption goes by name, so the loop that shares the music track's
  // name stays as well.
  EXPECT_EQ(Sources(), 2u);
  asked.clear();
  manager->Play("wind", false, 1, false);
  manager->Warm("wind");
  // While sound is disabled, neither call gets as far as asking for the clip.
  EXPECT_TRUE(asked.empty());
  manager->SetSoundEnable(true);
  manager->Warm("wind");
  EXPECT_EQ(Asked("wind"), 0u);  // still cached: warming fetches nothing new
  EXPECT_EQ(Sources(), 2u);
}

TEST_F(SoundManagerTest, WarmCachesWithoutPlaying) {
  AddClip("boom", 0.5);
  manager->Warm("boom");
  EXPECT_EQ(Asked("boom"), 1u);
  EXPECT_EQ(Sources(), 0u);
  manager->Play("boom", false, 1, false);
  // The play uses the clip that Warm cached, so the count of requests does not move.
  EXPECT_EQ(Asked("boom"), 1u);
}

TEST_F(SoundManagerTest, OneShotsStillSoundingAtASceneLoadDoNotPileUpOnTheRoot) {
  AddClip("long", 0.5);
  AddClip("loop", 0.5);
  for (int scene = 0; scene < 5; ++scene) {
    manager->Play("long", false, 1, false);
    manager->Play("loop", true, 1, false);
    Frames(0.1);
    // Loops are destroyed here, but "long" has 0.4 s left to play. It moves out of the tracked
    // sounds, which is why GetSound no longer finds it, and plays on.
    manager->ClearLoopsAndStopped();  // as the resource manager does before each scene
    EXPECT_FALSE(manager->GetSound("loop"));
    EXPECT_FALSE(manager->GetSound("long"));
  }
  EXPECT_GT(manager->untrackedCount(), 0u);
  // The last "long" began 0.1 s before this wait and lasts 0.5 s, so its source must also have
  // been removed by the end.
  Frames(0.6);  // every one of them has played to its end
  EXPECT_EQ(manager->untrackedCount(), 0u);
  EXPECT_EQ(Sources(), 0u);
}

TEST_F(SoundManagerTest, ClearDestroysEverythingAndForgetsTheClips) {
  AddClip("a", 1);
  AddClip("b", 1);
  AddClip("theme", 5);
  manager->PlayBkMusic("theme", 0);
  manager->Play("a", true, 1, false);
  manager->Play("b", false, 1, false);
  manager->ClearLoopsAndStopped();  // leaves "b" untracked
  // Clear has to reach the untracked "b" too, besides the music and the queue's list of names.
  manager->Clear();
  EXPECT_EQ(Sources(), 0u);
  EXPECT_FALSE(manager->musicQueue().GetActiveName());
  EXPECT_FALSE(manager->musicQueue().names());
  asked.clear();
  manager->Play("a", false, 1, false);
  // The clip cache was emptied as well, so "a" is requested anew.
  EXPECT_EQ(Asked("a"), 1u);
}

TEST_F(SoundManagerTest, InstanceIsNoneOnceTheManagerIsDestroyed) {
  EXPECT_EQ(SoundManager::Instance(), manager);
  AddClip("a", 1);
  manager->Play("a", true, 1, false);
  engine::GameObject* root = manager->soundRoot();
  // The root is read after a play, because there may be none before a sound has needed it.
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "Sound");
  world.DestroyImmediate(manager->gameObject());
  // Instance gives null at once, before another frame runs, so callers do not get the destroyed
  // manager.
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  Frames(dt);
  auto* again = world.CreateGameObject("Main")->AddComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance(), again);
  // The fixture's pointer still refers to the destroyed manager, and helpers such as Sources() go
  // through it.
  manager = again;
}

}  // namespace
