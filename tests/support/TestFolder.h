#pragma once
// A temporary folder for one test, named after the test that made it: removed with everything in
// it when the test passed, kept and its path printed when the test failed, so the files can be
// looked at. Made outside any test (a program-wide scratch folder) it is kept when any test of
// the program failed.
//
//   TestFolder dir("bundle");
//   Write(dir / "a.txt", ...);           // dir / name is a std::filesystem::path
//   Open(dir.string() + "/b");           // dir converts to const std::filesystem::path&
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class TestFolder {
 public:
  explicit TestFolder(std::string_view tag = "test") {
    static std::atomic<int> counter{0};
    std::string name(tag);
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
      name += std::string("-") + info->test_suite_name() + "." + info->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    if (name.size() > 160) name.resize(160);  // parameterised names can be long; a file name is not
    name += "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    if (Failed()) {
      std::printf("kept the test's files in %s\n", path_.c_str());
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string string() const { return path_.string(); }

 private:
  static bool Failed() {
    auto* unit = ::testing::UnitTest::GetInstance();
    if (unit->current_test_info()) return ::testing::Test::HasFailure();
    return unit->failed_test_count() > 0 || unit->ad_hoc_test_result().Failed();
  }

  std::filesystem::path path_;
};
