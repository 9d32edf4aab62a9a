/*
 * Checks coroutines that scripts start through their behaviour, and the reading of input from
 * scripts. Start runs in the first world step and launches the routine, which then goes on in
 * later steps according to what it yielded. The scripts record progress in globals, and the tests
 * step the world by fixed times and read those globals between steps.
 */
#include "client/script/LuaBehaviour.h"
#include "engine/input/Input.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class ScriptRoutinesTest : public ScriptFixture {};

TEST_F(ScriptRoutinesTest, RoutinesWaitAsTheyYield) {
  Start({{"Utils/LuaData", "return {}"},
         {"waits", R"(
            steps = {}
            local T = {}
            function T:Start()
              self.behaviour:StartCoroutine(function(tag)
                steps[#steps + 1] = tag .. '1'
                coroutine.yield(engine.WaitSeconds(1))
                steps[#steps + 1] = tag .. '2'
                coroutine.yield()
                steps[#steps + 1] = tag .. '3'
                coroutine.yield(engine.WaitFrameEnd())
                error('routine broke')
              end, 'r')
            end
            return T)"}});
  world->CreateGameObject("host")->AddComponent<HelpLuaCommon::LuaBehaviour>()->ChangeLua("waits");
  // The clock reads 0.4 after this step.
  world->Step(0.4);  // Start: runs to the first wait
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "r1");
  world->Step(0.4);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "r1");
  world->Step(0.4);  // 1.2 s: the second started at 0.4, so it ends at 1.4
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "r1");
  // Now at 1.6, past the end of the wait at 1.4, so the routine goes on and stops at the bare
  // yield.
  world->Step(0.4);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "r1,r2");
  // A bare yield lasts one frame, so the next step adds r3.
  world->Step(0.4);
  EXPECT_EQ(Eval("table.concat(steps, ',')"), "r1,r2,r3");
  world->Step(0.4);
  EXPECT_TRUE(Logged(LogLevel::Error, "routine broke"));
  world->Step(0.4);  // the failed routine is gone; the frame goes on
}

TEST_F(ScriptRoutinesTest, RoutinesStopWithTheirHost) {
  Start({{"Utils/LuaData", "return {}"},
         {"loop", "return { Start = function(self) self.behaviour:StartCoroutine(function() "
                  "while true do ticks = (ticks or 0) + 1 coroutine.yield() end end) end }"}});
  // Starting the script only schedules its Start; ticks stays unset until the first step.
  auto* go = world->CreateGameObject("host");
  go->AddComponent<HelpLuaCommon::LuaBehaviour>()->ChangeLua("loop");
  world->Step(0.1);
  world->Step(0.1);
  EXPECT_EQ(Eval("ticks"), "2");
  world->Destroy(go);
  world->Step(0.1);
  world->Step(0.1);
  // Destroy takes effect during the next step, not at once: the routine ticks one last time there,
  // going from 2 to 3, and the step after adds nothing.
  EXPECT_EQ(Eval("ticks"), "3");
}

// No touch or key is given, so these are the resting values; the mouse only has to have a numeric
// position.
TEST_F(ScriptRoutinesTest, InputIsReadable) {
  Start({});
  EXPECT_EQ(Eval("engine.Input.touchCount"), "0");
  EXPECT_EQ(Eval("engine.Input.GetKey(engine.KeyCode.Space)"), "false");
  EXPECT_EQ(Eval("type(engine.Input.mousePosition.x)"), "number");
}

}  // namespace
