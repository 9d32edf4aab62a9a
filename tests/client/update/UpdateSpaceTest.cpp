/*
 * Checks the sums behind an update: the room a planned bundle takes while it is fetched and
 * unpacked, how such tasks add up when several run at once, and how sizes, times and progress
 * lines are written. Apart from the one query of the real disk, the space checks are plain
 * arithmetic. UpdateProgress keeps its totals between calls, so the test that plans tasks resets
 * them before and after.
 */
#include "client/update/UpdateSpace.h"

#include <gtest/gtest.h>

#include "client/update/UpdateEnvironment.h"
#include "client/update/UpdateProgress.h"

using HelpLuaCommon::AssetsRes::DownloadInfo;
using HelpLuaCommon::AssetsRes::MyManifest;

namespace {

constexpr uint64_t KiB = 1024;

// Builds a plan entry with the sizes the estimate reads. The packed size is in KiB, as 10 comes
// back as a fetch of 10 * KiB. A patchKiB of 0 leaves estimatedSize as DownloadInfo set it, and
// priority 0 gives a required task.
DownloadInfo Planned(DownloadInfo::Type type, uint32_t packedKiB, std::optional<uint32_t> unpackedKiB,
                     uint32_t patchKiB = 0, uint32_t priority = 0) {
  MyManifest::Item item("b", priority, packedKiB);
  item.unpackedSize = unpackedKiB;
  DownloadInfo info(item);
  info.type = type;
  if (patchKiB) info.estimatedSize = patchKiB;
  return info;
}

}  // namespace

// What each way of getting a bundle holds at its peak and leaves behind.
TEST(UpdateSpaceTest, EachKindOfTaskCountsWhatItHoldsAtOnce) {
  struct Case {
    const char* name;
    DownloadInfo info;
    uint64_t stored;
    uint64_t fetch, unpack, peak;
    int64_t net;
  };
  using T = DownloadInfo::Type;
  // Net is the new unpacked size less the stored one, so 40 over 38 KiB leaves 2. A patch's peak
  // is the larger of two routes: with a 2 KiB patch the fallback wins, 10 + 40 = 50, and with a 30
  // KiB patch the patch itself wins, 30 + 40 = 70. The in-package base with its patch holds 40 + 3
  // + 40 = 83.
  const Case cases[] = {
      // the packed download beside its unpacked form; replaces nothing
      {"download", Planned(T::Download, 10, 40), 0, 10 * KiB, 40 * KiB, 50 * KiB, 40 * KiB},
      // the in-package copy beside its unpacked form
      {"in-package", Planned(T::Decompress, 10, 40), 0, 0, 40 * KiB, 50 * KiB, 40 * KiB},
      // the patch beside the new version; a failed patch falls back to the whole download
      {"patch", Planned(T::Patch, 10, 40, 2), 38 * KiB, 2 * KiB, 0, 50 * KiB, 2 * KiB},
      {"large patch", Planned(T::Patch, 10, 40, 30), 38 * KiB, 30 * KiB, 0, 70 * KiB, 2 * KiB},
      // base, patch and new version at once
      {"in-package then patch", Planned(T::DecompressThenPatch, 10, 40, 3), 0, 3 * KiB, 40 * KiB, 83 * KiB, 40 * KiB},
      // a smaller new version frees space once it replaces the stored one
      {"shrinks", Planned(T::Download, 10, 20), 30 * KiB, 10 * KiB, 20 * KiB, 30 * KiB, -10 * static_cast<int64_t>(KiB)},
      // without a listed unpacked size: four times the packed size, or the stored file when larger
      {"unlisted", Planned(T::Download, 10, std::nullopt), 0, 10 * KiB, 40 * KiB, 50 * KiB, 40 * KiB},
      {"unlisted, stored larger", Planned(T::Download, 10, std::nullopt), 100 * KiB, 10 * KiB, 100 * KiB, 110 * KiB, 0},
  };
  for (const Case& c : cases) {
    const auto task = UpdateSpace::Estimate(c.info, c.stored);
    EXPECT_EQ(task.fetch, c.fetch) << c.name;
    EXPECT_EQ(task.unpack, c.unpack) << c.name;
    EXPECT_EQ(task.peak, c.peak) << c.name;
    EXPECT_EQ(task.net, c.net) << c.name;
    EXPECT_TRUE(task.required) << c.name;
  }
  EXPECT_FALSE(UpdateSpace::Estimate(Planned(T::Download, 1, 1, 0, 10), 0).required);
}

TEST(UpdateSpaceTest, NeedIsWhatStaysPlusTheLargestStagingThatRunsTogether) {
  auto task = [](uint64_t peak, int64_t net) {
    UpdateSpace::Task t;
    t.peak = peak;
    t.net = net;
    return t;
  };
  // Kept: 40 + 10 + 0 (the shrinking one frees nothing counted) = 50.
  // Staging above what is kept: 60, 90, 30; two at once: 90 + 60.
  const std::vector<UpdateSpace::Task> tasks = {task(100, 40), task(100, 10), task(30, -20)};
  // Staging is a task's peak less the net it keeps, with a negative net taken as 0: 100 - 40 = 60,
  // 100 - 10 = 90, 30 - 0 = 30.
  EXPECT_EQ(UpdateSpace::Need(tasks, 1), 50u + 90u);
  EXPECT_EQ(UpdateSpace::Need(tasks, 2), 50u + 90u + 60u);
  EXPECT_EQ(UpdateSpace::Need(tasks, 3), 50u + 90u + 60u + 30u);
  EXPECT_EQ(UpdateSpace::Need(tasks, 10), UpdateSpace::Need(tasks, 3));
  EXPECT_EQ(UpdateSpace::Need(tasks, 0), UpdateSpace::Need(tasks, 1)) << "at least one runs";
  EXPECT_EQ(UpdateSpace::Need({}, 3), 0u);
}

