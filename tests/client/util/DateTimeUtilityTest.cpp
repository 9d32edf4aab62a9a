/*
 * Checks the conversions between Unix seconds and local dates, and the helper for elapsed seconds.
 * The zone lives in TZ, which belongs to the whole process, so the fixture notes its value before
 * a test and restores it afterwards. Tests in between may switch zones freely through SetZone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#include "client/util/DateTimeUtility.h"

using HelpLuaCommon::DateTimeUtility;

namespace {

// Runs the test under a fixed time zone and puts the old one back.
class DateTimeUtilityTest : public ::testing::Test {
 protected:
  void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library keeps zone data parsed from TZ; tzset makes it read the new value.
    tzset();
  }
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // An unset TZ and an empty one are different settings, so the flag remembers which one to
    // restore.
    hadZone_ = old != nullptr;
    if (old) oldZone_ = old;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", oldZone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

TEST_F(DateTimeUtilityTest, LocalTimeText) {
  struct Case {
    const char* zone;
    int64_t seconds;
    const char* want;
  };
  // POSIX zone offsets count westwards: CST-8 is eight hours ahead of UTC, so 22:13 becomes 06:13
  // the next day, and EST5 puts second 0 at 19:00 on 31 December.
  for (const Case& c : {Case{"UTC0", 0, "01-01 00:00"}, Case{"UTC0", 1700000000, "11-14 22:13"},
                        Case{"CST-8", 1700000000, "11-15 06:13"}, Case{"EST5", 0, "12-31 19:00"}}) {
    SetZone(c.zone);
    EXPECT_EQ(DateTimeUtility::ConvertToLocalTime(c.seconds), c.want) << c.zone << " " << c.seconds;
  }
  EXPECT_THROW(DateTimeUtility::ConvertToLocalTime(INT64_MAX), std::out_of_range);
}

TEST_F(DateTimeUtilityTest, UtcSecondsOfALocalDate) {
  SetZone("UTC0");
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(2023, 11, 14, 22, 13, 20), 1700000000);
  SetZone("CST-8");
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(2023, 11, 15, 6, 13, 20), 1700000000);
  EXPECT_EQ(DateTimeUtility::ConvertToUTCTime(2024, 2, 29, 8, 0, 0), 1709164800);
  // Impossible dates must throw, not roll over as mktime would: month 13 is not January 2024.
  for (auto bad : {std::array{2023, 13, 1, 0, 0, 0}, std::array{2023, 2, 29, 0, 0, 0}, std::array{2023, 1, 1, 24, 0, 0},
                   std::array{0, 1, 1, 0, 0, 0}})
    EXPECT_THROW(DateTimeUtility::ConvertToUTCTime(bad[0], bad[1], bad[2], bad[3], bad[4], bad[5]), std::out_of_range);
}

TEST_F(DateTimeUtilityTest, PassedTime) {
  int64_t now = DateTimeUtility::Now();
  int32_t passed = DateTimeUtility::PassedTime(now);
  // The clock may tick once between the two calls.
  EXPECT_TRUE(passed == 0 || passed == 1) << passed;
  EXPECT_LE(DateTimeUtility::PassedTime(now + 100), -99);
  EXPECT_GE(DateTimeUtility::PassedTime(now - 3600), 3600);
  // The difference is -2^40, whose low 32 bits are zero; it must clamp to INT32_MIN, not narrow to
  // 0.
  EXPECT_EQ(DateTimeUtility::PassedTime(now + (int64_t{1} << 40)), INT32_MIN);
}

}  // namespace
