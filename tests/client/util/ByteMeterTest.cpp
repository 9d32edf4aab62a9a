#include "client/util/ByteMeter.h"

#include <gtest/gtest.h>

namespace {

// Feeds `perStep` bytes every `step` seconds from `from` to `to`, sampling after each step.
double Feed(ByteMeter& meter, double from, double to, double step, uint64_t perStep) {
  double t = from;
  for (; t < to - 1e-9; t += step) {
    meter.Add(perStep);
    meter.Sample(t + step);
  }
  return t;
}

}  // namespace

TEST(ByteMeter, NothingToDoIsDoneWithNoTimeLeft) {
  ByteMeter meter;
  meter.Sample(0);
  const auto& f = meter.figures();
  EXPECT_EQ(f.done, 0u);
  EXPECT_EQ(f.total, 0u);
  EXPECT_EQ(f.rate, 0);
  ASSERT_TRUE(f.secondsLeft.has_value());
  EXPECT_EQ(*f.secondsLeft, 0);
}

TEST(ByteMeter, SteadyTransferGivesItsRateAndTheTimeLeft) {
  ByteMeter meter;
  meter.AddTotal(20000);
  meter.Sample(0);
  Feed(meter, 0, 2, 0.25, 1000);  // 4000 bytes a second
  const auto& f = meter.figures();
  EXPECT_EQ(f.done, 8000u);
  EXPECT_DOUBLE_EQ(f.rate, 4000);
  ASSERT_TRUE(f.secondsLeft.has_value());
  EXPECT_DOUBLE_EQ(*f.secondsLeft, 3);
}

TEST(ByteMeter, NoRateBeforeASecondOfSamples) {
  ByteMeter meter;
  meter.AddTotal(1u << 20);
  meter.Sample(0);
  double t = Feed(meter, 0, 0.75, 0.25, 10);
  EXPECT_EQ(meter.figures().rate, 0) << "three quarters of a second of samples";
  EXPECT_FALSE(meter.figures().secondsLeft.has_value());
  Feed(meter, t, t + 0.25, 0.25, 10);
  EXPECT_DOUBLE_EQ(meter.figures().rate, 40);
}

TEST(ByteMeter, RateFollowsOnlyTheLastWindow) {
  ByteMeter meter;
  meter.AddTotal(1u << 30);
  meter.Sample(0);
  double t = Feed(meter, 0, 10, 0.25, 100);   // 400 B/s for ten seconds
  Feed(meter, t, t + ByteMeter::kWindowSeconds, 0.25, 1000);  // then 4000 B/s for a whole window
  EXPECT_NEAR(meter.figures().rate, 4000, 1e-6);
}

TEST(ByteMeter, StalledTransferFallsToZeroRateAndThenCostsNothing) {
  ByteMeter meter;
  meter.AddTotal(10000);
  meter.Sample(0);
  double t = Feed(meter, 0, 1, 0.25, 1000);
  EXPECT_GT(meter.figures().rate, 0);
  // No bytes for longer than the window: the rate falls step by step to zero.
  double lastRate = meter.figures().rate;
  for (int i = 1; i <= 20; ++i) {
    meter.Sample(t + i * 0.25);
    EXPECT_LE(meter.figures().rate, lastRate);
    lastRate = meter.figures().rate;
  }
  const auto& f = meter.figures();
  EXPECT_EQ(f.rate, 0);
  EXPECT_FALSE(f.secondsLeft.has_value()) << "a stalled transfer has no time left to show";
  EXPECT_EQ(f.done, 4000u);
  // Stalled at zero and nothing moving: the figures stay and nothing reports a change.
  for (int i = 21; i < 100; ++i) EXPECT_FALSE(meter.Sample(t + i * 0.25));
  // Bytes again: the rate comes back, after a second of them, from the new bytes alone, not
  // averaged over the stall.
  t += 100 * 0.25;
  meter.Sample(t);
  t = Feed(meter, t, t + 1, 0.25, 500);
  EXPECT_EQ(meter.figures().rate, 0);
  Feed(meter, t, t + 0.25, 0.25, 500);
  EXPECT_NEAR(meter.figures().rate, 2000, 1e-6);
}

