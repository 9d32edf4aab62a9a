/*
 * Paths keeps process-wide folder settings, so the tests go back to the defaults to keep one
 * test's folders from reaching another. They check the defaults, a partial override through
 * PathsConfig, and a folder that cannot be made.
 */
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/EngineLog.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;
using engine::testing::TempDir;

namespace {

TEST(Paths, DefaultsAreDistinctFoldersAndWritableOnesExist) {
  Paths::ResetToDefaults();
  std::vector<std::string> all = {Paths::installFolder(), Paths::packagePath(), Paths::dataFolder(),
                                  Paths::temporaryFolder(), Paths::resourcesPath()};
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
  EXPECT_TRUE(Files::IsDirectory(Paths::dataFolder()));
  EXPECT_TRUE(Files::IsDirectory(Paths::temporaryFolder()));
}

TEST(Paths, ConfigureSetsGivenFoldersAndKeepsTheRest) {
  Paths::ResetToDefaults();
  TempDir dir;
  // Noted beforehand because config leaves packagePath unset, and an unset field must keep its
  // current value.
  std::string package = Paths::packagePath();
  PathsConfig config;
  config.installFolder = dir / "data";
  config.dataFolder = dir / "save";
  config.temporaryFolder = dir / "tmp";
  config.resourcesPath = dir / "res";
  ASSERT_TRUE(Paths::Configure(config));
  EXPECT_EQ(Paths::installFolder(), dir / "data");
  EXPECT_EQ(Paths::dataFolder(), dir / "save");
  EXPECT_EQ(Paths::temporaryFolder(), dir / "tmp");
  EXPECT_EQ(Paths::resourcesPath(), dir / "res");
  EXPECT_EQ(Paths::packagePath(), package);
  // Neither folder existed in the new TempDir, so Configure must have made them.
  EXPECT_TRUE(Files::IsDirectory(dir / "save"));
  EXPECT_TRUE(Files::IsDirectory(dir / "tmp"));
  EXPECT_TRUE(Files::IsDirectory(dir / "data"));
  // Done before dir goes out of scope, so Paths does not keep pointing into it.
  Paths::ResetToDefaults();
}

TEST(Paths, ConfigureReportsAWritableFolderThatCannotBeMade) {
  EngineLog::SetEchoToStderr(false);
  TempDir dir;
  ASSERT_TRUE(Files::WriteAll(dir / "file", "x"));
  PathsConfig config;
  // The path runs through a plain file, so no folder can be created there, whatever rights the
  // test has.
  config.dataFolder = dir / "file/save";
  EXPECT_FALSE(Paths::Configure(config));
  Paths::ResetToDefaults();
}

}  // namespace
