#include <cstring>

#include "client/input/IA_OnePointClick.h"
#include "client/input/IA_OnePointDrag.h"
#include "client/input/IA_TwoPointDrag.h"
#include "client/input/InputActionID.h"
#include "client/script/ClickButton.h"
#include "client/script/LuaBehaviour.h"
#include "client/script/SimpleInputHandler.h"
#include "engine/assets/SceneDocument.h"
#include "tests/client/script/ScriptTestSupport.h"

using HelpLuaCommon::LuaBehaviour;
using script_test::ScriptFixture;

namespace {

class ButtonsAndInputTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Start({{"Utils/LuaData", "return {}"},
           {"gestures", R"(
              got = {}
              local T = {}
              local function note(...) got[#got + 1] = table.concat({...}, ' ') end
              function T:Click(x, y) note('Click', x, y) end
              function T:Drag(x, y) note('Drag', x, y) end
              function T:DragExit() note('DragExit') end
              function T:Click2(...) note('Click2', select('#', ...)) end
              function T:Drag2(a, b, c, d) note('Drag2', a, b, c, d) end
              return T)"},
           {"panel", "return { Pressed = function(self, ...) pressed = select('#', ...) end }"},
           {"fields", "return {}"}});
  }
};

TEST_F(ButtonsAndInputTest, GesturesBecomeScriptCalls) {
  auto* go = world->CreateGameObject("input");
  go->SetActive(false);
  auto* h = go->AddComponent<SimpleInputHandler>();
  h->lua = "gestures";
  go->SetActive(true);
  auto click = std::make_shared<IA_OnePointClick>();
  click->pos = {10.5f, 20};
  h->AddInputAction(click);
  auto drag = std::make_shared<IA_OnePointDrag>();
  drag->pos = {1, 2};
  h->AddInputAction(drag);
  h->AddInputAction(std::make_shared<InputAction>(InputActionID::IA_ONEPOINT_DRAG_EXIT));
  h->AddInputAction(std::make_shared<InputAction>(InputActionID::IA_TWOPOINT_CLICK));
  auto drag2 = std::make_shared<IA_TwoPointDrag>();
  drag2->pos0 = {1, 2};
  drag2->pos1 = {3, 4};
  h->AddInputAction(drag2);
  h->AddInputAction(std::make_shared<InputAction>(InputActionID::IA_ONEPOINT_DOUBLECLICK));
  h->AddInputAction(std::make_shared<InputAction>(99));
  EXPECT_EQ(Eval("table.concat(got, ',')"), "Click 10.5 20,Drag 1 2,DragExit,Click2 0,Drag2 1 2 3 4");
}

TEST_F(ButtonsAndInputTest, ClickButtonCallsTheBehaviourOrTheGlobal) {
  auto* panel = world->CreateGameObject("panel")->AddComponent<LuaBehaviour>();
  panel->ChangeLua("panel");
  auto* button = world->CreateGameObject("button")->AddComponent<ClickButton>();
  button->OnClick();  // no function name: nothing
  button->luaFunction = "Pressed";
  button->luaBehaviour = panel;
  button->OnClick();
  EXPECT_EQ(Eval("pressed"), "0");
  auto* state = LuaManager::Instance().state();
  state->Run("Menu = { Open = function() opened = true end }", "=g", nullptr);
  lua_pop(state->L(), 1);
  auto* global = world->CreateGameObject("close")->AddComponent<CloseButton>();
  global->luaFunction = "Menu.Open";
  global->OnClick();
  EXPECT_EQ(Eval("opened"), "true");
  EXPECT_EQ(Eval("engine.GameObject.Find('close'):GetComponent('CloseButton').luaFunction"), "Menu.Open");
}

int32_t Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST_F(ButtonsAndInputTest, SchemaFieldsRoundTripThroughDocuments) {
  auto* root = world->CreateGameObject("Root");
  auto* target = world->CreateGameObject("Target", root->transform());
  auto* b = root->AddComponent<LuaBehaviour>();
  b->lua = "fields";
  b->schema = {"int hp", "float speed", "string title", "GameObject target"};
  b->ints = {7, Bits(2.5f)};
  b->strings = {"hero"};
  b->items = {engine::Ref<engine::Object>(target)};
  auto doc = engine::SceneDocument::Capture({root});
  std::string text = doc.ToJson();
  auto parsed = engine::SceneDocument::Parse(text);
  ASSERT_TRUE(parsed);
  engine::SceneDocument::BuildOptions options;
  auto roots = parsed->Build(*world, options);
  ASSERT_EQ(roots.size(), 1u);
  auto* copy = roots[0]->GetComponent<LuaBehaviour>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->schema, b->schema);
  EXPECT_EQ(copy->ints, b->ints);
  EXPECT_EQ(copy->strings, b->strings);
  ASSERT_EQ(copy->items.size(), 1u);
  EXPECT_EQ(copy->items[0].Get(), roots[0]->transform()->GetChild(0)->gameObject());
  auto* state = LuaManager::Instance().state();
  copy->LuaTable().Push(state->L());
  lua_setglobal(state->L(), "t");
  EXPECT_EQ(Eval("t.hp .. ' ' .. t.speed .. ' ' .. t.title .. ' ' .. t.target.name"), "7 2.5 hero Target");
  EXPECT_EQ(engine::SceneDocument::Capture({roots[0]}).json()["objects"], doc.json()["objects"]);
}

}  // namespace
