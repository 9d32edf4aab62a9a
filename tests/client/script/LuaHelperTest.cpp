/*
 * Drives the script helper functions of Lua both straight from C++ and from script code, against
 * live engine objects in the fixture's world. SetUp starts the script state with three small
 * modules, and the tests then attach those to objects, move transforms, fit colliders, scale
 * textures and ask for device facts. Run executes a chunk and gives its error text, while the
 * fixture's Eval turns one expression into text. Both work on the same Lua state, so a global set
 * by one Run can be read by a later Eval in the same test.
 */
#include <cmath>
#include <map>

#include "client/script/Lua.h"
#include "client/script/LuaBehaviour.h"
#include "client/util/MathUtils.h"
#include "engine/android/AndroidBridge.h"
#include "engine/android/FakeBridgeClass.h"
#include "engine/device/Device.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/core/LayerNames.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "tests/client/script/ScriptTestSupport.h"

using script_test::ScriptFixture;

namespace {

class LuaHelperTest : public ScriptFixture {
 protected:
  void SetUp() override {
    // The base must run first: it makes the world and sets the bundle source from which Start
    // reads.
    ScriptFixture::SetUp();
    // The probe script sets awoken in its Awake, so a test can tell that the script was really
    // started and not just loaded.
    Start({{"Utils/LuaData", "return {}"}, {"probe", "return { kind = 'probe', Awake = function(self) self.awoken = true end }"},
           {"other", "return { kind = 'other' }"}});
  }
  // Gives "" on success, so a test can compare against "" and see the Lua error text when the
  // chunk fails.
  std::string Run(const std::string& code) {
    std::string error;
    auto* state = LuaManager::Instance().state();
    if (state->Run(code, "=test", &error) != engine::LuaState::RunResult::Ok) return error;
    // A chunk that ran leaves one value on the stack; popping it keeps the stack level between
    // calls.
    lua_pop(state->L(), 1);
    return "";
  }
};

TEST_F(LuaHelperTest, EngineClassesAreReachableAfterImport) {
  EXPECT_EQ(Run(R"(
    import('engine')
    local go = GameObject('hero')
    go.transform.position = Vector3(1, 2, 3)
    local child = GameObject('hand')
    child.transform:SetParent(go.transform)
    assert(child.transform.parent == go.transform)
    assert(go.transform.childCount == 1)
    assert(go.transform.position.y == 2)
    assert(GameObject.Find('hero') == go)
    assert(rawget(GameObject, '__parent') == engine.Object)
    go.name = 'renamed'
    assert(go.name == 'renamed')
  )"), "");
  // The name set from the script must have reached the C++ object, so the world finds it under the
  // new name.
  EXPECT_NE(world->Find("renamed"), nullptr);
}

// Numbers, text, vectors and plain tables count as null here. Only a live engine object, or the
// table of a script whose object is alive, gives false.
TEST_F(LuaHelperTest, IsNullCases) {
  auto* go = world->CreateGameObject("target");
  auto* b = go->AddComponent<HelpLuaCommon::LuaBehaviour>();
  b->ChangeLua("probe");
  EXPECT_EQ(Eval("Lua.IsNull(1)"), "true");
  EXPECT_EQ(Eval("Lua.IsNull('text')"), "true");
  EXPECT_EQ(Eval("Lua.IsNull(nil)"), "true");
  EXPECT_EQ(Eval("Lua.IsNull(Vector3.zero)"), "true");
  EXPECT_EQ(Eval("Lua.IsNull({})"), "true");
  EXPECT_EQ(Eval("Lua.IsNull(engine.GameObject.Find('target'))"), "false");
  EXPECT_EQ(Run("t = Lua.GetLua(engine.GameObject.Find('target'))"), "");
  // Without a single world step this gives 'probe' followed by 'true', so Awake has already run by
  // the time ChangeLua returns.
  EXPECT_EQ(Eval("t.kind .. tostring(t.awoken)"), "probetrue");
  EXPECT_EQ(Eval("Lua.IsNull(t)"), "false");
  // Taken while the object is alive, so the script goes on holding a reference after the object is
  // destroyed.
  EXPECT_EQ(Run("g = t.gameObject"), "");
  world->DestroyImmediate(go);
  EXPECT_EQ(Eval("Lua.IsNull(t)"), "true");
  EXPECT_EQ(Eval("Lua.IsNull(g)"), "true");
}

// AttachLua gives an object without a behaviour one that runs the script. SetLua swaps the script
// of a behaviour already there, and on an object without one it logs an error and gives nil.
TEST_F(LuaHelperTest, AttachAndSetLua) {
  world->CreateGameObject("a");
  EXPECT_EQ(Eval("Lua.AttachLua('probe', engine.GameObject.Find('a')).kind"), "probe");
  EXPECT_EQ(Eval("Lua.SetLua('other', engine.GameObject.Find('a')).kind"), "other");
  world->CreateGameObject("plain");
  EXPECT_EQ(Eval("Lua.SetLua('other', engine.GameObject.Find('plain'))"), "nil");
  EXPECT_TRUE(Logged(LogLevel::Error, "LuaBehaviour.SetLua error! No LuaBehaviour in:plain"));
  EXPECT_EQ(Eval("Lua.AttachLua('probe', nil)"), "nil");
}

TEST_F(LuaHelperTest, ADestroyedObjectHasNoScript) {
  auto* go = world->CreateGameObject("gone");
  go->AddComponent<HelpLuaCommon::LuaBehaviour>()->ChangeLua("probe");
  // The lookup has to come before the destroy; afterwards the global still refers to the dead
  // object, which is the case under test.
  EXPECT_EQ(Run("gone = engine.GameObject.Find('gone')"), "");
  world->DestroyImmediate(go);
  for (const char* call : {"Lua.GetLua(gone)", "Lua.AttachLua('probe', gone)", "Lua.SetLua('other', gone)"})
    EXPECT_EQ(Eval(call), "nil") << call;
}

// The setters run in sequence on one transform, so the final rotation shows what the later call
// does to the earlier one.
TEST_F(LuaHelperTest, TransformSetters) {
  auto* go = world->CreateGameObject("t");
  EXPECT_EQ(Run(R"(
    local go = engine.GameObject.Find('t')
    Lua.SetGameObjectPosition(go, 1, 2, 3)
    Lua.SetTransformLocalEulerAngles(go.transform, 10, 20, 30)
    Lua.SetTransformLocalRotationY(go.transform, 45)
    Lua.SetGameObjectScale(go, 2, 2, 2)
  )"), "");
  auto* t = go->transform();
  EXPECT_FLOAT_EQ(t->position().z, 3);
  glm::vec3 e = t->localEulerAngles();
  // The Euler angles were 10, 20, 30 before SetTransformLocalRotationY; reading 0, 45, 0 shows
  // that it replaces the whole rotation and does not keep x and z.
  EXPECT_NEAR(e.x, 0, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
  EXPECT_FLOAT_EQ(t->localScale().x, 2);
  // The angle comes first and the axis after it: 90 degrees about (0, 0, 5). The axis need not
  // have length one, as z still reads 90.
  EXPECT_EQ(Run("Lua.SetTransformRotatioAngleAxis(engine.GameObject.Find('t').transform, 90, 0, 0, 5)"), "");
  EXPECT_NEAR(t->eulerAngles().z, 90, 1e-3);
}

// A value drawn between -3 and 3 and cut toward zero lands on -2 to 2. Zero collects everything
// between -1 and 1, twice the width of any other result, so of 6000 draws about 2000 are 0 and
// about 1000 are 1.
TEST_F(LuaHelperTest, RandomIntTruncatesTowardZero) {
  MathUtils::Seed(7);
  std::map<int, int> counts;
  for (int i = 0; i < 6000; ++i) {
    double v = Lua::RandomInt(-3, 3);
    EXPECT_EQ(v, std::trunc(v));
    counts[static_cast<int>(v)]++;
  }
  EXPECT_EQ(counts.count(-3), 0u);
  EXPECT_EQ(counts.count(3), 0u);
  // With about 2000 against 1000 expected, asking for more than one and a half times leaves room
  // for chance but fails if rounding were even.
  EXPECT_GT(counts[0], counts[1] * 3 / 2);
  EXPECT_GT(counts[-2], 0);
  for (int i = 0; i < 200; ++i) {
    float f = Lua::RandomFloat(1, 2);
    EXPECT_TRUE(f >= 1 && f <= 2);
  }
}

// The collider is sized in the parent's local space, so the world size of what the children show
// is divided by the parent's scale, axis by axis.
TEST_F(LuaHelperTest, AutoScaleColliderFitsTheChildrensBounds) {
  auto* go = world->CreateGameObject("box");
  go->transform()->SetLocalScale({2, 0, 1});
  auto* box = go->AddComponent<engine::BoxCollider>();
  auto* child = world->CreateGameObject("shown", go->transform());
  child->transform()->SetLocalScale({1, 1, 1});
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{-2, -2, -2}, {2, 2, 2}});
  child->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  child->AddComponent<engine::MeshRenderer>();
  // The child's world box: x is scaled by 2, y flattened to 0 by the parent.
  Lua::AutoScaleCollider(box);
  glm::vec3 shown = engine::Bounds::OfRenderer(*child->GetComponent<engine::MeshRenderer>()).size();
  // The mesh is 4 wide and the parent doubles it, so the world width is 8 and the local size is 8
  // / 2 = 4.
  EXPECT_NEAR(box->size().x, shown.x / 2, 1e-4);
  EXPECT_NEAR(box->size().y, shown.y, 1e-4);  // scale 0 divides by 1
  EXPECT_NEAR(box->size().z, shown.z, 1e-4);
  // An object that shows something itself is left alone.
  box->SetSize({9, 9, 9});
  go->AddComponent<engine::MeshRenderer>();
  Lua::AutoScaleCollider(box);
  EXPECT_FLOAT_EQ(box->size().x, 9);
}

// Three colliders separate the two conditions: one in reach, one too far away, and one in reach
// but on another layer.
TEST_F(LuaHelperTest, OverlapSphereFindsCollidersOnOneLayer) {
  int layer = engine::LayerNames::NameToLayer("Default");
  ASSERT_GE(layer, 0);
  auto* near = world->CreateGameObject("near");
  near->AddComponent<engine::BoxCollider>();
  // The box is centred exactly one unit from the query point, so with radius 1 it overlaps the
  // sphere.
  near->transform()->SetPosition({1, 0, 0});
  auto* far = world->CreateGameObject("far");
  far->AddComponent<engine::BoxCollider>();
  far->transform()->SetPosition({10, 0, 0});
  auto* other = world->CreateGameObject("otherLayer");
  other->AddComponent<engine::BoxCollider>();
  // Picks a layer that differs from Default whatever its number is. This object is never moved, so
  // only its layer can keep it out of the hits.
  other->SetLayer(layer == 5 ? 6 : 5);
  auto* centre = world->CreateGameObject("centre");
  auto hits = Lua::GetOverlapSphereByPhysics(centre->transform(), 1.0f, "Default");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->gameObject(), near);
  EXPECT_EQ(Eval("#Lua.GetOverlapSphereByPhysics(engine.GameObject.Find('centre').transform, 1, 'Default')"), "1");
}

// The line sits on the object itself, but the trail and the particles sit on an inactive child, so
// the particle helper has to search the children and include inactive ones.
TEST_F(LuaHelperTest, LineTrailAndParticles) {
  auto* go = world->CreateGameObject("fx");
  auto* line = go->AddComponent<engine::LineRenderer>();
  auto* child = world->CreateGameObject("trail", go->transform());
  child->SetActive(false);
  auto* trail = child->AddComponent<engine::TrailRenderer>();
  auto* particles = child->AddComponent<engine::ParticleSystem>();
  EXPECT_EQ(Run(R"(
    local go = engine.GameObject.Find('fx')
    Lua.SetSimpleLineRenderer(go, Vector3(1, 2, 3), Vector3(4, 5, 6), 0.5)
    Lua.SetLineRendererWidth(go, 1, 2)
    Lua.SetLineRendererXYZ(go, 7, 8, 9, 1)
    Lua.SetParticleScaleAble(go)
    Lua.ClearTrailRenderer(go)
  )"), "");
  // SetLineRendererXYZ was given index 1, so point 0 keeps its y of 2 from the first call while
  // point 1 now ends in 9.
  EXPECT_FLOAT_EQ(line->GetPosition(0).y, 2);
  EXPECT_FLOAT_EQ(line->GetPosition(1).z, 9);
  // The 0.5 from SetSimpleLineRenderer survives SetLineRendererWidth: the multiplier and the start
  // and end widths are separate values.
  EXPECT_FLOAT_EQ(line->widthMultiplier(), 0.5f);
  EXPECT_FLOAT_EQ(line->endWidth(), 2);
  EXPECT_EQ(particles->scalingMode(), engine::ParticleSystemScalingMode::Hierarchy);
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(LuaHelperTest, TexturesScaleInPlace) {
  engine::Texture2D tex;
  tex.Reinitialize(2, 1);
  tex.SetPixel(0, 0, {0, 0, 0, 255});
  tex.SetPixel(1, 0, {200, 100, 50, 255});
  Lua::PointScaleTexture(&tex, 4, 2);
  EXPECT_EQ(tex.width(), 4);
  // Column 3 of 4 maps back to 3 * 2 / 4 = 1.5, cut to source column 1, and the second row repeats
  // the only source row, so red is 200 unblended.
  EXPECT_EQ(tex.GetPixel(3, 1).r, 200);
  EXPECT_EQ(tex.GetPixel(0, 0).r, 0);
  engine::Texture2D smooth;
  smooth.Reinitialize(2, 1);
  smooth.SetPixel(0, 0, {0, 0, 0, 255});
  smooth.SetPixel(1, 0, {200, 0, 0, 255});
  Lua::BilinearScaleTexture(&smooth, 4, 1);
  // Blending must give a red strictly between the two source pixels; the exact weight is left
  // open.
  EXPECT_GT(smooth.GetPixel(1, 0).r, 0);
  EXPECT_LT(smooth.GetPixel(1, 0).r, 200);
}

TEST_F(LuaHelperTest, VibrationUsesThePatternSettings) {
  std::vector<engine::VibrationRequest> seen;
  engine::Device::SetVibrationHook([&](const engine::VibrationRequest& r) { seen.push_back(r); });
  // An arbitrary number written to the shared settings, so the pop request below can be recognised
  // as using them.
  Lua::Vibration().popMs = 33;
  EXPECT_EQ(Run("Lua.VibratePop(); Lua.VibrateTime(250); Lua.VibrateCancel()"), "");
  // The hook holds a reference to the local list, so it is taken off before the ASSERT, which may
  // leave the test early.
  engine::Device::SetVibrationHook(nullptr);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, engine::VibrationKind::Pop);
  EXPECT_EQ(seen[0].milliseconds, 33);
  EXPECT_EQ(seen[1].milliseconds, 250);
  EXPECT_EQ(seen[2].kind, engine::VibrationKind::Cancel);
}

TEST_F(LuaHelperTest, DeviceFactsComeThroughTheBridge) {
  EXPECT_EQ(Run("cpu = Lua.GetCPU(); freq = Lua.GetMaxCpuFreq()"), "");
  // Only the types are checked, since the values depend on the device answering.
  EXPECT_EQ(Eval("type(cpu) .. type(freq)"), "stringnumber");
}

TEST_F(LuaHelperTest, AFailingProcessorNameGivesTheEmptyText) {
  auto device = std::make_shared<engine::FakeBridgeClass>("com.olvane.device.DeviceUtils");
  // The bridge call is made to fail; Run must still give "", so the failure never becomes a script
  // error.
  device->Fail("GetCPU", "no such method");
  engine::AndroidBridge::RegisterClass(device);
  EXPECT_EQ(Run("cpu = Lua.GetCPU()"), "");
  // Drops the failing class again so that later tests do not meet it.
  engine::AndroidBridge::ResetClasses();
  // A nil would read as "nil" through Eval, so the empty result proves that the script got an
  // empty string.
  EXPECT_EQ(Eval("cpu"), "");
  EXPECT_EQ(device->CallCount("GetCPU"), 1u);
}

}  // namespace
