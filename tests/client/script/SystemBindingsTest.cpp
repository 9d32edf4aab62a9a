/*
 * Runs short Lua expressions against the date, file, translation, sound and resource classes to
 * check that scripts find them under their names. Values are compared as text through Eval, while
 * wrong uses, such as writing a read-only property, must come back as error text from Run.
 */
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class SystemBindingsTest : public ScriptFixture {
 protected:
  // Hides the inherited Run and goes to the Lua state directly. A successful chunk leaves one
  // value on the stack, which must be popped or it would pile up over the calls; a failed one
  // returns early with its message.
  std::string Run(const std::string& code) {
    std::string error;
    auto* state = LuaManager::Instance().state();
    if (state->Run(code, "=test", &error) != engine::LuaState::RunResult::Ok) return error;
    lua_pop(state->L(), 1);
    return "";
  }
};

TEST_F(SystemBindingsTest, SystemClassesAreReachableUnderTheirNames) {
  Start({});
  EXPECT_EQ(Eval("type(HelpLuaCommon.DateTimeUtility)"), "table");
  EXPECT_EQ(Eval("HelpLuaCommon.DateTimeUtility.PassedTime(os.time() - 5) >= 5"), "true");
  EXPECT_EQ(Eval("HelpLuaCommon.DateTimeUtility() ~= nil"), "true");
  EXPECT_EQ(Eval("IOUtils.DirectoryExists('/')"), "true");
  EXPECT_EQ(Eval("type(TranslateApi.TK('a', '1.2', 'x'))"), "string");
  EXPECT_EQ(Eval("SoundManager.Instance"), "nil");  // until a manager component exists
  EXPECT_EQ(Eval("ResManager.Instance"), "nil");
  EXPECT_EQ(Run("g = ImageResGroup({}, 1)"), "");
  EXPECT_EQ(Eval("g.Groups"), "1");
  EXPECT_NE(Run("g.Groups = 2").find("property Groups is read only"), std::string::npos);
  // No constructor takes these three arguments, so the call is refused by name.
  EXPECT_NE(Run("ImageResGroup(1, 2, 3)").find("No matched override function New to call"), std::string::npos);
  EXPECT_EQ(Eval("type(Lua.AttachLua)"), "function");
  EXPECT_EQ(Eval("type(ClickButton.__parent)"), "table");
}

}  // namespace
