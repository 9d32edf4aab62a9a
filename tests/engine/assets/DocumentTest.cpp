/*
 * Turns JSON documents into live objects and back, and checks that values, references and assets
 * survive the trip. A test component, Linker, is registered with a reader and a writer for each of
 * its JSON fields; SceneDocument, Instantiate and Prefab are then run on trees that contain it.
 * Tests that use Linker must call registerLinker before they build or copy anything. Objects live
 * in a World declared in each test, and a prefab instantiates into the current one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestFiles.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentFields.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneDocument.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// A component with a value of each kind and references to objects and components.
struct Linker : Behaviour {
  std::string_view TypeName() const override { return "Linker"; }
  float speed = 0;
  std::string label;
  glm::vec3 offset{0};
  Ref<GameObject> target;
  Ref<Component> peer;
  // Stays -1 until Awake runs, which lets the prefab test prove that Awake was not called on a
  // template.
  float speedAtAwake = -1;
  GameObject* targetAtAwake = nullptr;
  // Copies what the fields hold at this moment, so a test can later tell whether they were filled
  // before or after Awake.
  void Awake() override {
    speedAtAwake = speed;
    targetAtAwake = target.Get();
  }
};

// The registries are process-wide and several tests call this, so the work sits in the initialiser
// of a static local, which runs once.
void registerLinker() {
  static bool done = [] {
    ComponentRegistry::Instance().Register<Linker>("Linker");
    auto& f = ComponentFields::Instance();
    // Each field pairs a reader, from JSON into the component, with a writer that goes the other
    // way. The static_cast is valid because the field is filed under "Linker", the name registered
    // for this type.
    f.Add("Linker", {"speed", [](Component& c, const Json& j, const FieldReader&) { static_cast<Linker&>(c).speed = ComponentFields::FromJson<float>(j); },
                     [](const Component& c, const FieldWriter&) { return Json(static_cast<const Linker&>(c).speed); }});
    f.Add("Linker", {"label", [](Component& c, const Json& j, const FieldReader&) { static_cast<Linker&>(c).label = ComponentFields::FromJson<std::string>(j); },
                     [](const Component& c, const FieldWriter&) { return Json(static_cast<const Linker&>(c).label); }});
    f.Add("Linker", {"offset", [](Component& c, const Json& j, const FieldReader&) { static_cast<Linker&>(c).offset = ComponentFields::FromJson<glm::vec3>(j); },
                     [](const Component& c, const FieldWriter&) { return ComponentFields::ToJson(static_cast<const Linker&>(c).offset); }});
    // References go through the reader and writer helpers, since a path has to be resolved among
    // the objects being built. A JSON null leaves the reference empty.
    f.Add("Linker", {"target", [](Component& c, const Json& j, const FieldReader& r) { static_cast<Linker&>(c).target = r.ResolveObject(j); },
                     [](const Component& c, const FieldWriter& w) { return w.RefTo(static_cast<const Linker&>(c).target.Get()); }});
    // A component reference needs the component's type as well as the object's path, as in {"ref":
    // "Root/Arm", "component": "Linker"}.
    f.Add("Linker", {"peer", [](Component& c, const Json& j, const FieldReader& r) { static_cast<Linker&>(c).peer = r.ResolveComponent(j); },
                     [](const Component& c, const FieldWriter& w) { return w.RefTo(static_cast<const Linker&>(c).peer.Get()); }});
    return true;
  }();
  (void)done;
}

// Root refers to Arm and Hand, which come later in the text, so references can be resolved only
// after the whole tree exists. Arm is inactive, its Linker is disabled and its references are
// null, so the non-default states are covered too.
const char* kDoc = R"({
  "type": "Prefab",
  "objects": [{
    "name": "Root", "tag": "Player", "layer": 5,
    "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [
      {"type": "Linker", "fields": {"speed": 4.5, "label": "hi", "offset": [1, 0, 0],
                                      "target": {"ref": "Root/Arm/Hand"},
                                      "peer": {"ref": "Root/Arm", "component": "Linker"}}}
    ],
    "children": [
      {"name": "Arm", "active": false,
       "components": [{"type": "Linker", "enabled": false, "fields": {"speed": 1, "label": "", "offset": [0, 0, 0],
                                                                      "target": null, "peer": null}}],
       "children": [{"name": "Hand"}]}
    ]
  }]
})";

}  // namespace

TEST(SceneDocumentTest, BuildsObjectsFieldsAndReferencesBeforeAwake) {
  registerLinker();
  World world;
  auto doc = SceneDocument::Parse(kDoc);
  ASSERT_TRUE(doc);
  // Root, Arm and Hand: children count at every depth.
  EXPECT_EQ(doc->objectCount(), 3u);
  auto roots = doc->Build(world, {});
  ASSERT_EQ(roots.size(), 1u);
  GameObject* root = roots[0];
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(root->transform()->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(root->transform()->localEulerAngles().y, 90, 1e-3);
  auto* linker = root->GetComponent<Linker>();
  ASSERT_TRUE(linker);
  EXPECT_FLOAT_EQ(linker->speed, 4.5f);
  EXPECT_EQ(linker->label, "hi");
  // Transform paths start below the object searched, so this is "Arm/Hand" where the document says
  // "Root/Arm/Hand". The search must also pass through the inactive Arm.
  GameObject* hand = root->transform()->Find("Arm/Hand")->gameObject();
  EXPECT_EQ(linker->target.Get(), hand);
  EXPECT_EQ(linker->peer.Get(), root->transform()->Find("Arm")->gameObject()->GetComponent<Linker>());
  // Awake saw the fields.
  EXPECT_FLOAT_EQ(linker->speedAtAwake, 4.5f);
  // Hand is created after Root, so this holds only if Root's Awake waits until the tree is built
  // and its references are set.
  EXPECT_EQ(linker->targetAtAwake, hand);
  GameObject* arm = root->transform()->Find("Arm")->gameObject();
  EXPECT_FALSE(arm->activeSelf());
  EXPECT_FALSE(arm->GetComponent<Linker>()->enabled());
}

TEST(SceneDocumentTest, CaptureWritesTheSameDocumentBack) {
  registerLinker();
  World world;
  auto doc = SceneDocument::Parse(kDoc);
  ASSERT_TRUE(doc);
  auto roots = doc->Build(world, {});
  auto again = SceneDocument::Capture({roots[0]});
  // Goes through text rather than the JSON value, so anything lost in writing or parsing would
  // show up.
  auto parsedAgain = SceneDocument::Parse(again.ToJson());
  ASSERT_TRUE(parsedAgain);
  // Rebuilding the written document and writing it once more gives identical text.
  World other;
  auto roots2 = parsedAgain->Build(other, {});
  EXPECT_EQ(SceneDocument::Capture({roots2[0]}).json(), again.json());
  const Json& root = again.json()["objects"][0];
  // References are written as paths from the root's name, the same form the document used.
  EXPECT_EQ(root["components"][0]["fields"]["target"], Json({{"ref", "Root/Arm/Hand"}}));
  EXPECT_EQ(root["components"][0]["fields"]["peer"], Json({{"ref", "Root/Arm"}, {"component", "Linker"}}));
  EXPECT_EQ(root["children"][0]["active"], false);
  EXPECT_EQ(root["children"][0]["components"][0]["enabled"], false);
}

TEST(SceneDocumentTest, MalformedDocumentsAreRefused) {
  // Each text has one fault, at a different stage: syntax, overall shape, or the type and range of
  // a single value. Parse must refuse them before any object is built.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not json", "{"},
      {"not an object", "[1,2]"},
      {"no objects", R"({"type":"Prefab"})"},
      {"nameless", R"({"objects":[{}]})"},
      {"bad vector", R"({"objects":[{"name":"a","position":[1,2]}]})"},
      {"number beyond a float", R"({"objects":[{"name":"a","rotation":[1e300,0,0]}]})"},
      {"bad layer", R"({"objects":[{"name":"a","layer":99}]})"},
      {"component without type", R"({"objects":[{"name":"a","components":[{}]}]})"},
      {"children not array", R"({"objects":[{"name":"a","children":{}}]})"},
      {"deep nesting", std::string(200000, '[')},
  };
  for (auto& [what, text] : cases) {
    std::string error;
    EXPECT_FALSE(SceneDocument::Parse(text, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // Objects nested deeper than allowed.
  std::string deep = R"({"objects":[)";
  // Opens one level more than the limit and closes the same number, so the text is valid JSON and
  // only its depth is wrong.
  for (int i = 0; i < SceneDocument::kMaxDepth + 1; ++i) deep += R"({"name":"n","children":[)";
  for (int i = 0; i < SceneDocument::kMaxDepth + 1; ++i) deep += "]}";
  deep += "]}";
  std::string error;
  EXPECT_FALSE(SceneDocument::Parse(deep, &error));
  // The word in the message shows that depth was the reason, and not a syntax error in the
  // generated text.
  EXPECT_NE(error.find("deep"), std::string::npos);
}

// A component with no type is refused by Parse, but an unknown type or field name is only passed
// over. The object is still built, and the known field beside the unknown one still takes effect.
TEST(SceneDocumentTest, UnknownComponentsAndFieldsAreSkipped) {
  World world;
  auto doc = SceneDocument::Parse(
      R"({"objects":[{"name":"a","components":[{"type":"NoSuchThing"},{"type":"MeshRenderer","fields":{"bogus":1,"sortingOrder":7}}]}]})");
  ASSERT_TRUE(doc);
  auto roots = doc->Build(world, {});
  ASSERT_EQ(roots.size(), 1u);
  auto* renderer = roots[0]->GetComponent<MeshRenderer>();
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->sortingOrder(), 7);
}

// Converting an out-of-range floating value to int is undefined in C++, and narrowing a wide
// integer keeps only its low bits: 18446744073709551615 would become -1. FromJson must clamp
// instead, so that value gives the largest int. In-range fractions are cut toward zero, -7.9 to
// -7.
TEST(ComponentFieldsTest, NumbersOutsideAFieldsRangeAreClamped) {
  constexpr int kIntMax = std::numeric_limits<int>::max(), kIntMin = std::numeric_limits<int>::min();
  constexpr float kFloatMax = std::numeric_limits<float>::max();
  struct Case {
    const char* json;
    int asInt;
    float asFloat;
  };
  for (Case c : {Case{"2.8e80", kIntMax, kFloatMax}, Case{"-2.8e80", kIntMin, -kFloatMax},
                 Case{"18446744073709551615", kIntMax, 1.8446744e19f}, Case{"-9223372036854775808", kIntMin, -9.223372e18f},
                 Case{"3000000000", kIntMax, 3e9f}, Case{"-7.9", -7, -7.9f}, Case{"12", 12, 12.0f}}) {
    const Json j = Json::parse(c.json);
    EXPECT_EQ(ComponentFields::FromJson<int>(j), c.asInt) << c.json;
    EXPECT_FLOAT_EQ(ComponentFields::FromJson<float>(j), c.asFloat) << c.json;
    // Vector elements must follow the same limits as a single float.
    EXPECT_EQ(ComponentFields::FromJson<glm::vec2>(Json::array({j, j})).y, ComponentFields::FromJson<float>(j)) << c.json;
  }
}

TEST(InstantiateTest, CopiesTreesWithReferencesIntoTheCopy) {
  registerLinker();
  World world;
  GameObject* outside = world.CreateGameObject("Outside");
  GameObject* root = world.CreateGameObject("Root");
  GameObject* child = world.CreateGameObject("Child", root->transform());
  child->transform()->SetLocalPosition({0, 3, 0});
  auto* linker = root->AddComponent<Linker>();
  linker->speed = 2;
  linker->target = child;
  auto* other = child->AddComponent<Linker>();
  // Sets up the three kinds of link: root to child, child back to root, and child to an object
  // outside the copied tree. The first two must be redirected into the copy, the third cannot be.
  other->target = outside;
  other->peer = linker;
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  root->AddComponent<MeshRenderer>()->SetSharedMaterial(material);

  GameObject* copy = Instantiate(*root);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "Root(Clone)");
  GameObject* copyChild = copy->transform()->Find("Child")->gameObject();
  EXPECT_NE(copyChild, child);
  EXPECT_EQ(copyChild->transform()->localPosition(), glm::vec3(0, 3, 0));
  auto* copyLinker = copy->GetComponent<Linker>();
  EXPECT_FLOAT_EQ(copyLinker->speed, 2);
  EXPECT_EQ(copyLinker->target.Get(), copyChild);
  EXPECT_EQ(copyChild->GetComponent<Linker>()->peer.Get(), copyLinker);
  EXPECT_EQ(copyChild->GetComponent<Linker>()->target.Get(), nullptr);  // outside the copied tree
  // Assets are shared, not copied: both renderers hold the same material object.
  EXPECT_EQ(copy->GetComponent<MeshRenderer>()->sharedMaterial(), material);

  GameObject* under = Instantiate(*child, outside->transform());
  EXPECT_EQ(under->transform()->parent(), outside->transform());
}

TEST(PrefabTest, InstantiatesIndependentCopiesAndResolvesAssetsInItsBundle) {
  registerLinker();
  auto dir = testfiles::TempDir("prefab");
  BundleWriter writer;
  writer.Add("assets/hotres/ui/box.mat", testfiles::Bytes(R"({"shader":"Unlit/Texture"})"));
  // The material is given by its path inside the bundle, so the prefab needs its bundle to resolve
  // it when it is instantiated.
  writer.Add("assets/hotres/ui/box.prefab", testfiles::Bytes(R"({"type":"Prefab","objects":[{"name":"Box",
      "components":[{"type":"MeshRenderer","fields":{"materials":[{"asset":"assets/hotres/ui/box.mat"}]}},
                    {"type":"Linker","fields":{"speed":3}}]}]})"));
  ASSERT_TRUE(writer.WriteTo((dir / "b").string()));
  auto bundle = AssetBundle::Open((dir / "b").string(), nullptr);
  ASSERT_TRUE(bundle);
  auto prefab = bundle->LoadAsset<Prefab>("box.prefab", AssetType::GameObject);
  ASSERT_TRUE(prefab);

  World world;
  // No world is passed, so the copy goes into the current one, which the declaration above has
  // set.
  GameObject* a = prefab->Instantiate();
  GameObject* b = prefab->Instantiate(a->transform());
  EXPECT_EQ(a->name(), "Box(Clone)");
  EXPECT_EQ(b->transform()->parent(), a->transform());
  // Changing one copy must reach neither the other copy nor the template, which both still read 3.
  a->GetComponent<Linker>()->speed = 9;
  EXPECT_FLOAT_EQ(b->GetComponent<Linker>()->speed, 3);
  auto material = a->GetComponent<MeshRenderer>()->sharedMaterial();
  ASSERT_TRUE(material);
  EXPECT_EQ(material, bundle->LoadAsset("box.mat", AssetType::Material));
  EXPECT_EQ(b->GetComponent<MeshRenderer>()->sharedMaterial(), material);

  // The template holds the fields without running anything.
  GameObject* tmpl = prefab->Template();
  ASSERT_TRUE(tmpl);
  // Being inactive is what keeps Awake from running, so speed is filled in while speedAtAwake
  // keeps its -1.
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_FLOAT_EQ(tmpl->GetComponent<Linker>()->speed, 3);
  EXPECT_FLOAT_EQ(tmpl->GetComponent<Linker>()->speedAtAwake, -1);
  EXPECT_EQ(prefab->Template(), tmpl);
  // Building the template must not leave a different world current, or later Instantiate calls
  // would put objects there.
  EXPECT_EQ(World::Current(), &world);
  ASSERT_TRUE(prefab->FindRootComponent("Linker"));
  EXPECT_EQ((*prefab->FindRootComponent("Linker"))["fields"]["speed"], 3);

  // The template goes with its prefab, and the current world stays.
  Ref<GameObject> held = tmpl;
  // The bundle's cache also owns the prefab, so it has to let go first; the reset below then drops
  // the last owner. The Ref turns false with the template, while copies in the world live on.
  bundle->Unload(false);
  prefab.reset();
  EXPECT_FALSE(held);
  EXPECT_EQ(World::Current(), &world);
  EXPECT_TRUE(a->GetComponent<Linker>());
}
