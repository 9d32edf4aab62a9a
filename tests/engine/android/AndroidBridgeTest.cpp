/*
 * Drives the static AndroidBridge interface from C++ against scripted classes, so no Java side is
 * needed. A call goes in by class name, method name and argument list; the registered class finds
 * the method, and its answer comes back as a BridgeValue that the typed forms convert or reject.
 * The fixture registers one fake under com.example.Fake, whose scripted answers, failures and
 * recorded calls the tests use. The class registry is shared by the whole process, so a class must
 * be registered before it is called, and the base fixture resets the registry around the tests.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/android/AndroidBridge.h"
#include "engine/android/FakeBridgeClass.h"
#include "tests/engine/android/BridgeFixture.h"

using namespace engine;

namespace {

class AndroidBridgeTest : public engine::testing::BridgeFixture {
 protected:
  void SetUp() override {
    // The base must run first: it resets the registered classes, and the fake has to be added to
    // the registry after that reset.
    BridgeFixture::SetUp();
    fake = std::make_shared<FakeBridgeClass>("com.example.Fake");
    AndroidBridge::RegisterClass(fake);
  }
  std::shared_ptr<FakeBridgeClass> fake;
};

TEST_F(AndroidBridgeTest, CallsReachTheClassByNameWithTheirArguments) {
  // A scripted answer is not used up by a call: the two calls below both run against it, and the
  // count ends at 2.
  fake->Answer("Echo", "done");
  AndroidBridge::Execute("com.example.Fake", "Echo", {"a", 2, 1.5, true, nullptr});
  ASSERT_EQ(fake->calls().size(), 1u);
  auto call = fake->calls()[0];
  EXPECT_EQ(call.method, "Echo");
  EXPECT_EQ(call.args, (BridgeArgs{"a", 2, 1.5, true, nullptr}));
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>("com.example.Fake", "Echo"), "done");
  EXPECT_EQ(fake->CallCount("Echo"), 2u);
}

TEST_F(AndroidBridgeTest, OnlyTheVoidFormLogs) {
  fake->Answer("Yes", true);
  fake->Answer("Name", "x");
  AndroidBridge::Execute("com.example.Fake", "Yes");
  EXPECT_EQ(lines(), std::vector<std::string>{"ExecutionAndroidApi:com.example.Fake,apiName:Yes"});
  // Drops the line of the void call, so the empty log below speaks for the two typed calls alone.
  ClearLog();
  EXPECT_TRUE(AndroidBridge::ExecuteBool("com.example.Fake", "Yes"));
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>("com.example.Fake", "Name"), "x");
  EXPECT_TRUE(lines().empty());
}

TEST_F(AndroidBridgeTest, TypedResults) {
  fake->Answer("Int", 42);
  // 2^40 is 1099511627776, far beyond a 32-bit int, so the answer has to travel as a 64-bit value.
  fake->Answer("Big", int64_t{1} << 40);
  fake->Answer("Double", 2.5);
  fake->Answer("Null", nullptr);
  EXPECT_EQ(AndroidBridge::ExecuteResult<int>("com.example.Fake", "Int"), 42);
  EXPECT_EQ(AndroidBridge::ExecuteResult<int64_t>("com.example.Fake", "Big"), int64_t{1} << 40);
  // An integer answer widens when a double is asked for, the same rule that overload selection
  // follows for arguments.
  EXPECT_EQ(AndroidBridge::ExecuteResult<double>("com.example.Fake", "Int"), 42.0);
  // 2.5 has an exact float form, so a plain equality is enough here.
  EXPECT_EQ(AndroidBridge::ExecuteResult<float>("com.example.Fake", "Double"), 2.5f);
  // Asking for BridgeValue hands back the answer without converting it.
  EXPECT_EQ(AndroidBridge::ExecuteResult<BridgeValue>("com.example.Fake", "Int"), BridgeValue(42));
  // A null answer reads as the empty value of the asked type.
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>("com.example.Fake", "Null"), "");
  // A caller of the typed forms therefore cannot tell a null answer from a real 0 or false; asking
  // for BridgeValue keeps the type.
  EXPECT_EQ(AndroidBridge::ExecuteResult<int>("com.example.Fake", "Null"), 0);
  EXPECT_FALSE(AndroidBridge::ExecuteBool("com.example.Fake", "Null"));
}

TEST_F(AndroidBridgeTest, AResultOfAnotherTypeRaises) {
  // The text holds digits on purpose: it must not be parsed into 12.
  fake->Answer("Text", "12");
  fake->Answer("Big", int64_t{1} << 40);
  fake->Answer("Double", 2.5);
  EXPECT_THROW(AndroidBridge::ExecuteResult<int>("com.example.Fake", "Text"), BridgeError);
  EXPECT_THROW(AndroidBridge::ExecuteBool("com.example.Fake", "Text"), BridgeError);
  // The low 32 bits of 2^40 are all zero, so a silent cut to int would give 0 and look like a null
  // answer; the range check raises instead.
  EXPECT_THROW(AndroidBridge::ExecuteResult<int>("com.example.Fake", "Big"), BridgeError);
  // Conversion goes one way: an int widens to a double, but 2.5 is not cut down to 2.
  EXPECT_THROW(AndroidBridge::ExecuteResult<int>("com.example.Fake", "Double"), BridgeError);
  EXPECT_THROW(AndroidBridge::ExecuteResult<std::string>("com.example.Fake", "Double"), BridgeError);
}

TEST_F(AndroidBridgeTest, MissingClassesAndMethodsRaiseInEveryForm) {
  struct Case {
    const char* cls;
    const char* method;
    const char* message;
  };
  // The first case fails at the class lookup, the second at the method lookup inside the
  // registered fake; the method's message joins class and method with a dot.
  for (const Case& c : {Case{"com.example.Nobody", "Call", "no such class: com.example.Nobody"},
                        Case{"com.example.Fake", "Missing", "no such method: com.example.Fake.Missing"}}) {
    SCOPED_TRACE(c.cls);
    try {
      AndroidBridge::Execute(c.cls, c.method);
      // Reached when nothing was thrown; without it a call that silently succeeds would pass the
      // test.
      ADD_FAILURE() << "no error";
    } catch (const BridgeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_THROW(AndroidBridge::ExecuteBool(c.cls, c.method), BridgeError);
    EXPECT_THROW(AndroidBridge::ExecuteResult<std::string>(c.cls, c.method), BridgeError);
  }
  // The void form logged its line before it failed.
  EXPECT_TRUE(Logged("ExecutionAndroidApi:com.example.Nobody,apiName:Call"));
}

TEST_F(AndroidBridgeTest, AFailureInsideTheCallReachesTheCaller) {
  fake->Fail("Broken", "service died");
  // The handler throws a plain runtime_error, yet callers catch BridgeError: the bridge turns
  // foreign exceptions into its own type.
  fake->Handle("Throws", [](const BridgeArgs&) -> BridgeValue { throw std::runtime_error("oops"); });
  try {
    AndroidBridge::Execute("com.example.Fake", "Broken");
    ADD_FAILURE() << "no error";
  } catch (const BridgeError& e) {
    EXPECT_STREQ(e.what(), "service died");
  }
  try {
    AndroidBridge::ExecuteResult<int>("com.example.Fake", "Throws");
    ADD_FAILURE() << "no error";
  } catch (const BridgeError& e) {
    // Searched for rather than compared, so the bridge may put words of its own around the
    // original text. The scripted failure above keeps its message unchanged.
    EXPECT_NE(std::string(e.what()).find("oops"), std::string::npos);
  }
}

TEST_F(AndroidBridgeTest, UnscriptedCallsCanBeAccepted) {
  fake->AcceptUnscripted(true);
  AndroidBridge::Execute("com.example.Fake", "Anything", {1});
  // An accepted call without a script reads as false in the bool form, just as a null answer does.
  EXPECT_FALSE(AndroidBridge::ExecuteBool("com.example.Fake", "Other"));
  EXPECT_EQ(fake->CallCount("Anything"), 1u);
}

TEST_F(AndroidBridgeTest, DeclaredParametersSelectTheOverload) {
  // A plain BridgeClass is used here because its methods declare parameter types, and those decide
  // which of the three "Pick" handlers runs.
  auto cls = std::make_shared<BridgeClass>("com.example.Typed");
  cls->Define("Pick", {BridgeType::String}, [](const BridgeArgs&) { return BridgeValue("text"); });
  cls->Define("Pick", {BridgeType::Double}, [](const BridgeArgs&) { return BridgeValue("number"); });
  cls->Define("Pick", {BridgeType::String, BridgeType::Int}, [](const BridgeArgs&) { return BridgeValue("pair"); });
  AndroidBridge::RegisterClass(cls);
  auto pick = [](BridgeArgs args) { return AndroidBridge::ExecuteResult<std::string>("com.example.Typed", "Pick", args); };
  EXPECT_EQ(pick({"a"}), "text");
  EXPECT_EQ(pick({nullptr}), "text");  // null goes where a text is taken
  EXPECT_EQ(pick({3}), "number");      // an integer widens to a double
  EXPECT_EQ(pick({"a", 3}), "pair");
  // There is no overload without parameters, a bool passes neither for a text nor for a number,
  // and 1.5 does not narrow to the int that the pair form declares.
  EXPECT_THROW(pick({}), BridgeError);
  EXPECT_THROW(pick({true}), BridgeError);
  EXPECT_THROW(pick({"a", 1.5}), BridgeError);
}

TEST_F(AndroidBridgeTest, RegistrationReplacesAndUnregisters) {
  auto other = std::make_shared<FakeBridgeClass>("com.example.Fake");
  other->Answer("Who", "other");
  // Registering a second class under the same name takes the place of the fixture's fake.
  AndroidBridge::RegisterClass(other);
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>("com.example.Fake", "Who"), "other");
  EXPECT_TRUE(AndroidBridge::UnregisterClass("com.example.Fake"));
  // The first removal left nothing under the name. The replaced fake does not come back either,
  // which is why the call below raises.
  EXPECT_FALSE(AndroidBridge::UnregisterClass("com.example.Fake"));
  EXPECT_THROW(AndroidBridge::Execute("com.example.Fake", "Who"), BridgeError);
  // A fake can stand in for a desktop class, and a reset brings the desktop one back.
  auto device = std::make_shared<FakeBridgeClass>("com.olvane.device.DeviceUtils");
  device->Answer("GetDeviceID", "");
  AndroidBridge::RegisterClass(device);
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>("com.olvane.device.DeviceUtils", "GetDeviceID"), "");
  AndroidBridge::ResetClasses();
  // The length tells the two classes apart: the desktop class gives a 32-character identifier, the
  // fake's scripted text is empty.
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>("com.olvane.device.DeviceUtils", "GetDeviceID").size(), 32u);
}

TEST_F(AndroidBridgeTest, CallsFromManyThreads) {
  fake->Answer("Ping", 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) AndroidBridge::ExecuteResult<int>("com.example.Fake", "Ping");
    });
  // Joined before the count is read, so all 4 × 200 = 800 calls are over; an unguarded call record
  // could lose some of them.
  for (auto& t : threads) t.join();
  EXPECT_EQ(fake->CallCount("Ping"), 800u);
}

TEST_F(AndroidBridgeTest, TheCurrentActivityIsAnObject) {
  BridgeValue activity = AndroidBridge::CurrentActivity();
  // Asserted rather than expected, because the next line dereferences the object.
  ASSERT_EQ(activity.type(), BridgeType::Object);
  EXPECT_EQ(activity.AsObject()->className(), "android.app.Activity");
  EXPECT_EQ(activity.ToString(), "object:android.app.Activity");
}

}  // namespace
