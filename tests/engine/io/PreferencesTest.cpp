/*
 * Checks the preference store against a real folder: values written, saved, dropped from memory
 * and read back, and files that are damaged, unreadable or cannot be written. The fixture points
 * the data folder at a temporary directory and collects logged warnings and errors, so a test can
 * check both the outcome and whether a problem was reported. The store is static state shared by
 * the whole process, so it is reloaded before and after each test. Reload drops unsaved values,
 * and the file is read again on a later access, which lets some tests place a file first and then
 * simply query a key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/io/Preferences.h"
#include "engine/log/EngineLog.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;
using engine::testing::TempDir;

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineLog::SetEchoToStderr(false);
    // The folder must be set before Reload, otherwise the store could still hold or fetch values
    // from another location.
    Paths::SetDataFolder(dir.path());
    Preferences::Reload();
    handler = EngineLog::AddHandler([this](const std::string& text, const std::string&, LogType type) {
      // Messages can arrive from several threads at once, so the vector is guarded while it grows.
      std::lock_guard lock(logMutex);
      if (type == LogType::Error || type == LogType::Warning) errors.push_back(text);
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to go before the fixture is destroyed. The
    // Reload after it keeps this test's values from leaking into the next one.
    EngineLog::RemoveHandler(handler);
    Preferences::Reload();
    Paths::ResetToDefaults();
  }
  std::string file() const { return dir / Preferences::kFileName; }

  TempDir dir;
  int handler = 0;
  std::mutex logMutex;
  std::vector<std::string> errors;
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndReload) {
  Preferences::SetInt("SSOIndex", 7);
  // The smallest 32-bit int is written as a subtraction because 2147483648 alone does not fit an
  // int.
  Preferences::SetInt("Negative", -2147483647 - 1);
  // 0.3 has no exact binary form, so the exact comparison below fails if saving rounds the float.
  Preferences::SetFloat("Volume", 0.3f);
  Preferences::SetString("DeviceId", "abc;def \"quoted\"\n\xe4\xb8\xad");
  Preferences::SetString("Empty", "");
  ASSERT_TRUE(Preferences::Save());
  EXPECT_EQ(Preferences::FilePath(), file());

  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("SSOIndex"), 7);
  EXPECT_EQ(Preferences::GetInt("Negative"), -2147483647 - 1);
  EXPECT_EQ(Preferences::GetFloat("Volume"), 0.3f);
  EXPECT_EQ(Preferences::GetString("DeviceId"), "abc;def \"quoted\"\n\xe4\xb8\xad");
  EXPECT_TRUE(Preferences::HasKey("Empty"));
  // The non-empty default tells a stored empty text apart from a missing key.
  EXPECT_EQ(Preferences::GetString("Empty", "default"), "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, UnsavedChangesAreLostOnReload) {
  Preferences::SetInt("kept", 1);
  ASSERT_TRUE(Preferences::Save());
  Preferences::SetInt("lost", 2);
  // Replaces the saved 1 in memory only, so Reload must bring back 1 rather than 3.
  Preferences::SetInt("kept", 3);
  Preferences::Reload();
  EXPECT_FALSE(Preferences::HasKey("lost"));
  EXPECT_EQ(Preferences::GetInt("kept"), 1);
}

TEST_F(PreferencesTest, MissingKeysGiveTheDefault) {
  EXPECT_FALSE(Preferences::HasKey("Role"));
  EXPECT_EQ(Preferences::GetInt("Role"), 0);
  EXPECT_EQ(Preferences::GetInt("Role", 5), 5);
  EXPECT_EQ(Preferences::GetFloat("Role", 1.5f), 1.5f);
  EXPECT_EQ(Preferences::GetString("Role", "none"), "none");
  EXPECT_FALSE(Files::Exists(file()));  // reading alone writes nothing
}

TEST_F(PreferencesTest, ReadingAnotherTypeGivesTheDefault) {
  Preferences::SetInt("i", 4);
  Preferences::SetFloat("f", 2.5f);
  Preferences::SetString("s", "12");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Each key is read as all three types and only the stored type may answer. The int 4 is not
  // widened to a float, and the text "12" is not parsed as a number.
  for (const Case& c : {Case{"i", 4, -1.0f, "d"}, Case{"f", -1, 2.5f, "d"}, Case{"s", -1, -1.0f, "12"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Preferences::GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(Preferences::GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(Preferences::GetString(c.key, "d"), c.asString);
  }
  // Setting another type replaces the key.
  Preferences::SetString("i", "text");
  EXPECT_EQ(Preferences::GetInt("i", -1), -1);
  EXPECT_EQ(Preferences::GetString("i"), "text");
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
  Preferences::SetInt("a", 1);
  Preferences::SetInt("b", 2);
  Preferences::DeleteKey("a");
  // Deleting an absent key must do nothing and leave "b" in place.
  Preferences::DeleteKey("never-there");
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_TRUE(Preferences::HasKey("b"));
  ASSERT_TRUE(Preferences::Save());
  Preferences::DeleteAll();
  EXPECT_FALSE(Preferences::HasKey("b"));
  // "b" was already saved above, so without this second save Reload would bring it back from the
  // file.
  ASSERT_TRUE(Preferences::Save());
  Preferences::Reload();
  EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, DamagedFileIsLoggedAndReplacedByAnEmptyStore) {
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
    // Cleared in each round so the check below is about this text, not an earlier one.
    errors.clear();
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(errors.empty());
    // The empty store must be fully usable: 9 is saved over the bad content and read back from
    // disk.
    Preferences::SetInt("a", 9);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("a"), 9);
    EXPECT_TRUE(Files::Exists(file() + ".damaged"));
  }
}

TEST_F(PreferencesTest, DamagedEntriesAreSkippedAndTheRestKept) {
  // No Reload is needed, since the first query reads the file. "big" exceeds the int limit of
  // 2147483647, "odd" holds text where a number belongs, and "two" names two types at once.
  ASSERT_TRUE(Files::WriteAll(file(),
                              R"({"version":1,"keys":{"good":{"int":3},"big":{"int":99999999999},)"
                              R"("odd":{"int":"x"},"two":{"int":1,"float":2},"s":{"string":"t"}}})"));
  EXPECT_EQ(Preferences::GetInt("good"), 3);
  EXPECT_EQ(Preferences::GetString("s"), "t");
  EXPECT_FALSE(Preferences::HasKey("big"));
  EXPECT_FALSE(Preferences::HasKey("odd"));
  EXPECT_FALSE(Preferences::HasKey("two"));
  EXPECT_FALSE(errors.empty());
}

TEST_F(PreferencesTest, UnreadableFileGivesAnEmptyStore) {
  // A folder in the file's place cannot be read as a file.
  ASSERT_TRUE(Files::CreateDirectories(file()));
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_FALSE(errors.empty());
  Preferences::SetInt("a", 1);
  // The folder still occupies the file's path, so saving fails while the value stays in memory.
  EXPECT_FALSE(Preferences::Save());
  EXPECT_EQ(Preferences::GetInt("a"), 1);
}

TEST_F(PreferencesTest, UnwritableFolderFailsSaveAndKeepsValues) {
  Preferences::SetInt("a", 1);
  ASSERT_TRUE(Preferences::Save());
  // Replace the folder by a plain file: nothing can be created in it any more, whoever we run as.
  std::filesystem::remove_all(dir.path());
  ASSERT_TRUE(Files::WriteAll(dir.path(), "not a folder"));
  Preferences::SetInt("a", 2);
  Preferences::SetString("b", "x");
  errors.clear();
  EXPECT_FALSE(Preferences::Save());
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(Preferences::GetInt("a"), 2);
  EXPECT_EQ(Preferences::GetString("b"), "x");
  // Once the folder is back, the kept values are written.
  ASSERT_TRUE(Files::Remove(dir.path()));
  ASSERT_TRUE(Files::CreateDirectories(dir.path()));
  // Nothing was set since the failed save, so that failure must not have marked the values as
  // written.
  EXPECT_TRUE(Preferences::Save());
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("a"), 2);
}

TEST_F(PreferencesTest, SavingLeavesOnlyThePreferenceFile) {
  Preferences::SetInt("a", 1);
  ASSERT_TRUE(Preferences::Save());
  ASSERT_TRUE(Preferences::Save());
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  // Comparing the full listing catches any helper file that a save leaves behind.
  EXPECT_EQ(names, std::vector<std::string>{Preferences::kFileName});
}

TEST_F(PreferencesTest, ManyThreadsSetAndSaveSafely) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) {
        Preferences::SetInt("k" + std::to_string(t) + "_" + std::to_string(i), i);
        // Saves at i = 0, 25, 50 and 75 in each thread, so writes to disk overlap with other
        // threads setting values.
        if (i % 25 == 0) Preferences::Save();
      }
    });
  for (auto& t : threads) t.join();
  // Needed after the joins because keys 76 to 99 are set after a thread's last own save.
  ASSERT_TRUE(Preferences::Save());
  Preferences::Reload();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(Preferences::GetInt("k" + std::to_string(t) + "_99"), 99);
}

TEST_F(PreferencesTest, TextThatIsNotUtf8StillSaves) {
  Preferences::SetString("bad", "a\xff" "b");
  Preferences::SetInt("other", 5);
  ASSERT_TRUE(Preferences::Save());
  Preferences::Reload();
  EXPECT_EQ(Preferences::GetInt("other"), 5);
  // The byte 0xFF cannot occur in UTF-8 and comes back as the replacement character U+FFFD. The
  // literals are split because "b" would otherwise be taken as another hex digit of the escape.
  EXPECT_EQ(Preferences::GetString("bad"), "a\xef\xbf\xbd" "b");
}

}  // namespace
