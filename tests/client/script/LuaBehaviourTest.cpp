#include <cstring>

#include "client/script/LuaBehaviour.h"
#include "engine/render/Texture2D.h"
#include "tests/client/script/ScriptTestSupport.h"

using HelpLuaCommon::LuaBehaviour;
using HelpLuaCommon::MyLuaTable;
using script_test::ScriptFixture;

namespace {

constexpr const char* kRecorder = R"(
local T = {}
journal = journal or {}
local function note(s) journal[#journal + 1] = s end
function T:Awake() note("Awake") end
function T:OnEnable() note("OnEnable") end
function T:Start() note("Start") end
function T:Update() note("Update") end
function T:LateUpdate() note("LateUpdate") end
function T:OnDisable() note("OnDisable") end
function T:OnDestroy() note("OnDestroy") end
function T:OnApplicationPause(p) note("Pause:" .. tostring(p)) end
return T
)";

class LuaBehaviourTest : public ScriptFixture {
 protected:
  std::string Journal() { return Eval("table.concat(journal or {}, ',')"); }
  void ClearJournal() { LuaManager::Instance().state()->SetGlobalString("journal", ""), Eval("(function() journal = {} end)()"); }
  LuaBehaviour* Attach(const std::string& path, bool active = true) {
    auto* go = world->CreateGameObject("obj");
    if (!active) go->SetActive(false);
    auto* b = go->AddComponent<LuaBehaviour>();
    b->ChangeLua(path);
    return b;
  }
};

TEST_F(LuaBehaviourTest, LifecycleMomentsAreForwarded) {
  Start({{"rec", kRecorder}, {"Utils/LuaData", "return {}"}});
  auto* go = world->CreateGameObject("obj");
  go->SetActive(false);
  auto* b = go->AddComponent<LuaBehaviour>();
  b->lua = "rec";
  go->SetActive(true);
  EXPECT_EQ(Journal(), "Awake,OnEnable");
  Step();
  EXPECT_EQ(Journal(), "Awake,OnEnable,Start,Update,LateUpdate");
  world->SendApplicationPause(true);
  EXPECT_EQ(Eval("journal[#journal]"), "Pause:true");
  engine::Ref<LuaBehaviour> ref(b);
  world->Destroy(go);
  Step();
  EXPECT_EQ(Eval("journal[#journal - 1] .. journal[#journal]"), "OnDisableOnDestroy");
  EXPECT_FALSE(ref);
}

TEST_F(LuaBehaviourTest, EmptyScriptGetsTheDefaultWithoutFrameCalls) {
  Start({{"Utils/LuaData", "return { Update = function() updates = (updates or 0) + 1 end }"}});
  auto* b = world->CreateGameObject("obj")->AddComponent<LuaBehaviour>();
  EXPECT_EQ(b->lua, "Utils/LuaData");
  EXPECT_TRUE(b->scriptTable && b->scriptTable->table());
  Step(3);
  EXPECT_EQ(Eval("updates"), "nil");
}

TEST_F(LuaBehaviourTest, ChangeLuaReplacesTheTableAndRunsAwake) {
  Start({{"rec", kRecorder}, {"Utils/LuaData", "return { Awake = function() defaultAwake = true end }"}});
  Attach("rec");
  EXPECT_EQ(Eval("defaultAwake"), "true");
  EXPECT_EQ(Journal(), "Awake");
}

TEST_F(LuaBehaviourTest, FailingMethodsAreWarningsAndTheFrameGoesOn) {
  Start({{"bad", "return { Update = function(self) error('update broke') end }"},
         {"Utils/LuaData", "return {}"},
         {"good", "return { Update = function(self) goodUpdates = (goodUpdates or 0) + 1 end }"}});
  Attach("bad");
  Attach("good");
  Step(2);
  EXPECT_EQ(Eval("goodUpdates"), "2");
  bool found = false;
  for (auto& l : log)
    if (l.level == LogLevel::Warning && l.text.find("update broke") != std::string::npos &&
        l.text.find("\nLua (at ") != std::string::npos)
      found = true;
  EXPECT_TRUE(found);
}

TEST_F(LuaBehaviourTest, MethodLookupsAreCachedIncludingMisses) {
  Start({{"t", "T = T or {}; return T"}});
  MyLuaTable table("t");
  EXPECT_FALSE(table.CallMethod("Late"));
  Eval("(function() T.Late = function() return 5 end end)()");
  EXPECT_FALSE(table.CallMethod("Late"));
  MyLuaTable fresh("t");
  EXPECT_TRUE(fresh.CallMethod("Late"));
  fresh.Dispose();
  EXPECT_TRUE(fresh.disposed());
  EXPECT_EQ(fresh.GetTableRef(), LUA_NOREF);
}

TEST_F(LuaBehaviourTest, FormatExceptionText) {
  EXPECT_EQ(MyLuaTable::FormatException({"boom", "where12"}), "boom\nLua (at where)");
  EXPECT_EQ(MyLuaTable::FormatException({"boom", ""}), "boom\nLua (at <no source>)");
}

int32_t Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST_F(LuaBehaviourTest, SchemaValuesReachTheTable) {
  Start({{"s", "return {}"}, {"Utils/LuaData", "return {}"}});
  auto* go = world->CreateGameObject("obj");
  go->SetActive(false);
  auto* b = go->AddComponent<LuaBehaviour>();
  b->lua = "s";
  b->schema = {"int hp", "float speed", "bool alive", "string title", "int  spaced", "LuaTable friend"};
  b->ints = {7, Bits(2.5f), 1};
  b->strings = {"hero"};
  go->SetActive(true);
  auto* state = LuaManager::Instance().state();
  b->scriptTable->table().Push(state->L());
  lua_setglobal(state->L(), "t");
  EXPECT_EQ(Eval("t.hp"), "7");
  EXPECT_EQ(Eval("t.speed"), "2.5");
  EXPECT_EQ(Eval("t.alive"), "true");
  EXPECT_EQ(Eval("t.title"), "hero");
  EXPECT_EQ(Eval("t.spaced"), "nil");
  EXPECT_EQ(Eval("t.friend"), "nil");
  b->SetValue("hp", 9);
  EXPECT_EQ(Eval("t.hp"), "9");
  EXPECT_EQ(b->ints[0], 9);
}

TEST_F(LuaBehaviourTest, LuaTableFieldsHandOtherBehavioursTables) {
  Start({{"s", "return {}"}, {"other", "return { id = 'other' }"}, {"Utils/LuaData", "return {}"}});
  auto* friendGo = world->CreateGameObject("friend");
  friendGo->AddComponent<LuaBehaviour>()->ChangeLua("other");
  auto* go = world->CreateGameObject("obj");
  go->SetActive(false);
  auto* b = go->AddComponent<LuaBehaviour>();
  b->lua = "s";
  b->schema = {"LuaTable friend"};
  b->items = {engine::Ref<engine::Object>(friendGo)};
  go->SetActive(true);
  auto* state = LuaManager::Instance().state();
  b->scriptTable->table().Push(state->L());
  lua_setglobal(state->L(), "t");
  EXPECT_EQ(Eval("t.friend.id"), "other");
}

TEST_F(LuaBehaviourTest, SchemaChangesKeepValuesByNameAndType) {
  auto* b = world->CreateGameObject("obj")->AddComponent<LuaBehaviour>();
  b->schema = {"int a", "int b"};
  b->ints = {1, 2};
  b->UpdateSchema();
  b->schema = {"int b", "float a"};
  b->UpdateSchema();
  EXPECT_EQ(b->ints, (std::vector<int32_t>{2, 0}));
  auto fields = b->GetFakeFields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "b");
  EXPECT_EQ(fields[1].type, "float");
  b->schema = {"Nonsense x"};
  try {
    b->UpdateSchema();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Not support type: Nonsense");
  }
}

TEST_F(LuaBehaviourTest, SchemaFieldsMayNameEngineAssetTypes) {
  Start({{"s", "return {}"}, {"Utils/LuaData", "return {}"}});
  auto texture = engine::Texture2D::Create(2, 2);
  auto* go = world->CreateGameObject("obj");
  go->SetActive(false);
  auto* b = go->AddComponent<LuaBehaviour>();
  b->lua = "s";
  b->schema = {"Texture2D icon", "engine.Material look", "AudioClip hit", "Shader shade", "TextResource notes", "Font face",
               "Mesh shape", "int hp"};
  b->items = {engine::Ref<engine::Object>(texture.get())};
  b->ints = {4};
  go->SetActive(true);
  auto fields = b->GetFakeFields();
  ASSERT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields[0].name, "icon");
  EXPECT_EQ(fields[7].name, "hp");
  auto* state = LuaManager::Instance().state();
  b->scriptTable->table().Push(state->L());
  lua_setglobal(state->L(), "t");
  EXPECT_EQ(Eval("t.hp"), "4");
  EXPECT_EQ(Eval("t.icon.width"), "2");
  EXPECT_EQ(Eval("t.look"), "nil");
}

}  // namespace