TEST(UpdateSpaceTest, TheNewManifestIsCountedWithTheStoredOneWrittenAnew) {
  const auto task = UpdateSpace::EstimateManifest(1000, 2500);
  // Four times the packed 1000 gives 4000, and less the stored 2500 that leaves a net of 1500.
  // Below, 4 * 10 is under the stored 9000, so the stored size is used.
  EXPECT_EQ(task.unpack, 4000u);
  EXPECT_EQ(task.peak, 12000u);
  EXPECT_EQ(task.net, 1500);
  EXPECT_TRUE(task.required);
  EXPECT_EQ(UpdateSpace::EstimateManifest(10, 9000).unpack, 9000u);
}

TEST(UpdateSpaceTest, FreeSpaceIsCappedByTheLimitAndLessTheMargin) {
  const auto disk = UpdateSpace::Free(".", std::nullopt, 0);
  ASSERT_TRUE(disk);
  ASSERT_GT(*disk, 4096u) << "the build's disk has a few KiB free";
  EXPECT_EQ(UpdateSpace::Free(".", 4096, 0), 4096u);
  EXPECT_EQ(UpdateSpace::Free(".", 4096, 1000), 3096u);
  // A margin above the free space gives 0, where a plain unsigned subtraction would wrap round to
  // a huge amount.
  EXPECT_EQ(UpdateSpace::Free(".", 4096, 1ull << 62), 0u);
  EXPECT_FALSE(UpdateSpace::Free("/no/such/folder/at/all", std::nullopt, 0));
}

TEST(UpdateProgressTest, SizesAndTimesAsTheScreenWritesThem) {
  EXPECT_EQ(UpdateProgress::FormatBytes(0), "0K");
  // Bytes round up to whole K, so 1025 gives 2K and only an exact 0 shows as 0K.
  EXPECT_EQ(UpdateProgress::FormatBytes(1), "1K");
  EXPECT_EQ(UpdateProgress::FormatBytes(1024), "1K");
  EXPECT_EQ(UpdateProgress::FormatBytes(1025), "2K");
  EXPECT_EQ(UpdateProgress::FormatBytes(1u << 20), "1.0M");
  EXPECT_EQ(UpdateProgress::FormatBytes(200u << 20), "200.0M");
  EXPECT_EQ(UpdateProgress::FormatBytes(3ull << 30), "3.00G");
  EXPECT_EQ(UpdateProgress::FormatSeconds(std::nullopt), "--:--");
  EXPECT_EQ(UpdateProgress::FormatSeconds(0.0), "0:00");
  EXPECT_EQ(UpdateProgress::FormatSeconds(0.2), "0:01");
  EXPECT_EQ(UpdateProgress::FormatSeconds(75.0), "1:15");
  EXPECT_EQ(UpdateProgress::FormatSeconds(3723.0), "1:02:03");
  EXPECT_EQ(UpdateProgress::FormatSeconds(1e300), "99:59:59");
  EXPECT_EQ(UpdateProgress::FormatSeconds(-1.0), "--:--");
}

TEST(UpdateProgressTest, ALineOnlyForAMeterWithWork) {
  UpdateEnvironment env;  // texts are their keys here
  ByteMeter meter;
  meter.Sample(0);
  EXPECT_EQ(UpdateProgress::Line(env, "{0} of {1}, {2}/s, {3}", meter.figures()), "");
  meter.AddTotal(4096);
  meter.Add(1024);
  // 1024 bytes in the second between the two samples is 1K/s, and the 3072 left take 3 seconds.
  meter.Sample(1);
  EXPECT_EQ(UpdateProgress::Line(env, "{0} of {1}, {2}/s, {3}", meter.figures()), "1K of 4K, 1K/s, 0:03");
}

TEST(UpdateProgressTest, PlannedTasksAddToTheirStagesTotals) {
  UpdateProgress::Reset();
  UpdateSpace::Task required;
  required.required = true;
  required.fetch = 100;
  required.unpack = 400;
  UpdateSpace::Task background = required;
  background.required = false;
  UpdateProgress::Plan(required);
  UpdateProgress::Plan(required);
  UpdateProgress::Plan(background);
  // Planned totals reach the figures at a sample, so each meter is sampled before it is read.
  UpdateProgress::Required().download.Sample(0);
  UpdateProgress::Required().unpack.Sample(0);
  UpdateProgress::Background().download.Sample(0);
  // Two required tasks give 2 * 100 to fetch and 2 * 400 to unpack; the background one goes to its
  // own meters.
  EXPECT_EQ(UpdateProgress::Required().download.figures().total, 200u);
  EXPECT_EQ(UpdateProgress::Required().unpack.figures().total, 800u);
  EXPECT_EQ(UpdateProgress::Background().download.figures().total, 100u);
  UpdateProgress::Reset();
}

TEST(UpdateProgressTest, ATableWithoutTheTextFallsBackToTheClientsOwn) {
  struct OldTable : UpdateEnvironment {
    // This table knows only retry. For another key it returns an empty text, which makes Text ask
    // BuiltInText.
    std::string GetString(std::string_view key) override { return key == "retry" ? "Again" : ""; }
    std::string BuiltInText(std::string_view key) override { return "built-in " + std::string(key); }
  } env;
  EXPECT_EQ(env.Text("retry"), "Again");
  EXPECT_EQ(env.Text("download_no_space"), "built-in download_no_space");
}
