// The cleanup after an update removes stray bundles, earlier runs' staging folders and partial
// downloads nobody needs, and nothing else: not a named bundle, a reserved file, a file that is
// no bundle, or a folder the update does not own.
#include "client/update/StorageCleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> FilesIn(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

std::string Bundle(size_t size) { return "EBDL" + std::string(size - 4, 'b'); }

PartialDownload::Record Partial(const std::string& source, const std::string& hash) {
  PartialDownload::Record record;
  record.source = source;
  record.hash = hash;
  record.etag = "\"t\"";
  record.total = 100;
  return record;
}

class StorageCleanupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the client keeps, and what it does not own.
    for (const char* name : {"manifest_", "manifest_in", "prefs.json", "dvid.bin", "uvid.bin", "manifest_.tmp7"})
      WriteAll(dir / name, Bundle(10));  // even a reserved file holding bundle bytes stays
    WriteAll(dir / "device_uid", "0123");
    WriteAll(dir / "client.log", "a log line\n");
    WriteAll(dir / "notes.txt", "not a bundle");
    WriteAll(dir / "tmp/client.lock", "");
    WriteAll(dir / "tmp/other/engine.tmp", "the engine's temporary");
    WriteAll(dir / "playericons/a.png", Bundle(20));
    // Named bundles, a stray one, and what update runs left.
    WriteAll(dir / "ui", Bundle(100));
    WriteAll(dir / "listed_only", Bundle(100));
    WriteAll(dir / "old_bundle", Bundle(300));
    WriteAll(dir / "tmp/update/0/bg_raw", std::string(40, 'r'));
    WriteAll(dir / "tmp/update/2/manifest2", std::string(7, 'm'));
    WriteAll(dir / "tmp/resume/bg.part", std::string(50, 'p'));
    WriteAll(dir / "tmp/resume/bg.rec", Partial("bg", "H2").ToText());
    WriteAll(dir / "tmp/resume/gone.part", std::string(60, 'p'));
    WriteAll(dir / "tmp/resume/gone.rec", Partial("gone", "H1").ToText());
    WriteAll(dir / "tmp/resume/orphan.part", std::string(5, 'p'));
    keep.named = [](const std::string& name) { return name == "ui" || name == "listed_only"; };
    keep.partialNeeded = [](const PartialDownload::Record& r) { return r.source == "bg" && r.hash == "H2"; };
    keep.stagingRun = "2";
  }
  void TearDown() override { PartialDownload::SetEnabled(true); }

  TestFolder dir{"cleanup"};
  std::string root = dir.string() + "/";
  StorageCleanup::Keep keep;
};

}  // namespace

TEST_F(StorageCleanupTest, RemovesStraysAndLeftoversAndNothingElse) {
  const auto before = FilesIn(dir);
  const auto removed = StorageCleanup::Run(root, keep);
  std::set<std::string> gone;
  for (const auto& name : before)
    if (!FilesIn(dir).count(name)) gone.insert(name);
  EXPECT_EQ(gone, (std::set<std::string>{"old_bundle", "tmp/update/0/bg_raw", "tmp/update/2/manifest2",
                                         "tmp/resume/gone.part", "tmp/resume/gone.rec", "tmp/resume/orphan.part"}));
  EXPECT_EQ(removed.files, 6u);
  const uint64_t recordBytes = Partial("gone", "H1").ToText().size();
  EXPECT_EQ(removed.bytes, 300u + 40 + 7 + 60 + recordBytes + 5);
  EXPECT_FALSE(fs::exists(dir / "tmp/update/0"));
  EXPECT_TRUE(fs::is_directory(dir / "tmp/update/2"));  // the current run's, emptied

  // A second run finds nothing more.
  const auto again = StorageCleanup::Run(root, keep);
  EXPECT_EQ(again.files, 0u);
  EXPECT_EQ(again.bytes, 0u);
}

TEST_F(StorageCleanupTest, WithResumeOffEveryPartialDownloadGoes) {
  PartialDownload::SetEnabled(false);
  StorageCleanup::Run(root, keep);
  EXPECT_FALSE(fs::exists(dir / "tmp/resume/bg.part"));
  EXPECT_FALSE(fs::exists(dir / "tmp/resume/bg.rec"));
  EXPECT_TRUE(fs::exists(dir / "ui"));
}
