/*
 * Checks that engine log messages raised on any thread are handed to a script callback on the main
 * thread. HandleLog only queues an error or exception, and the next world step passes the queue to
 * the callback in order. One callback can be installed at a time, until Reset.
 */
#include <thread>

#include "client/script/ScriptErrorRelay.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class ScriptErrorRelayTest : public ScriptFixture {
 protected:
  void TearDown() override {
    // The relay may hold a function of the Lua state that the base teardown destroys, so it lets
    // go first.
    ScriptErrorRelay::Instance().Reset();
    ScriptFixture::TearDown();
  }
  // The chunk must return a function. LuaFunction takes its own reference from the top of the
  // stack, so the value can be popped straight after.
  engine::LuaFunction Callback(const std::string& code) {
    auto* state = LuaManager::Instance().state();
    EXPECT_EQ(state->Run(code, "=cb", nullptr), engine::LuaState::RunResult::Ok);
    engine::LuaFunction fn(state->L(), -1);
    lua_pop(state->L(), 1);
    return fn;
  }
};

TEST_F(ScriptErrorRelayTest, MessagesFromOtherThreadsReachTheScriptOnTheNextFrameInOrder) {
  Start({});
  auto& relay = ScriptErrorRelay::Instance();
  ASSERT_TRUE(relay.Install(Callback("got = {}; return function(...) got[#got + 1] = table.concat({...}, '|') end"), *world));
  // Refused while the first callback is installed; the nil check at the end shows that it never
  // ran.
  EXPECT_FALSE(relay.Install(Callback("return function() second = true end"), *world));
  std::thread worker([&] {
    relay.HandleLog("first", "stack", engine::LogType::Error);
    relay.HandleLog("ignored", "", engine::LogType::Warning);
    relay.HandleLog("second", "stack", engine::LogType::Exception);
  });
  // Joining first makes the count below definite: the error and the exception wait, and the
  // warning was dropped.
  worker.join();
  EXPECT_EQ(relay.PendingCount(), 2u);
  EXPECT_EQ(Eval("#got"), "0");  // nothing runs off the main thread
  Step();
  EXPECT_EQ(Eval("table.concat(got, ',')"), "first,second");
  EXPECT_EQ(Eval("second"), "nil");
}

TEST_F(ScriptErrorRelayTest, ResetForgetsTheCallback) {
  Start({});
  auto& relay = ScriptErrorRelay::Instance();
  ASSERT_TRUE(relay.Install(Callback("calls = 0; return function() calls = calls + 1 end"), *world));
  relay.Reset();
  // With no callback installed the message is not kept for a later one.
  relay.HandleLog("lost", "", engine::LogType::Error);
  Step();
  EXPECT_EQ(Eval("calls"), "0");
  EXPECT_TRUE(relay.Install(Callback("return function() calls = calls + 1 end"), *world));
}

}  // namespace