TEST(ByteMeter, ResumedBytesAreDoneButNotSpeed) {
  ByteMeter meter;
  meter.AddTotal(100000);
  meter.AddResumed(60000);
  meter.Sample(0);
  EXPECT_EQ(meter.figures().done, 60000u);
  EXPECT_EQ(meter.figures().rate, 0);
  Feed(meter, 0, 2, 0.25, 1000);
  const auto& f = meter.figures();
  EXPECT_EQ(f.done, 68000u);
  EXPECT_DOUBLE_EQ(f.rate, 4000) << "the bytes found on disk did not arrive at any speed";
  ASSERT_TRUE(f.secondsLeft.has_value());
  EXPECT_DOUBLE_EQ(*f.secondsLeft, 8);  // 32000 bytes left at 4000 a second
}

TEST(ByteMeter, ResumedWhileMovingLeavesTheRateAlone) {
  ByteMeter meter;
  meter.AddTotal(1000000);
  meter.Sample(0);
  double t = Feed(meter, 0, 2, 0.25, 1000);
  meter.AddResumed(500000);
  meter.Sample(t + 0.25);
  EXPECT_NEAR(meter.figures().rate, 8000 / 2.25, 1e-6);  // one more period, no new bytes moved in it
  EXPECT_EQ(meter.figures().done, 508000u);
}

TEST(ByteMeter, MoreThanTheEstimateGrowsTheTotal) {
  ByteMeter meter;
  meter.AddTotal(1000);
  meter.Add(1500);
  meter.Sample(0);
  EXPECT_EQ(meter.figures().done, 1500u);
  EXPECT_EQ(meter.figures().total, 1500u);
  EXPECT_EQ(*meter.figures().secondsLeft, 0);
}

TEST(ByteMeter, SettlingMakesWhatWasDoneTheTotal) {
  ByteMeter meter;
  meter.AddTotal(9000);  // an estimate above what the work took
  meter.Add(7000);
  meter.Settle();
  meter.Sample(0);
  EXPECT_EQ(meter.figures().total, 7000u);
  EXPECT_EQ(*meter.figures().secondsLeft, 0);
}

TEST(ByteMeter, DiscardedBytesLeaveDoneButNotTheRate) {
  ByteMeter meter;
  meter.AddTotal(10000);
  meter.Sample(0);
  Feed(meter, 0, 1, 0.25, 1000);
  meter.Discard(3000);  // a failed transfer's bytes are thrown away
  meter.Sample(1.1);
  EXPECT_EQ(meter.figures().done, 1000u);
  EXPECT_DOUBLE_EQ(meter.figures().rate, 4000);
  meter.Discard(5000);  // never below nothing
  meter.Sample(1.2);
  EXPECT_EQ(meter.figures().done, 0u);
}

TEST(ByteMeter, SampleReportsAChangeOnlyWhenAFigureChanged) {
  ByteMeter meter;
  meter.AddTotal(100);
  EXPECT_TRUE(meter.Sample(0));  // from nothing to a total
  EXPECT_FALSE(meter.Sample(0.01));
  EXPECT_FALSE(meter.Sample(0.5));
  meter.Add(10);
  EXPECT_TRUE(meter.Sample(0.51));
  meter.Reset();
  EXPECT_TRUE(meter.Sample(1));  // back to nothing
  EXPECT_EQ(meter.figures(), (ByteMeter::Figures{0, 0, 0, 0.0}));
}

TEST(ByteMeter, SecondsLeftAtItsEdges) {
  struct Case {
    uint64_t remaining;
    double rate;
    std::optional<double> left;
  };
  for (const Case& c : {Case{0, 0, 0.0}, Case{0, 100, 0.0}, Case{100, 0, std::nullopt}, Case{100, -1, std::nullopt},
                        Case{100, 50, 2.0}, Case{1ull << 40, 1, static_cast<double>(1ull << 40)}})
    EXPECT_EQ(ByteMeter::SecondsLeft(c.remaining, c.rate), c.left) << c.remaining << " at " << c.rate;
}
