/*
 * PlayerPrefs is a static store kept in memory and written to one JSON file by Save. The fixture
 * points the data folder at a fresh TempDir, and the tests set values, save, and call Reload to
 * drop the memory and read the file again, as a restart would. A log handler collects warnings and
 * errors, so a test can tell whether a bad file was reported or a good one passed quietly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/log/EngineLog.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;
using engine::testing::TempDir;

namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineLog::SetEchoToStderr(false);
    Paths::SetPersistentDataPath(dir.path());
    // Drops what an earlier test left in memory. The file is read only at the first access after
    // this, which lets a test put its own file in place first.
    PlayerPrefs::Reload();
    handler = EngineLog::AddHandler([this](const std::string& text, const std::string&, LogType type) {
      // The handler may be called from whichever thread logs, and one test saves from several at
      // once.
      std::lock_guard lock(logMutex);
      // Warnings are collected too, despite the name of the list.
      if (type == LogType::Error || type == LogType::Warning) errors.push_back(text);
    });
  }
  void TearDown() override {
    // The handler captures this, so it has to be removed before the fixture is destroyed.
    EngineLog::RemoveHandler(handler);
    PlayerPrefs::Reload();
    Paths::ResetToDefaults();
  }
  std::string file() const { return dir / PlayerPrefs::kFileName; }

  TempDir dir;
  int handler = 0;
  std::mutex logMutex;
  std::vector<std::string> errors;
};

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndReload) {
  PlayerPrefs::SetInt("SSOIndex", 7);
  // The smallest int, written as a subtraction because 2147483648 does not fit in an int.
  PlayerPrefs::SetInt("Negative", -2147483647 - 1);
  PlayerPrefs::SetFloat("Volume", 0.3f);
  // Quotes, a line break and a multi-byte character all have to survive the JSON escaping.
  PlayerPrefs::SetString("DeviceId", "abc;def \"quoted\"\n\xe4\xb8\xad");
  PlayerPrefs::SetString("Empty", "");
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(PlayerPrefs::FilePath(), file());

  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("SSOIndex"), 7);
  EXPECT_EQ(PlayerPrefs::GetInt("Negative"), -2147483647 - 1);
  // Exact equality on purpose: the float must lose nothing on its way through text.
  EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.3f);
  EXPECT_EQ(PlayerPrefs::GetString("DeviceId"), "abc;def \"quoted\"\n\xe4\xb8\xad");
  EXPECT_TRUE(PlayerPrefs::HasKey("Empty"));
  // A stored empty string is a value, so the default must not replace it.
  EXPECT_EQ(PlayerPrefs::GetString("Empty", "default"), "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreLostOnReload) {
  PlayerPrefs::SetInt("kept", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("lost", 2);
  // Changing a saved key is as temporary as adding one: after Reload it reads 1 again, not 3.
  PlayerPrefs::SetInt("kept", 3);
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
}

TEST_F(PlayerPrefsTest, MissingKeysGiveTheDefault) {
  EXPECT_FALSE(PlayerPrefs::HasKey("Role"));
  EXPECT_EQ(PlayerPrefs::GetInt("Role"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Role", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetFloat("Role", 1.5f), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetString("Role", "none"), "none");
  EXPECT_FALSE(Files::Exists(file()));  // reading alone writes nothing
}

TEST_F(PlayerPrefsTest, ReadingAnotherTypeGivesTheDefault) {
  PlayerPrefs::SetInt("i", 4);
  PlayerPrefs::SetFloat("f", 2.5f);
  PlayerPrefs::SetString("s", "12");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Each key is read as all three types, with defaults (-1, -1.0f, "d") that differ from the
  // stored values. Nothing is converted: the int 4 does not read as a float, nor the string "12"
  // as an int.
  for (const Case& c : {Case{"i", 4, -1.0f, "d"}, Case{"f", -1, 2.5f, "d"}, Case{"s", -1, -1.0f, "12"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(PlayerPrefs::GetString(c.key, "d"), c.asString);
  }
  // Setting another type replaces the key.
  PlayerPrefs::SetString("i", "text");
  EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i"), "text");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAll) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::DeleteKey("a");
  // Deleting a key that does not exist does nothing.
  PlayerPrefs::DeleteKey("never-there");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  // The file still holds b from the first Save, so the emptied store has to be written over it.
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, DamagedFileIsLoggedAndReplacedByAnEmptyStore) {
  const std::vector<std::string> damaged = {
      "{\"version\":1,\"keys\":{\"a\":{\"int\":1}",  // cut short
      "\x00\x01\x02garbage",
      "[1,2,3]",
      "{\"version\":1}",
      "",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(Files::WriteAll(file(), text));
    // Cleared after the file is written and before it is read, so a message found below belongs to
    // this text.
    errors.clear();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(errors.empty());
    // The store must be usable again at once: a new value can be set, saved and read back.
    PlayerPrefs::SetInt("a", 9);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 9);
    EXPECT_TRUE(Files::Exists(file() + ".damaged"));
  }
}

TEST_F(PlayerPrefsTest, DamagedEntriesAreSkippedAndTheRestKept) {
  ASSERT_TRUE(Files::WriteAll(file(),
                              R"({"version":1,"keys":{"good":{"int":3},"big":{"int":99999999999},)"
                              R"("odd":{"int":"x"},"two":{"int":1,"float":2},"s":{"string":"t"}}})"));
  // No Reload is needed, as this is the first access since SetUp. Three entries are refused one by
  // one: 99999999999 is beyond the int maximum of 2147483647, "x" is no number, and "two" names
  // two types at once.
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("s"), "t");
  EXPECT_FALSE(PlayerPrefs::HasKey("big"));
  EXPECT_FALSE(PlayerPrefs::HasKey("odd"));
  EXPECT_FALSE(PlayerPrefs::HasKey("two"));
  EXPECT_FALSE(errors.empty());
}

TEST_F(PlayerPrefsTest, UnreadableFileGivesAnEmptyStore) {
  // A folder in the file's place cannot be read as a file.
  ASSERT_TRUE(Files::CreateDirectories(file()));
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(errors.empty());
  PlayerPrefs::SetInt("a", 1);
  // The folder also blocks writing, so Save reports failure while the value stays readable in
  // memory.
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, UnwritableFolderFailsSaveAndKeepsValues) {
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // Replace the folder by a plain file: nothing can be created in it any more, whoever we run as.
  std::filesystem::remove_all(dir.path());
  ASSERT_TRUE(Files::WriteAll(dir.path(), "not a folder"));
  PlayerPrefs::SetInt("a", 2);
  PlayerPrefs::SetString("b", "x");
  // Only what the failing Save logs should count below.
  errors.clear();
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
  EXPECT_EQ(PlayerPrefs::GetString("b"), "x");
  // Once the folder is back, the kept values are written.
  ASSERT_TRUE(Files::Remove(dir.path()));
  ASSERT_TRUE(Files::CreateDirectories(dir.path()));
  // Nothing was set since the failed Save, so that failure must not have marked the values as
  // written.
  EXPECT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

TEST_F(PlayerPrefsTest, SavingLeavesOnlyThePreferenceFile) {
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // A second Save with nothing changed must succeed too and add no file.
  ASSERT_TRUE(PlayerPrefs::Save());
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{PlayerPrefs::kFileName});
}

TEST_F(PlayerPrefsTest, ManyThreadsSetAndSaveSafely) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) {
        // Each thread has its own keys, 400 in all, and saves at i = 0, 25, 50 and 75 while the
        // others are still setting values.
        PlayerPrefs::SetInt("k" + std::to_string(t) + "_" + std::to_string(i), i);
        if (i % 25 == 0) PlayerPrefs::Save();
      }
    });
  for (auto& t : threads) t.join();
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  // Key 99 is set after its thread's last Save at 75, so the Save after the joins is what
  // guarantees it is in the file.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(PlayerPrefs::GetInt("k" + std::to_string(t) + "_99"), 99);
}

TEST_F(PlayerPrefsTest, TextThatIsNotUtf8StillSaves) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape.
  PlayerPrefs::SetString("bad", "a\xff" "b");
  PlayerPrefs::SetInt("other", 5);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("other"), 5);
  // The invalid byte comes back as U+FFFD, three bytes in UTF-8: the text is altered, but the save
  // goes through and the other keys are kept.
  EXPECT_EQ(PlayerPrefs::GetString("bad"), "a\xef\xbf\xbd" "b");
}

}  // namespace
