/*
 * Exercises the layer that exposes C++ classes, functions and enums to Lua, using small sample
 * types. The fixture's constructor registers them under script names, then each test runs script
 * snippets and compares the returned value or error text. Globals set by one snippet stay
 * available to the next within a test, because they share the fixture's state. Beyond plain calls,
 * the tests cover overloads, base classes at an offset, C++ exceptions, object lifetime and value
 * types such as vectors and colors.
 */
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/lua/LuaClass.h"
#include "tests/engine/lua/LuaTestSupport.h"

using namespace engine;
using engine::test::LuaFixture;

namespace {

struct Animal {
  virtual ~Animal() = default;
  int legs = 4;
  std::string name = "animal";
  double secret = 0;
  std::string Speak() const { return "..."; }
  int Add(int a, int b) const { return a + b; }
  // This and the next two functions share the script name Describe. Their different prefixes show
  // which overload was picked.
  std::string Describe(std::string_view s) const { return "text:" + std::string(s); }
  std::string DescribeNumber(double d) const { return "number:" + std::to_string(static_cast<int>(d)); }
  std::string DescribeTwo(double a, double b) const { return "two:" + std::to_string(static_cast<int>(a + b)); }
  int Legs() const { return legs; }
  void SetSecret(double v) { secret = v; }
  void Fail() const { throw std::runtime_error("animal failed"); }
  // Both accessors of this property throw, so a test can see that errors in getters and setters
  // reach the script.
  int Broken() const { throw std::runtime_error("getter failed"); }
  void SetBroken(int) { throw std::runtime_error("setter failed"); }
  static int counter;
  static int Count() { return counter; }
  static void SetCount(int c) { counter = c; }
};
int Animal::counter = 3;

struct Padding {
  virtual ~Padding() = default;
  char bytes[24] = {};
};

// Second base first, so the Animal part of a Dog sits at an offset.
struct Dog : Padding, Animal {
  std::string Bark() const { return "woof"; }
};

// Keeps a script function on the C++ side, to check that its reference is released again.
struct Holder {
  LuaFunction callback;
  void Set(LuaFunction f) { callback = std::move(f); }
};

// A free function bound as a method: the script's self arrives as the first parameter.
std::string Shout(Animal* a, std::string_view word) { return a->name + ":" + std::string(word); }
std::shared_ptr<Animal> MakeAnimal(std::string name) {
  // A null result stands for a failed construction, which the script sees as an error.
  if (name == "bad") return nullptr;
  auto a = std::make_shared<Animal>();
  a->name = std::move(name);
  return a;
}
std::shared_ptr<Dog> MakeDog() { return std::make_shared<Dog>(); }
// Has the signature of a raw Lua C function but throws a C++ exception, to test members registered
// without argument conversion.
int RawFail(lua_State*) { throw std::runtime_error("raw failed"); }
// A borrowed pointer that the binding must not delete. Null reaches the script as nil.
Animal* theAnimal = nullptr;
Animal* GetTheAnimal() { return theAnimal; }

struct Counter : Behaviour {
  int hits = 0;
  void Hit() { ++hits; }
  std::string_view TypeName() const override { return "Counter"; }
};
GameObject* FindObject(std::string_view name) { return GameObject::Find(name); }
int Hits(Counter* c) { return c->hits; }
std::string ObjectName(GameObject* go) { return go->name(); }
Counter* CounterOf(GameObject* go) { return go->GetComponent<Counter>(); }
// Returns the Counter as a plain Component*, so the binding has to find the real type at run time
// to offer Counter's members.
Component* AsComponent(GameObject* go) { return go->GetComponent<Counter>(); }

class BindingTest : public LuaFixture {
 protected:
  BindingTest() {
    auto reg = state.Registrar();
    // Registering Describe three times adds overloads instead of replacing the earlier one. The
    // factory serves both Zoo.Animal(...) and Zoo.Animal.New(...).
    reg.Class<Animal>("Zoo.Animal")
        .Factory<&MakeAnimal>()
        .Method<&Animal::Speak>("Speak")
        .Method<&Animal::Add>("Add")
        .Method<&Animal::Describe>("Describe")
        .Method<&Animal::DescribeNumber>("Describe")
        .Method<&Animal::DescribeTwo>("Describe")
        .Method<&Shout>("Shout")
        .Method<&Animal::Fail>("Fail")
        .Property<&Animal::Broken, &Animal::SetBroken>("Broken")
        .RawMethod("RawFail", &RawFail)
        .RawStatic("RawStaticFail", &RawFail)
        .RawProperty("RawBroken", &RawFail, &RawFail)
        .Field<&Animal::name>("name")
        .Getter<&Animal::Legs>("Legs")
        .Setter<&Animal::SetSecret>("Secret")
        .Static<&GetTheAnimal>("GetTheAnimal")
        .StaticProperty<&Animal::Count, &Animal::SetCount>("count");
    // Going from Dog to Animal shifts the address because Padding comes first. Without that
    // adjustment, inherited calls would read Padding's bytes as Animal's members.
    reg.Class<Dog>("Zoo.Dog").Base<Animal>().Factory<&MakeDog>().Method<&Dog::Bark>("Bark");
    reg.Class<Holder>("Holder").Constructor<>().Method<&Holder::Set>("Set");
    reg.Enum("Zoo.Kind", {{"Cat", 1}, {"Dog", 2}});
    reg.Function("Zoo.RawFunctionFail", &RawFail);
    // The engine classes mirror the C++ hierarchy, each registered after its base, so a Counter
    // also resolves members of Behaviour, Component and Object.
    reg.Class<Object>("Object");
    reg.Class<GameObject>("GameObject").Base<Object>().Static<&FindObject>("Find").Method<&ObjectName>("GetName")
        .Method<&CounterOf>("GetCounter").Method<&AsComponent>("GetComponentBase");
    reg.Class<Component>("Component").Base<Object>();
    reg.Class<Behaviour>("Behaviour").Base<Component>();
    reg.Class<Counter>("Counter").Base<Behaviour>().Method<&Counter::Hit>("Hit").Getter<&Hits>("hits");
  }
};

TEST_F(BindingTest, ClassTablesUnderDottedNamesReferToTheirBase) {
  EXPECT_EQ(Run("assert(type(Zoo) == 'table' and type(Zoo.Animal) == 'table')"), "");
  // rawget skips metatables, which shows that the link to the base is stored in the class table
  // itself.
  EXPECT_EQ(Run("assert(rawget(Zoo.Dog, '__parent') == Zoo.Animal)"), "");
  EXPECT_EQ(Number("Zoo.Kind.Dog"), 2);
}

TEST_F(BindingTest, InstanceMethodsPropertiesAndInheritance) {
  EXPECT_EQ(Text("Zoo.Animal('rex'):Speak()"), "...");
  EXPECT_EQ(Number("Zoo.Animal.New('rex'):Add(2, 3)"), 5);
  EXPECT_EQ(Text("Zoo.Animal('rex'):Shout('hi')"), "rex:hi");
  EXPECT_EQ(Run("d = Zoo.Dog()"), "");
  // Bark is Dog's own and the rest comes from Animal: "woof", "...", 4 legs and 1 + 1 = 2 join to
  // "woof...42".
  EXPECT_EQ(Text("d:Bark() .. d:Speak() .. d.Legs .. d:Add(1, 1)"), "woof...42");
  EXPECT_EQ(Run("d.name = 'fido'"), "");
  EXPECT_EQ(Text("d:Shout('x')"), "fido:x");
}

TEST_F(BindingTest, OverloadsAreChosenByCountAndType) {
  EXPECT_EQ(Run("a = Zoo.Animal('a')"), "");
  EXPECT_EQ(Text("a:Describe('s')"), "text:s");
  EXPECT_EQ(Text("a:Describe(7)"), "number:7");
  EXPECT_EQ(Text("a:Describe(1, 2)"), "two:3");
  // A table is neither text nor number, so no overload accepts it.
  EXPECT_TRUE(Contains(Run("a:Describe({})"), "No matched override function Describe to call"));
  EXPECT_TRUE(Contains(Run("a:Add('x', 1)"), "No matched override function Add to call"));
  // The dot call passes no self, so 1 lands where the object belongs and the call is refused.
  EXPECT_TRUE(Contains(Run("a.Add(1, 2)"), "No matched override function Add to call"));
}

TEST_F(BindingTest, MissingMembersAndAccessDirections) {
  EXPECT_EQ(Run("a = Zoo.Animal('a')"), "");
  struct Case {
    const char* code;
    const char* message;
  };
  // Reads report "Can not find" with a capital letter and writes "can not find", so the expected
  // texts differ by direction.
  for (const Case& c : {Case{"return a.Nope", "Can not find Nope"}, Case{"a.Nope = 1", "can not find Nope"},
                        Case{"a.Legs = 3", "property Legs is read only"}, Case{"return a.Secret", "property Secret is write only"},
                        Case{"return Zoo.Animal.Nope", "Can not find Nope"}, Case{"Zoo.Animal.Nope = 1", "can not find Nope"}}) {
    std::string error = Run(c.code);
    EXPECT_TRUE(Contains(error, c.message)) << c.code << " gave " << error;
  }
  EXPECT_EQ(Run("a.Secret = 2.5"), "");
}

TEST_F(BindingTest, StaticMembersAndStaticProperties) {
  EXPECT_EQ(Number("Zoo.Animal.count"), 3);
  EXPECT_EQ(Run("Zoo.Animal.count = 9"), "");
  EXPECT_EQ(Animal::counter, 9);
  EXPECT_EQ(Number("Zoo.Dog.count"), 9);  // through __parent
  Animal borrowed;
  borrowed.name = "borrowed";
  theAnimal = &borrowed;
  EXPECT_EQ(Text("Zoo.Animal.GetTheAnimal().name"), "borrowed");
  // Pushing the same C++ pointer twice must give values that Lua treats as equal.
  EXPECT_EQ(Run("assert(Zoo.Animal.GetTheAnimal() == Zoo.Animal.GetTheAnimal())"), "");
  // Cleared before the local animal goes out of scope, so the global does not keep pointing at it.
  theAnimal = nullptr;
  EXPECT_EQ(Run("assert(Zoo.Animal.GetTheAnimal() == nil)"), "");
}

TEST_F(BindingTest, ConstructorFailureAndExceptions) {
  EXPECT_TRUE(Contains(Run("Zoo.Animal('bad')"), "New object failed."));
  EXPECT_TRUE(Contains(Run("Zoo.Animal(1, 2, 3)"), "No matched override function New to call"));
  std::string error = Run("Zoo.Animal('a'):Fail()");
  EXPECT_TRUE(Contains(error, "animal failed")) << error;
}

TEST_F(BindingTest, ExceptionsFromEveryKindOfMemberBecomeScriptErrors) {
  EXPECT_EQ(Run("a = Zoo.Animal('a')"), "");
  struct Case {
    const char* code;
    const char* message;
  };
  for (Case c : {Case{"return a.Broken", "getter failed"}, Case{"a.Broken = 1", "setter failed"},
                 Case{"a:RawFail()", "raw failed"}, Case{"Zoo.Animal.RawStaticFail()", "raw failed"},
                 Case{"return a.RawBroken", "raw failed"}, Case{"a.RawBroken = 2", "raw failed"},
                 Case{"Zoo.RawFunctionFail()", "raw failed"}}) {
    // The stack height is compared after each failure, since leftover values would pile up over
    // repeated errors.
    const int top = lua_gettop(state.L());
    std::string error = Run(c.code);
    EXPECT_TRUE(Contains(error, c.message)) << c.code << ": " << error;
    EXPECT_EQ(lua_gettop(state.L()), top) << c.code;
  }
  // The object and the state must still work after all those failures.
  EXPECT_EQ(Text("a:Speak()"), "...");
}

TEST_F(BindingTest, ScriptFunctionsAsCallbacksAreReleased) {
  EXPECT_EQ(Run("h = Holder(); called = 0; h:Set(function(x) called = x end)"), "");
  lua_getglobal(state.L(), "h");
  // The pointer is borrowed from the script object. It stays valid after the pop because the
  // global h still refers to that object.
  auto* holder = LuaStack<Holder*>::Get(state.L(), -1);
  lua_pop(state.L(), 1);
  ASSERT_TRUE(holder->callback);
  // The registry slot is noted now, because Reset gives up the reference and the test must look at
  // the old slot afterwards.
  int ref = holder->callback.RefNumber();
  EXPECT_TRUE(state.Call(holder->callback, 42));
  EXPECT_EQ(Number("called"), 42);
  holder->callback.Reset();
  lua_rawgeti(state.L(), LUA_REGISTRYINDEX, ref);
  // The freed slot may hold something else, but no longer the function.
  EXPECT_FALSE(lua_isfunction(state.L(), -1));
  lua_pop(state.L(), 1);
}

TEST_F(BindingTest, ReferencesOutlivingTheirStateAreHarmless) {
  LuaRef kept;
  {
    LuaState other;
    lua_newtable(other.L());
    kept = LuaRef(other.L(), -1);
    EXPECT_TRUE(kept);
  }
  // The state closed at the end of the block above, so the reference must report itself empty.
  // Reset may then not touch the closed state.
  EXPECT_FALSE(kept);
  kept.Reset();
}

TEST_F(BindingTest, EngineObjectsKnowWhenTheyAreDestroyed) {
  World world;
  GameObject* go = world.CreateGameObject("hero");
  go->AddComponent<Counter>();
  EXPECT_EQ(Run("go = GameObject.Find('hero'); c = go:GetCounter(); c:Hit()"), "");
  EXPECT_EQ(go->GetComponent<Counter>()->hits, 1);
  EXPECT_EQ(Text("go:GetName()"), "hero");
  // A Component* that is really a Counter comes back with Counter's members.
  EXPECT_EQ(Number("go:GetComponentBase().hits"), 1);
  // The same component reached through two pointer types must still compare equal.
  EXPECT_EQ(Run("assert(go:GetComponentBase() == c)"), "");
  // Script globals go and c outlive the C++ object. Using them must raise an error that mentions
  // the destruction instead of reaching freed memory.
  world.DestroyImmediate(go);
  std::string error = Run("c:Hit()");
  EXPECT_TRUE(Contains(error, "destroyed")) << error;
  error = Run("return go:GetName()");
  EXPECT_TRUE(Contains(error, "destroyed")) << error;
  EXPECT_TRUE(Contains(Text("go"), "null"));
}

TEST_F(BindingTest, ValueTypesRoundTripThroughCpp) {
  lua_State* L = state.L();
  LuaStack<glm::vec3>::Push(L, glm::vec3(1, 2, 3));
  lua_setglobal(L, "v");
  EXPECT_EQ(Number("(v + Vector3.New(1, 1, 1)).z"), 4);
  // Vector3.up is (0, 1, 0), so the dot product with (1, 2, 3) is 2.
  EXPECT_EQ(Number("Vector3.Dot(v, Vector3.up)"), 2);
  // Turning forward (0, 0, 1) by 90 degrees about the y axis gives (1, 0, 0).
  EXPECT_EQ(Run("q = Quaternion.Euler(0, 90, 0); r = q * Vector3.forward"), "");
  EXPECT_NEAR(Number("r.x"), 1, 1e-5);
  lua_getglobal(L, "q");
  glm::quat q = LuaStack<glm::quat>::Get(L, -1);
  lua_pop(L, 1);
  // Repeating the rotation in C++ shows that the quaternion's components keep their order when
  // read back from Lua.
  glm::vec3 r = q * glm::vec3(0, 0, 1);
  EXPECT_NEAR(r.x, 1, 1e-5);
  EXPECT_EQ(Run("c = Color.New(1, 0.5, 0, 1)"), "");
  lua_getglobal(L, "c");
  LuaColor c = LuaStack<LuaColor>::Get(L, -1);
  lua_pop(L, 1);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_TRUE(Contains(Run("return v.w"), "Can not find w"));
}

}  // namespace
