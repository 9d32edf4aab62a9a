/*
 * Calls the tracking functions and watches two effects: the lines they log and the components they
 * add to the world. The AppsFlyer calls must log one line each, the stubs must do neither, and the
 * TrackingIO calls must share a single component. The fixture makes its world current and records
 * log text and levels through a listener for the length of each test.
 */
#include "client/services/Tracker.h"

#include <gtest/gtest.h>

#include "client/services/TrackingIO.h"
#include "client/util/Logger.h"
#include "engine/core/World.h"

namespace {

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.MakeCurrent();
    id = Logger::AddListener([this](LogLevel level, std::string_view text) {
      lines.emplace_back(text);
      levels.push_back(level);
    });
  }
  // The listener captures this, so it has to be removed before the fixture is destroyed.
  void TearDown() override { Logger::RemoveListener(id); }
  engine::World world;
  std::vector<std::string> lines;
  std::vector<LogLevel> levels;
  int id = 0;
};

}  // namespace

TEST_F(TrackerTest, AppsFlyerPostsLogTheEventAndValue) {
  Tracker::PostAppsFlyerData("BundleDownloadError", "http://cdn/android/ui.ab");
  // The middle argument is dropped: the line logged is "AppFlyer a:v", the same as for the
  // two-argument call below.
  Tracker::PostAppsFlyerData2("a", "k", "v");
  Tracker::PostAppsFlyerData("a", "v");
  Tracker::PostAppsFlyerData3("e", "");
  // Empty arguments are still logged, as a bare colon after the prefix.
  Tracker::PostAppsFlyerData({}, {});
  EXPECT_EQ(lines, (std::vector<std::string>{"AppFlyer BundleDownloadError:http://cdn/android/ui.ab", "AppFlyer a:v",
                                             "AppFlyer a:v", "AppFlyer e:", "AppFlyer :"}));
  for (auto level : levels) EXPECT_EQ(level, LogLevel::Info);
}

// Empty strings, negative numbers and INT64_MIN must all pass without a log line and without a
// TrackingIO component appearing in the world.
TEST_F(TrackerTest, StubsAcceptAnyArguments) {
  Tracker::PostGAEvent({}, {}, {}, INT64_MIN);
  Tracker::PostGAScreen({});
  Tracker::PostGATiming("c", -1, {});
  Tracker::PostGASocial({}, {}, {});
  Tracker::PostAdwroksEventConversion({}, {}, {}, 0);
  Tracker::PostAdworkdsRemarketConversion({}, {});
  Tracker::PostGASSOEvent("Manifest", "Empty", 0);
  Tracker::TalkingDataRegister({});
  Tracker::TalkingDataLogin({});
  Tracker::TalkingDataCustEvent(-5);
  Tracker::InitFirebase();
  Tracker::FirebaseLogEventString({}, {}, {});
  Tracker::FirebaseLogEventInt({}, {}, 1);
  Tracker::FirebaseLogEventDouble({}, {}, 1.5);
  Tracker::FirebaseLogEvent({});
  Tracker::InitFacebook();
  Tracker::FacebookLogEvent({}, 0);
  Tracker::FacebookLogEventString({}, {});
  Tracker::FacebookLogEventCompletedTutorial(1, 2);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(world.FindObjectOfType<TrackingIO>(), nullptr);
}

TEST_F(TrackerTest, TrackingIOCallsMakeOneComponent) {
  // The first call creates the component on an object of its own; the login and event calls after
  // it must find that one instead of adding more.
  Tracker::TrakingIORegister("acc");
  TrackingIO* first = world.FindObjectOfType<TrackingIO>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name(), "TrackingIO");
  Tracker::TrakingIOLogin({});
  Tracker::TrakingIOSetEvent("evt");
  EXPECT_EQ(world.FindObjectsOfType<TrackingIO>().size(), 1u);
  EXPECT_EQ(TrackingIO::Instance(), first);
}
