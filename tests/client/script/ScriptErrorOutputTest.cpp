// A script's errors reach standard error even with logging off: one block naming the file and
// the line, with a traceback that reads like the script.
#include <gtest/gtest.h>

#include "client/script/MyLuaTable.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class ScriptErrorOutputTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // Comes after the base setup. Only the logger's own output is turned off; the fixture's
    // listener still receives lines, which the later Logged check relies on.
    Logger::Configure("off");
  }
  // The search resumes one character after each match, so overlapping matches count too.
  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(ScriptErrorOutputTest, SyntaxErrorIsOneBlockNamingFileAndLine) {
  Start({{"Broken", "local Game = {}\nfunction Game:Start()\n  local x = = 1\nend\nreturn Game\n"}});
  // The constructor is what compiles the script, so the capture must begin before it.
  testing::internal::CaptureStderr();
  HelpLuaCommon::MyLuaTable table("Broken");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(table.table());
  EXPECT_EQ(Occurrences(err, "script error: "), 1u) << err;
  EXPECT_NE(err.find("script error: Broken.lua:3: unexpected symbol near '='"), std::string::npos) << err;
  // Lua shows a chunk named by its source text as [string "..."]; the block must carry the file
  // name instead.
  EXPECT_EQ(err.find("[string"), std::string::npos) << err;
}

TEST_F(ScriptErrorOutputTest, NilIndexIsOneBlockWithACleanTraceback) {
  Start({{"Game", "local Game = {}\nfunction Game:Start()\n  local missing = nil\n  return missing.field\nend\nreturn Game\n"}});
  // Built before the capture starts, so only the output of the failing call is examined.
  HelpLuaCommon::MyLuaTable table("Game");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(table.CallMethod("Start"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(err, "script warning: "), 1u) << err;
  EXPECT_EQ(err.find("script warning: Game.lua:4: attempt to index local 'missing' (a nil value)\nstack traceback:\n\tGame.lua:4: in function"),
            0u)
      << err;
  EXPECT_EQ(err.find("Lua (at"), std::string::npos) << err;
  // The log keeps its own text for the same failure.
  EXPECT_TRUE(Logged(LogLevel::Warning, "Game.lua:4: attempt to index local 'missing'"));
}

TEST_F(ScriptErrorOutputTest, RequiredModulesAndPrinterrorReachTheTerminal) {
  Start({{"common/util", "return { f = function() return nil + 1 end }"}});
  testing::internal::CaptureStderr();
  // The error goes back to the caller and also reaches standard error, where it is checked below.
  EXPECT_NE(Run("require('common.util').f()"), "");
  Run("printerror('custom', 'failure')");
  Run("warn('careful')");
  const std::string err = testing::internal::GetCapturedStderr();
  // The chunk carries the name given to require, with its dot, and not a file path.
  EXPECT_NE(err.find("script error: common.util:1: attempt to perform arithmetic on a nil value"), std::string::npos) << err;
  // The arguments are joined by four spaces into one line.
  EXPECT_NE(err.find("script error: custom    failure\n"), std::string::npos) << err;
  EXPECT_NE(err.find("script warning: careful\n"), std::string::npos) << err;
}

TEST_F(ScriptErrorOutputTest, ALoggedLevelShowsTheBlockOnce) {
  // With warnings enabled the logger has output of its own, so the same failure could appear
  // twice.
  Logger::Configure("warning");
  Start({{"Game", "return { Start = function(self) error('broke') end }"}});
  HelpLuaCommon::MyLuaTable table("Game");
  testing::internal::CaptureStderr();
  table.CallMethod("Start");
  const std::string err = testing::internal::GetCapturedStderr();
  // The logging level is shared by the whole process, so it is put back before the checks.
  Logger::Configure("off");
  EXPECT_EQ(Occurrences(err, "broke"), 1u) << err;
  EXPECT_EQ(Occurrences(err, "script warning: Game.lua:1: broke"), 1u) << err;
}

}  // namespace
