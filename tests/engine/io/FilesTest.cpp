/*
 * These tests run Files against the real file system, each in a TempDir of its own so that no
 * names collide. They cover plain and atomic writes, the difference between an empty file and a
 * missing one, and folder handling. The atomic writes are judged by the folder listing as well as
 * the content, since a leftover temporary file would show up there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;
using engine::testing::TempDir;

namespace {

// Lists files and folders directly inside dir, by name only. The iterator's order is unspecified,
// so the names are sorted to make comparisons stable.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, WriteAndReadBackTextAndBytes) {
  TempDir dir;
  // The length is given because a string built from the bare literal would end at the zero byte
  // and hold only "a".
  std::string data("a\0b\xff\n", 5);
  ASSERT_TRUE(Files::WriteAll(dir / "f.bin", data));
  EXPECT_EQ(Files::ReadAll(dir / "f.bin"), data);
  auto bytes = Files::ReadBytes(dir / "f.bin");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), data);
  EXPECT_EQ(Files::Size(dir / "f.bin"), 5u);
  // Writing 1 byte over 5 must leave no tail of the old content.
  ASSERT_TRUE(Files::WriteAll(dir / "f.bin", "x"));
  EXPECT_EQ(Files::ReadAll(dir / "f.bin"), "x");
}

TEST(Files, EmptyFileReadsAsEmptyNotMissing) {
  TempDir dir;
  ASSERT_TRUE(Files::WriteAll(dir / "empty", ""));
  // A result without a value does not equal "", so this also shows that the file was found.
  EXPECT_EQ(Files::ReadAll(dir / "empty"), "");
  EXPECT_EQ(Files::Size(dir / "empty"), 0u);
}

TEST(Files, MissingOrFolderReadsAsNone) {
  TempDir dir;
  EXPECT_FALSE(Files::ReadAll(dir / "missing"));
  EXPECT_FALSE(Files::ReadBytes(dir / "missing"));
  EXPECT_FALSE(Files::ReadAll(dir.path()));
  EXPECT_FALSE(Files::Size(dir.path()));
  EXPECT_FALSE(Files::Size(dir / "missing"));
  // WriteAll does not create missing parent folders.
  EXPECT_FALSE(Files::WriteAll(dir / "no/such/folder/f", "x"));
}

TEST(Files, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  ASSERT_TRUE(Files::WriteAtomic(dir / "m.txt", "first"));
  ASSERT_TRUE(Files::WriteAtomic(dir / "m.txt", "second"));
  EXPECT_EQ(Files::ReadAll(dir / "m.txt"), "second");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"m.txt"});
}

TEST(Files, FailedAtomicWriteKeepsOldContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  // A folder where the file should be: the rename fails, the folder stays as it was.
  ASSERT_TRUE(Files::CreateDirectories(dir / "target/inner"));
  EXPECT_FALSE(Files::WriteAtomic(dir / "target", "data"));
  EXPECT_TRUE(Files::IsDirectory(dir / "target"));
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"target"});
  EXPECT_FALSE(Files::WriteAtomic(dir / "missing/f", "data"));
}

TEST(Files, ConcurrentAtomicWritersNeverLeaveAMixedFile) {
  TempDir dir;
  std::string a(100000, 'a'), b(100000, 'b');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Threads 1 and 3 write a, 0 and 2 write b. The text is long enough for a partial or
      // interleaved write to show.
      for (int i = 0; i < 20; ++i) Files::WriteAtomic(dir / "f", t % 2 ? a : b);
    });
  for (auto& t : threads) t.join();
  auto text = Files::ReadAll(dir / "f");
  ASSERT_TRUE(text);
  // Which writer comes last is left open; only a whole text counts.
  EXPECT_TRUE(*text == a || *text == b);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"f"});
}

TEST(Files, DirectoriesExistAndRemove) {
  TempDir dir;
  EXPECT_TRUE(Files::CreateDirectories(dir / "a/b/c"));
  // A folder that is already there counts as success, but a plain file at the path, as below, does
  // not.
  EXPECT_TRUE(Files::CreateDirectories(dir / "a/b/c"));
  EXPECT_TRUE(Files::Exists(dir / "a/b"));
  EXPECT_TRUE(Files::IsDirectory(dir / "a/b"));
  ASSERT_TRUE(Files::WriteAll(dir / "a/f", "x"));
  EXPECT_FALSE(Files::CreateDirectories(dir / "a/f"));
  EXPECT_TRUE(Files::Remove(dir / "a/f"));
  EXPECT_FALSE(Files::Exists(dir / "a/f"));
  EXPECT_TRUE(Files::Remove(dir / "a/f"));  // nothing there: done
  EXPECT_FALSE(Files::Remove(dir / "a"));   // not empty
  EXPECT_TRUE(Files::Exists(dir / "a"));
}

}  // namespace
