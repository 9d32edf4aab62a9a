/*
 * Checks the process-wide logger: level filtering, output to a file, level names and listeners.
 * Its state outlives a single test, so each test begins with Reset and then sets up just the
 * outputs it needs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/util/Logger.h"
#include "tests/support/TestFolder.h"

namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Logger, SilentUntilConfiguredThenFiltersByLevel) {
  Logger::Reset();
  const TestFolder dir("logger");
  const auto file = dir / "test.log";
  Logger::Log("before");  // nothing is set up, nothing is written
  ASSERT_TRUE(Logger::Configure("warning"));
  ASSERT_TRUE(Logger::AddFile(file.string()));
  Logger::Log("hidden info");
  // Highlighted lines are filtered too: at level warning this one is dropped like plain info.
  Logger::LogCyan("hidden highlight");
  Logger::LogWarning("shown warning");
  Logger::LogException("shown exception");
  Logger::Reset();
  std::string text = readFile(file);
  EXPECT_EQ(text.find("before"), std::string::npos);
  // Both filtered texts contain this word, so one search covers them.
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("shown warning"), std::string::npos);
  EXPECT_NE(text.find("shown exception"), std::string::npos);
}

TEST(Logger, FileHoldsEachLineWithoutShutdown) {
  Logger::Reset();
  const TestFolder dir("logger-flush");
  const auto file = dir / "live.log";
  ASSERT_TRUE(Logger::Configure("info"));
  ASSERT_TRUE(Logger::AddFile(file.string()));
  Logger::Log("first line");
  EXPECT_NE(readFile(file).find("first line"), std::string::npos);  // read while the logger lives
  Logger::LogError("second line");
  EXPECT_NE(readFile(file).find("second line"), std::string::npos);
  Logger::Reset();
}

TEST(Logger, UnknownLevelNameChangesNothing) {
  Logger::Reset();
  // An unknown name is reported through the return value, not by an exception.
  EXPECT_FALSE(Logger::Configure("loud"));
  LogLevel level;
  EXPECT_TRUE(Logger::ParseLevel("error", level));
  EXPECT_EQ(level, LogLevel::Error);
}

TEST(Logger, ListenersSeeEveryLine) {
  Logger::Reset();
  std::vector<std::string> seen;
  // No Configure call is needed for a listener to receive lines. It captures seen by reference, so
  // it must be removed before seen goes out of scope.
  int id = Logger::AddListener([&](LogLevel, std::string_view t) { seen.emplace_back(t); });
  Logger::LogGreen("a");
  Logger::LogError("b");
  Logger::RemoveListener(id);
  Logger::Log("c");
  // Listeners get the bare text, without level or colour marks, and "c" came after the removal.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
