// The sprite classes and the quadtree as scripts reach them.
#include "client/sprites/PathLine.h"
#include "client/sprites/RectsGroup.h"
#include "client/sprites/SpriteManager.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class SpriteBindingsTest : public ScriptFixture {
 protected:
  // The manager is reached through a static Instance(), so its sprites would carry over into the
  // next test. They are cleared here, before the base fixture takes its own state down.
  void TearDown() override {
    HelpLuaCommon::Sprites::SpriteManager::Instance()->Clear();
    ScriptFixture::TearDown();
  }
};

// Run returns the error text of a chunk, or an empty string when it succeeds, and Eval returns the
// value of an expression as text. Globals set in the first chunk, such as s and seq, stay readable
// by the later calls.
TEST_F(SpriteBindingsTest, SpritesAndSequencesFromScripts) {
  Start({});
  ASSERT_EQ(Run(R"(
    s = SpriteManager.Instance:CreateSprite()
    s:SetGrids(2, 3)
    s.QueueOffset = 2
    s.ShaderName = "Unlit/Texture"
    s.Color = Color(1, 0, 0, 0.5)
    s.Angle = 0.5
    s:FlipX(true)
    b = s:GetBounds()
    seq = SpriteManager.Instance:CreateSequentialSprite()
    seq.FrameDuration = 0.25
    seq.Loop = true
    ended = 0
    seq.finishHandler = function() ended = ended + 1 end
    grp = SpriteManager.Instance:CreateSequentialSpriteGroup()
  )"), "");
  // SetGrids(2, 3) gives 2 x 3 = 6 segments.
  EXPECT_EQ(Eval("s.Segments"), "6");
  EXPECT_EQ(Eval("s.QueueOffset"), "2");
  EXPECT_EQ(Eval("s.ShaderName"), "Unlit/Texture");
  EXPECT_EQ(Eval("s.Color.a"), "0.5");
  EXPECT_EQ(Eval("s.gameObject.name"), "Sprite");
  // The script sets a grid but no size, so the bounds taken at the end of the sprite's setup have
  // no width.
  EXPECT_EQ(Eval("b.size.x"), "0");
  EXPECT_EQ(Eval("seq.FrameDuration"), "0.25");
  // Only the duration, the loop flag and the handler have been set on seq. In that state the count
  // reads -1, not 0.
  EXPECT_EQ(Eval("seq.TotalCount"), "-1");
  EXPECT_EQ(Eval("seq.IsStoped"), "false");
  EXPECT_EQ(Eval("grp.Sprite.gameObject.name"), "Seq");
  EXPECT_NE(Run("s.Width = 3").find("property Width is read only"), std::string::npos);
  EXPECT_NE(Run("s:SetGrids('a')").find("No matched override function SetGrids to call"), std::string::npos);
  // The handler can be assigned from a script but not read back: reading it raises an error that
  // names the property.
  EXPECT_NE(Run("local x = seq.finishHandler").find("finishHandler"), std::string::npos);
}

TEST_F(SpriteBindingsTest, LinesGroupsRectanglesAndErrors) {
  Start({});
  ASSERT_EQ(Run(R"(
    line = PathLine.Create("line.mat", 1, 1, 1)
    line:InitiatePrepare()
    line:InitiateAdd(0, 0, 0)
    line:InitiateAdd(0, 0, 4)
    line:InitiatePush()
    line.Speed = 2
    line.Color = Color(0, 1, 0, 1)
    g = RectsGroup.Create("plain.mat", true, false, false)
    r = RectsMesh("ground.mat")
    r:Add(1, 0, 2, 4, 6)
  )"), "");
  EXPECT_EQ(Eval("line.active"), "true");
  // Two lines created with the same material and the same three numbers share one group, so the
  // comparison holds although the second line is a new call to Create.
  EXPECT_EQ(Eval("line.Group == PathLine.Create('line.mat', 1, 1, 1).Group"), "true");
  EXPECT_EQ(Eval("g.active"), "true");
  EXPECT_EQ(Eval("r.Segments"), "1");
  // Create also takes a group in place of a material name, but g was made with the flags true,
  // false, false and is refused for its missing texture coordinates.
  EXPECT_NE(Run("PathLine.Create(g, 1, 1, 1)").find("second texture coordinates"), std::string::npos);
  EXPECT_EQ(Run("r:Destroy()"), "");
  // The script's r still exists after Destroy, and using it gives an ordinary script error.
  EXPECT_NE(Run("r:Add(0, 0, 0, 1, 1)").find("RectsMesh.Add after Destroy"), std::string::npos);
}

TEST_F(SpriteBindingsTest, QuadtreeAndTintFromScripts) {
  Start({});
  ASSERT_EQ(Run(R"(
    t = QTree(0, 0, 100, 100, 25)
    t:AddRect(7, 10, 10, 20, 20)
    t:AddSegment(8, 0, 0, 10, 10)
    found = t:GetInterects(10, 10, 5, 5)
    go = engine.GameObject("tinted")
    tint = go:AddComponent("ColorSetter")
    tint.color = Color(1, 0, 0, 1)
    fake = go:AddComponent("FakeSprite3d")
    fake.LowY = 0.2
  )"), "");
  // Rectangle 7 starts at (10, 10) and segment 8 ends there, the same point the query names, so
  // both ids come back.
  EXPECT_EQ(Eval("#found .. ':' .. found[1] .. ',' .. found[2]"), "2:7,8");
  EXPECT_EQ(Eval("#t:RemoveInArea(0, 0, 100, 100)"), "2");
  EXPECT_EQ(Eval("tint.color.g"), "0");
  // Setting LowY leaves HighY at its default. That is 0.9 held as a float, which shows its
  // rounding once a script prints it as a double.
  EXPECT_EQ(Eval("fake.HighY"), "0.89999997615814");
  EXPECT_NE(Run("QTree(0, 0, 100, 100, 0)").find("New object failed."), std::string::npos);
}

// A line a script keeps in a table outlives its group; closing the script state at the end of
// the program frees it (before, nothing did, and the leak checker reported it at exit).
TEST_F(SpriteBindingsTest, ClosingTheScriptStateFreesTheLinesScriptsStillHold) {
  Start({});
  ASSERT_EQ(Run(R"(
    kept = { line = PathLine.Create("line.mat", 1, 1, 1) }
    kept.line:InitiatePrepare()
    kept.line:InitiateAdd(0, 0, 0)
    kept.line:InitiateAdd(0, 0, 4)
    kept.line:InitiatePush()
  )"), "");
  // Creating a second line with the same arguments is the way to reach the shared group. The size
  // check below shows that this line is not among the members, so front() is the script's line.
  auto* group = HelpLuaCommon::Sprites::PathLine::Create("line.mat", 1, 1, 1)->Group();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Members().size(), 1u);
  // A weak pointer lets the test watch the line without keeping it alive itself.
  std::weak_ptr<HelpLuaCommon::Sprites::Rects> line =
      static_cast<HelpLuaCommon::Sprites::Rects*>(group->Members().front())->weak_from_this();
  world->DestroyImmediate(group->gameObject());  // the world goes first at the end
  ASSERT_FALSE(line.expired());                 // the script's table still holds it
  LuaManager::Instance().CloseLuaState();
  EXPECT_TRUE(line.expired());
}

}  // namespace
