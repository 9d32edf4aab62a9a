/*
 * Covers the way back from Android to the game: SendMessage queues a text for a named object from
 * any thread, and Pump, or a step of an attached world, delivers it on the calling thread.
 * Delivery looks up the object by name and offers the message to its behaviours, whose return
 * value says whether they took it. The receivers write into one shared list without a lock, which
 * works because delivery stays on one thread. What cannot be delivered is logged and dropped, so
 * one bad message does not hold up the rest.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/android/AndroidBridge.h"
#include "engine/core/World.h"
#include "tests/engine/android/BridgeFixture.h"

using namespace engine;

namespace {

struct Received {
  std::string method;
  std::string text;
  // The thread that ran the delivery, not the one that sent the message.
  std::thread::id thread;
};

struct Receiver : Behaviour {
  // Borrowed from the test and null at first; it must be set before a matching message arrives.
  std::vector<Received>* into = nullptr;
  std::string wants = "Callback";
  bool OnReceiveMessage(std::string_view method, const std::string& text) override {
    // Returning false leaves the message to the object's other behaviours.
    if (method != wants) return false;
    into->push_back({std::string(method), text, std::this_thread::get_id()});
    return true;
  }
};

class MessageDeliveryTest : public engine::testing::BridgeFixture {
 protected:
  Receiver* AddReceiver(const std::string& name) {
    auto* r = world.CreateGameObject(name)->AddComponent<Receiver>();
    r->into = &received;
    return r;
  }
  World world;
  std::vector<Received> received;
};

TEST_F(MessageDeliveryTest, MessagesFromAnotherThreadArriveInOrderOnTheMainThread) {
  AddReceiver("advertmanager");
  AndroidBridge::AttachTo(world);
  std::thread sender([] {
    for (int i = 0; i < 100; ++i) AndroidBridge::SendMessage("advertmanager", "Callback", std::to_string(i));
  });
  sender.join();
  // The sender has been joined, so all 100 messages are queued by now; sending alone must not call
  // a receiver.
  EXPECT_TRUE(received.empty());  // nothing before the frame runs
  world.Step(0.016);
  ASSERT_EQ(received.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(received[i].text, std::to_string(i));
    EXPECT_EQ(received[i].thread, std::this_thread::get_id());
  }
  EXPECT_EQ(AndroidBridge::PendingMessages(), 0u);
}

TEST_F(MessageDeliveryTest, ConcurrentSendersKeepEachSendersOrder) {
  AddReceiver("vkobj");
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([t] {
      for (int i = 0; i < 50; ++i) AndroidBridge::SendMessage("vkobj", "Callback", std::to_string(t) + ":" + std::to_string(i));
    });
  for (auto& s : senders) s.join();
  // The result counts the messages taken from the queue, 4 × 50 here. Dropped ones count too, as
  // the test of unknown objects shows.
  EXPECT_EQ(AndroidBridge::Pump(world), 200u);
  ASSERT_EQ(received.size(), 200u);
  // One counter per sender: the four streams may interleave freely, but "2:17" must come after
  // "2:16". The sender is read from a single digit, so this works for at most ten.
  int next[4] = {0, 0, 0, 0};
  for (auto& r : received) {
    int t = r.text[0] - '0';
    EXPECT_EQ(r.text, std::to_string(t) + ":" + std::to_string(next[t]));
    ++next[t];
  }
}

TEST_F(MessageDeliveryTest, EveryBehaviourOnTheObjectIsOffered) {
  auto* first = AddReceiver("googleplusobj");
  // A second receiver on the same object with another method name; the first declines "Other", so
  // the offer has to go on to this one.
  auto* second = first->gameObject()->AddComponent<Receiver>();
  second->into = &received;
  second->wants = "Other";
  AndroidBridge::SendMessage("googleplusobj", "Other", "b");
  AndroidBridge::SendMessage("googleplusobj", "Callback", "a");
  AndroidBridge::Pump(world);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].method, "Other");
  EXPECT_EQ(received[1].method, "Callback");
}

TEST_F(MessageDeliveryTest, UnknownObjectsAndUntakenMessagesAreLoggedAndDropped) {
  AddReceiver("vkobj");
  AndroidBridge::SendMessage("nobody", "Callback", "x");
  AndroidBridge::SendMessage("vkobj", "NoSuchMethod", "y");
  EXPECT_EQ(AndroidBridge::Pump(world), 2u);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(Logged("no object named \"nobody\""));
  EXPECT_TRUE(Logged("vkobj has no receiver for NoSuchMethod"));
  // A receiver made later does not see the dropped messages.
  AddReceiver("nobody");
  AndroidBridge::Pump(world);
  EXPECT_TRUE(received.empty());
}

TEST_F(MessageDeliveryTest, InactiveObjectsDoNotReceive) {
  auto* r = AddReceiver("vkobj");
  // The object still exists under its name, so this differs from an unknown receiver.
  r->gameObject()->SetActive(false);
  AndroidBridge::SendMessage("vkobj", "Callback", "x");
  AndroidBridge::Pump(world);
  EXPECT_TRUE(received.empty());
}

TEST_F(MessageDeliveryTest, MessagesSentDuringDeliveryWaitForTheNextPump) {
  struct Chain : Behaviour {
    int seen = 0;
    bool OnReceiveMessage(std::string_view, const std::string&) override {
      ++seen;
      // Each delivery sends the next message. A pump that ran until the queue was empty would
      // never return, so it has to stop at the messages that were waiting when it began.
      AndroidBridge::SendMessage("chain", "Again", "");
      return true;
    }
  };
  auto* chain = world.CreateGameObject("chain")->AddComponent<Chain>();
  AndroidBridge::SendMessage("chain", "Again", "");
  AndroidBridge::Pump(world);
  EXPECT_EQ(chain->seen, 1);
  EXPECT_EQ(AndroidBridge::PendingMessages(), 1u);
  AndroidBridge::Pump(world);
  EXPECT_EQ(chain->seen, 2);
}

TEST_F(MessageDeliveryTest, AThrowingReceiverIsLoggedAndLaterMessagesStillArrive) {
  struct Thrower : Behaviour {
    bool OnReceiveMessage(std::string_view, const std::string&) override { throw std::runtime_error("bad answer"); }
  };
  world.CreateGameObject("thrower")->AddComponent<Thrower>();
  AddReceiver("vkobj");
  // Sent first, so the exception strikes while the second message is still waiting.
  AndroidBridge::SendMessage("thrower", "Callback", "");
  AndroidBridge::SendMessage("vkobj", "Callback", "after");
  AndroidBridge::Pump(world);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, "after");
  EXPECT_TRUE(Logged("bad answer"));
}

TEST_F(MessageDeliveryTest, AReceiverDestroyedDuringDeliveryIsSkipped) {
  struct Killer : Behaviour {
    Behaviour* victim = nullptr;
    bool OnReceiveMessage(std::string_view, const std::string&) override {
      // Destroys a sibling while the object's behaviours are being offered this message; delivery
      // must not go on to use the dead component.
      gameObject()->world().DestroyImmediate(victim);
      return true;
    }
  };
  auto* go = world.CreateGameObject("vkobj");
  auto* killer = go->AddComponent<Killer>();
  // Added after the killer, so that it is still waiting for its turn when it is destroyed.
  auto* victim = go->AddComponent<Receiver>();
  victim->into = &received;
  killer->victim = victim;
  AndroidBridge::SendMessage("vkobj", "Callback", "x");
  AndroidBridge::Pump(world);
  EXPECT_TRUE(received.empty());
}

}  // namespace
