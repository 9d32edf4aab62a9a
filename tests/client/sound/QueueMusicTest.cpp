// Background music through the sound manager's queue, on the null mixer in virtual time.
#include "tests/client/sound/SoundTestSupport.h"

using sound_test::SoundFixture;

namespace {

class QueueMusicTest : public SoundFixture {
 protected:
  // Gives the absence of an active track a text of its own, so tests can compare it like a name.
  std::string Active() { return manager->musicQueue().GetActiveName().value_or("(none)"); }
};

TEST_F(QueueMusicTest, TheSameTrackAgainNeitherRestartsNorFades) {
  AddClip("theme", 10);
  manager->PlayBkMusic("theme", 1);
  engine::AudioSource* track = manager->GetSound("theme");
  ASSERT_TRUE(track);
  EXPECT_FLOAT_EQ(track->volume(), 0.6f);
  Frames(1);
  manager->PlayBkMusic("theme", 1);
  Frames(1);
  EXPECT_EQ(manager->GetSound("theme"), track);
  // Two seconds have passed since the first call. Had the second call restarted the track, this
  // would read about 1.
  EXPECT_NEAR(track->time(), 2, 0.05);
  EXPECT_FLOAT_EQ(track->volume(), 0.6f);
}

TEST_F(QueueMusicTest, ANewListFadesTheTrackOutThenStartsFromItsFirstName) {
  AddClip("day", 10);
  AddClip("night", 10);
  AddClip("dawn", 10);
  manager->PlayBkMusic("day", 0);
  Frames(1);
  manager->PlayBkMusic2("night", "dawn", 0, false);
  // A fade from volume 0.6 lasts about 0.6 s. At 0.3 s the old track is still there but quieter,
  // and the new one has not started; at 0.7 s they have changed places.
  Frames(0.3);
  ASSERT_TRUE(manager->GetSound("day"));
  EXPECT_LT(manager->GetSound("day")->volume(), 0.6f);
  EXPECT_FALSE(manager->GetSound("night"));
  Frames(0.4);
  EXPECT_FALSE(manager->GetSound("day"));
  ASSERT_TRUE(manager->GetSound("night"));
  EXPECT_EQ(Active(), "night");
  EXPECT_EQ(Sources(), 1u);
}

TEST_F(QueueMusicTest, TracksFollowEachOtherInARingAfterTheInterval) {
  AddClip("a", 1);
  AddClip("b", 1);
  manager->PlayBkMusic2("a", "b", 3, false);
  EXPECT_EQ(Active(), "a");
  // "a" ends at 1 s, is seen ended at the 2 s poll, then 3 s of silence.
  Frames(4.9);
  EXPECT_EQ(Active(), "a");
  EXPECT_FALSE(manager->GetSound("a"));
  Frames(0.2);
  EXPECT_EQ(Active(), "b");
  EXPECT_TRUE(manager->GetSound("b"));
  // "b" starts at 5 s, is seen ended at 7 s and is followed by 3 s of silence, so "a" is back by
  // 10.1 s.
  Frames(5);
  EXPECT_EQ(Active(), "a");
  EXPECT_EQ(clips["b"]->loadState(), engine::AudioDataLoadState::Unloaded);  // stopped after its turn
}

TEST_F(QueueMusicTest, ShuffleStartsWithEitherNameAndTheSwappedListCountsAsNew) {
  AddClip("a", 10);
  AddClip("b", 10);
  // A fixed seed makes the counts below the same on each run.
  manager->musicQueue().SeedShuffle(7);
  int firstA = 0;
  for (int i = 0; i < 200; ++i) {
    // Without the stop, a repeated list could be taken as the one already playing and would not be
    // shuffled again.
    manager->StopBkMusic();
    manager->PlayBkMusic2("a", "b", 0, true);
    firstA += (*manager->musicQueue().names())[0] == "a";
  }
  // About 100 of the 200 plays should start with "a". The bounds leave 30 either way, roughly four
  // standard deviations.
  EXPECT_GT(firstA, 70);
  EXPECT_LT(firstA, 130);

  manager->StopBkMusic();
  Frames(1);
  manager->PlayBkMusic2("b", "a", 0, false);
  engine::AudioSource* b = manager->GetSound("b");
  manager->PlayBkMusic2("b", "a", 0, false);  // the same list: nothing happens
  EXPECT_TRUE(manager->musicQueue().running());
  EXPECT_EQ(manager->GetSound("b"), b);
  EXPECT_FLOAT_EQ(b->volume(), 0.6f);
  manager->PlayBkMusic2("a", "b", 0, false);  // the swapped list: a restart with a fade
  Frames(0.2);
  EXPECT_LT(b->volume(), 0.6f);
  // This makes 0.8 s since the swap, past the 0.6 s fade.
  Frames(0.6);
  EXPECT_EQ(Active(), "a");
}

TEST_F(QueueMusicTest, WhilePausedTheSameListWaitsForResume) {
  AddClip("theme", 10);
  manager->SetMusicEnable(false);
  // With music disabled the list is remembered but no source is made. Enabling music later starts
  // it without another play call.
  manager->PlayBkMusic("theme", 0);
  EXPECT_FALSE(manager->GetSound("theme"));
  manager->PlayBkMusic("theme", 0);
  Frames(1);
  EXPECT_FALSE(manager->GetSound("theme"));
  manager->SetMusicEnable(true);
  EXPECT_TRUE(manager->GetSound("theme"));
  EXPECT_EQ(Active(), "theme");
  manager->SetMusicEnable(false);  // pauses: the track fades out
  // The active name goes at once, while the source lives on until its fade is over.
  EXPECT_EQ(Active(), "(none)");
  Frames(0.7);
  EXPECT_FALSE(manager->GetSound("theme"));
  manager->StopBkMusic();
  EXPECT_EQ(Active(), "(none)");
  manager->SetMusicEnable(true);
  EXPECT_FALSE(manager->GetSound("theme"));  // stopped: nothing to resume
}

TEST_F(QueueMusicTest, ATrackStillLoadingAfterTwoSecondsCountsAsEnded) {
  AddLateClip("slow", 5);
  AddClip("next", 10);
  manager->PlayBkMusic2("slow", "next", 1, false);
  EXPECT_EQ(Sources(), 1u);
  Frames(1.9);
  EXPECT_EQ(Active(), "slow");
  // This passes the 2 s poll, which finds the clip still loading and moves on. The 1 s interval
  // counts from there, so "next" starts at about 3 s.
  Frames(0.2);
  EXPECT_EQ(Sources(), 0u);  // its waiting source was destroyed
  Frames(dt);
  EXPECT_TRUE(Warned("Sound destroyed: slow"));
  Frames(0.8);
  EXPECT_EQ(Active(), "slow");
  Frames(0.2);
  EXPECT_EQ(Active(), "next");
  EXPECT_TRUE(manager->GetSound("next"));
  // Opens the latch, so the thread still loading "slow" can finish.
  Arrive();
}

TEST_F(QueueMusicTest, AnEmptyListPlaysNothing) {
  manager->musicQueue().Play({}, 0, true, true);
  Frames(3);
  EXPECT_EQ(Active(), "(none)");
  EXPECT_FALSE(manager->musicQueue().running());
  EXPECT_EQ(Sources(), 0u);
  // An empty list leaves nothing for a resume to pick up.
  manager->musicQueue().Resume();
  Frames(1);
  EXPECT_EQ(Active(), "(none)");
}

TEST_F(QueueMusicTest, ATrackDestroyedWhileTheRoutineWaitsIsTakenAsEnded) {
  AddClip("theme", 30);
  manager->PlayBkMusic("theme", 0.5);
  Frames(1);
  manager->Stop("theme");  // a script stops the track under the routine
  EXPECT_EQ(Sources(), 0u);
  Frames(1.6);  // the 2 s poll finds it gone, then the interval
  EXPECT_EQ(Sources(), 1u);
  ASSERT_TRUE(manager->GetSound("theme"));
  // The track is stopped at 1 s, missed at the 2 s poll and started again after 0.5 s, at 2.5 s.
  // At 2.6 s it has played for 0.1 s.
  EXPECT_NEAR(manager->GetSound("theme")->time(), 0.1, 0.06);
  EXPECT_EQ(Active(), "theme");
}

}  // namespace
