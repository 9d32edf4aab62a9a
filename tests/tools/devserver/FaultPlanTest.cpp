/*
 * Checks how a plan decides, request by request, whether a file is served plainly or with a fault.
 * Each test fills a ContentFaults, builds a FaultPlan from it and looks at what Decide returns for
 * a file and a mirror index. A plan remembers the calls made on it, so the order of the calls in a
 * test is part of what is tested.
 */
#include "tools/devserver/FaultPlan.h"

#include <gtest/gtest.h>

using namespace devserver;

TEST(FaultPlan, TheFirstRequestsOfEachFileFail) {
  ContentFaults f;
  f.failFirst = 2;
  FaultPlan plan(f);
  // Each file has its own count: with failFirst 2, ui fails on its first and second request and
  // passes on its third, while font still has a failure left.
  EXPECT_EQ(plan.Decide("android/ui", 0).kind, FaultKind::Fail);
  EXPECT_EQ(plan.Decide("android/font", 0).kind, FaultKind::Fail);
  EXPECT_EQ(plan.Decide("android/ui", 0).status, 503);
  EXPECT_EQ(plan.Decide("android/ui", 0).kind, FaultKind::None);
  EXPECT_EQ(plan.Decide("android/font", 0).kind, FaultKind::Fail);
  EXPECT_EQ(plan.Decide("android/font", 0).kind, FaultKind::None);

  f.failFirstMatch = "font";
  // A new plan starts its counts from zero, so this is again the first request of each file.
  FaultPlan onlyFont(f);
  EXPECT_EQ(onlyFont.Decide("android/ui", 0).kind, FaultKind::None);
  EXPECT_EQ(onlyFont.Decide("android/font", 0).kind, FaultKind::Fail);
}

TEST(FaultPlan, ASeededShareReplays) {
  ContentFaults f;
  f.failRate = 0.3;
  f.seed = 42;
  FaultPlan a(f), b(f);
  int failed = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto ka = a.Decide("android/x" + std::to_string(i % 5), 0).kind;
    EXPECT_EQ(ka, b.Decide("android/x" + std::to_string(i % 5), 0).kind);
    failed += ka == FaultKind::Fail;
  }
  // 2000 requests at a rate of 0.3 make about 600 failures; the bounds allow 150 either way.
  EXPECT_GT(failed, 450);
  EXPECT_LT(failed, 750);
  f.seed = 43;
  FaultPlan c(f);
  ContentFaults same;
  same.failRate = 0.3;
  same.seed = 42;
  FaultPlan d(same);
  bool differs = false;
  for (int i = 0; i < 100; ++i) differs |= c.Decide("f", 0).kind != d.Decide("f", 0).kind;
  EXPECT_TRUE(differs);
}

TEST(FaultPlan, BodyFaultsPickTheirFiles) {
  ContentFaults f;
  f.corrupt = {"ui"};
  f.cut = {"font"};
  f.stall = {"*"};
  f.badManifest2 = true;
  f.failMirrors = {1};
  FaultPlan plan(f);
  // The "*" stall matches this file too, so a fault that names its file goes before the wildcard.
  // The same holds for the next two lines.
  EXPECT_EQ(plan.Decide("android/ui", 0).kind, FaultKind::Corrupt);
  EXPECT_EQ(plan.Decide("android/font", 0).kind, FaultKind::Cut);
  EXPECT_EQ(plan.Decide("android/manifest2", 0).kind, FaultKind::BadManifest);
  EXPECT_EQ(plan.Decide("android/other", 0).kind, FaultKind::Stall);
  // Mirror 1 fails as a whole, which goes before the corruption that mirror 0 serves for the same
  // file.
  EXPECT_EQ(plan.Decide("android/ui", 1).kind, FaultKind::Fail);
}
