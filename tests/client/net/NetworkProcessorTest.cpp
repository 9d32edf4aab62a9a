/*
 * Drives a NetworkProcessor component against a loopback peer and checks both what the peer reads
 * and what a small script records. Connecting, sending and receiving go on in real time on the
 * client's threads, while states and messages reach the script as the world is stepped, so
 * WaitReal serves the first and world->Step the second. Make comes first in each test, as it loads
 * the script and creates the component. States are compared as numbers: 0 disconnected, 1
 * connecting, 2 connected, 3 connect failed.
 */
#include "client/net/NetworkProcessor.h"

#include <gtest/gtest.h>

#include <thread>

#include "RawPeer.h"
#include "client/net/RealTimeClient.h"
#include "engine/net/TcpListener.h"
#include "tests/client/script/ScriptTestSupport.h"
#include "tests/support/LoopbackPorts.h"

using rawpeer::Be32;
using rawpeer::Frame;
using rawpeer::Peer;

namespace {

// Both callbacks append to lists, so the tests can compare the order of deliveries as well as
// their number. The global Network_M is how Eval gets at those lists.
const char* kScript = R"(
local M = { got = {}, states = {} }
Network_M = M
function M:Receive(message) self.got[#self.got + 1] = message:ToString() end
function M:OnConnStateChanged(state) self.states[#self.states + 1] = state end
return M
)";

class NetworkProcessorTest : public script_test::ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    NetworkProcessor::RegisterComponentType();
    // The registration list belongs to LuaManager and not to the fixture, so the static flag keeps
    // a second test in the same process from adding the function again.
    static bool registered = false;
    if (!registered) LuaManager::AddRegistration(&NetworkProcessor::Register);
    registered = true;
  }
  void Make(NetworkProcessor::QueueLimits limits = {}) {
    // The limits are static, so they are set before the component exists and put back to the
    // defaults in TearDown; otherwise a tiny queue from one test would carry over to the next.
    NetworkProcessor::SetQueueLimits(limits);
    Start({{"Network/NetworkManager", kScript}});
    processor = world->CreateGameObject("network")->AddComponent<NetworkProcessor>();
  }
  void TearDown() override {
    NetworkProcessor::SetQueueLimits({});
    if (processor) world->DestroyImmediate(processor->gameObject());
    ScriptFixture::TearDown();
  }
  // Waits in real time for the client's threads, without stepping the world.
  template <class Pred>
  static bool WaitReal(Pred pred) {
    for (int i = 0; i < 20000; ++i) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look after the final sleep, so a condition that came true during it still counts.
    return pred();
  }
  std::string States() { return Eval("table.concat(Network_M.states, ',')"); }
  std::string Got() { return Eval("table.concat(Network_M.got, ',')"); }
  // Steps frames of 0.1 s (each delivers at most one state) until the script has seen `count`.
  bool StatesSeen(int count) {
    // Bounded at 200 frames, 20 s of world time. Tests that depend on a timeout in world time
    // should keep in mind that this moves the clock.
    for (int i = 0; i < 200; ++i) {
      if (Eval("#Network_M.states") == std::to_string(count)) return true;
      world->Step(0.1);
    }
    return false;
  }
  bool Connected() { return WaitReal([&] { return processor->ClientState() == 2; }); }
  void Send(const std::string& text) { processor->Send(engine::StringBytes{text}); }
  // Sends `first` to the peer, which accepts the connection and reads it.
  std::shared_ptr<engine::TcpSocket> ConnectTo(Peer& peer, const std::string& first) {
    // Accept comes before the wait for state 2, and reading the first frame proves that the queued
    // message went out. No frame is stepped here, so the states 1 and 2 are still waiting for the
    // script when this returns.
    processor->SetServerURL(peer.Address());
    Send(first);
    auto server = peer.Accept();
    EXPECT_TRUE(Connected());
    EXPECT_EQ(Peer::ReadFrame(*server), first);
    return server;
  }

  NetworkProcessor* processor = nullptr;
};

}  // namespace

TEST_F(NetworkProcessorTest, SendConnectsAndMessagesGoOutInOrderOnceConnected) {
  Make();
  Peer peer;
  processor->SetServerURL(peer.Address());
  Send("one");
  Send("two");
  auto server = peer.Accept();
  ASSERT_TRUE(Connected());
  Send("three");
  for (const char* text : {"one", "two", "three"}) EXPECT_EQ(Peer::ReadFrame(*server), text);
  // Nothing has been stepped since Make, which shows that connecting and sending do not depend on
  // frames; only the script's view of the states does.
  ASSERT_TRUE(StatesSeen(2));
  EXPECT_EQ(States(), "1,2");
}

TEST_F(NetworkProcessorTest, MessagesArrivingTogetherReachTheScriptOnePerFrame) {
  Make();
  Peer peer;
  auto server = ConnectTo(peer, "hello");
  Peer::Send(*server, Frame("a") + Frame("b") + Frame("c"));
  // All three must be queued before the first step. Otherwise a frame could find the queue empty
  // and the one-per-frame count below would be off.
  ASSERT_TRUE(WaitReal([&] { return processor->PendingReceives() == 3; }));
  for (const char* expected : {"a", "a,b", "a,b,c"}) {
    world->Step(0.02);
    EXPECT_EQ(Got(), expected);
  }
}

TEST_F(NetworkProcessorTest, NoConnectionWithinFifteenSecondsIsConnectFailAndTheNextSendTriesAgain) {
  Make();
  // A listener whose queue is full takes no more handshakes: the connect stays pending.
  std::string error;
  auto listener = engine::TcpListener::Listen(*engine::IpAddress::Parse("127.0.0.1", 0), 0, &error);
  std::vector<std::shared_ptr<engine::TcpSocket>> fillers;
  for (int i = 0; i < 4; ++i) {
    // The sockets are kept in the vector whether or not their handshake finished, because letting
    // one go would close it and could free a place in the listener's queue.
    auto s = engine::TcpSocket::Create(AF_INET, &error);
    if (s->BeginConnect(listener->address()) == engine::TcpSocket::Status::Pending) s->FinishConnect(300);
    fillers.push_back(s);
  }
  processor->SetServerURL(listener->address().ToString());
  Send("waits");
  ASSERT_TRUE(WaitReal([&] { return processor->ClientState() == 1; }));
  // The limit runs on world time: 14 steps of 1 s leave the attempt alive, and the next 1.5 s
  // bring the total to 15.5 s, past the fifteen.
  for (int i = 0; i < 14; ++i) world->Step(1.0);
  EXPECT_TRUE(processor->HasClient());
  world->Step(1.5);
  EXPECT_FALSE(processor->HasClient());
  ASSERT_TRUE(StatesSeen(2));
  EXPECT_EQ(States(), "1,3");
  EXPECT_EQ(processor->PendingSends(), 1u);  // kept for the next connection
  Send("again");
  // The new attempt begins inside Send itself, without another frame. The listener is still full,
  // so this checks that a client exists and not that it connects.
  EXPECT_TRUE(processor->HasClient());
}

TEST_F(NetworkProcessorTest, ClearDropsTheConnectionAndTheQueuesSilently) {
  Make();
  Peer peer;
  auto server = ConnectTo(peer, "hello");
  Peer::Send(*server, Frame("unread"));
  ASSERT_TRUE(WaitReal([&] { return processor->PendingReceives() == 1; }));
  // The states 1 and 2 and the message "unread" are all undelivered at this point. Clear throws
  // the message away but leaves the two states.
  processor->Clear();
  EXPECT_FALSE(processor->HasClient());
  EXPECT_EQ(processor->PendingReceives(), 0u);
  EXPECT_TRUE(Peer::SeesClose(*server));
  ASSERT_TRUE(StatesSeen(2));  // recorded before Clear: still delivered
  // Ten more frames give any state queued by Clear itself time to show up; the list staying at
  // "1,2" proves that dropping the connection added none.
  for (int i = 0; i < 10; ++i) world->Step(0.1);
  EXPECT_EQ(States(), "1,2");
  EXPECT_EQ(Got(), "");
}

TEST_F(NetworkProcessorTest, SendWithNoAddressIsAnArgumentErrorAndTheMessageStaysQueued) {
  Make();
  EXPECT_THROW(Send("kept"), std::invalid_argument);
  // Send queues the message before it looks at the address, so the exception does not mean that
  // the text is lost; a caller that sends it again would queue it twice.
  EXPECT_EQ(processor->PendingSends(), 1u);
  // pcall returns false and then the error text. select(2, ...) skips the false, so find searches
  // the text that the C++ exception became in Lua.
  EXPECT_EQ(Eval("select(2, pcall(function() Network_M.behaviour:Send('x') end)):find('no server address') ~= nil"),
            "true");
  // The address has a host and a port but 70000 is above 65535, so the failure comes from the
  // range and must leave no client behind.
  processor->SetServerURL("127.0.0.1:70000");
  EXPECT_THROW(Send("out of range"), std::invalid_argument);
  EXPECT_FALSE(processor->HasClient());
}

TEST_F(NetworkProcessorTest, APeerThatClosesGivesConnectFailAndTheNextSendReconnects) {
  Make();
  Peer peer;
  auto server = ConnectTo(peer, "first");
  server.reset();
  // The client is dropped in real time with no frame stepped, so the next Send finds none and
  // opens a new connection.
  ASSERT_TRUE(WaitReal([&] { return !processor->HasClient(); }));
  Send("second");
  auto again = peer.Accept();
  EXPECT_EQ(Peer::ReadFrame(*again), "second");
  ASSERT_TRUE(StatesSeen(5));
  // 1,2 for the first connection, 3 for the close by the peer, 1,2 for the second.
  EXPECT_EQ(States(), "1,2,3,1,2");
}

TEST_F(NetworkProcessorTest, AMessageWhoseConnectionBreaksWhileSendingGoesOutOnTheNextOne) {
  Make();
  Peer peer;
  auto server = ConnectTo(peer, "hello");
  // Far more than the socket buffers can hold (a loopback send buffer grows to 4 MiB here), so the
  // sender is still blocked when the server, reading nothing, closes.
  const std::string big(8 << 20, 'm');
  Send(big);
  ASSERT_EQ(server->WaitReadable(20000), engine::TcpSocket::Status::Ok);  // under way
  server.reset();
  ASSERT_TRUE(WaitReal([&] { return !processor->HasClient(); }));
  // Sent right away: it still goes out after the broken message, which comes back to the front.
  Send("after");
  auto again = peer.Accept();
  // The second connection gets the whole message with its length in front, not the remainder,
  // since a new stream knows nothing of the bytes already sent on the old one.
  EXPECT_EQ(Peer::ReadFrame(*again), big);
  EXPECT_EQ(Peer::ReadFrame(*again), "after");
}

TEST_F(NetworkProcessorTest, ReConnectDropsSilentlyAndConnectsAgain) {
  Make();
  Peer peer;
  auto first = ConnectTo(peer, "one");
  processor->ReConnect();
  auto second = peer.Accept();
  EXPECT_TRUE(Peer::SeesClose(*first));
  ASSERT_TRUE(Connected());
  Send("two");
  EXPECT_EQ(Peer::ReadFrame(*second), "two");
  ASSERT_TRUE(StatesSeen(4));
  // Neither 0 nor 3 stands between the two pairs: the old connection ends without a state of its
  // own.
  EXPECT_EQ(States(), "1,2,1,2");
}

TEST_F(NetworkProcessorTest, AFullReceiveQueueHoldsTheServerBackAndLosesNothing) {
  // The first limit is the number of received messages held, the second the number of states.
  Make({2, 256});
  Peer peer;
  auto server = ConnectTo(peer, "go");
  Peer::Send(*server, Frame("1") + Frame("2") + Frame("3") + Frame("4") + Frame("5"));
  // Five frames arrive but two fit, so the count stops at 2 and the rest wait until a step makes
  // room.
  ASSERT_TRUE(WaitReal([&] { return processor->PendingReceives() == 2; }));
  EXPECT_TRUE(WaitReal([&] { return Logged(LogLevel::Warning, "the receive queue holds 2 messages"); }));
  for (int i = 0; i < 200 && Got() != "1,2,3,4,5"; ++i) {
    // Each step takes one message, so waiting for the queue to refill keeps frames from being
    // spent on an empty one.
    WaitReal([&] { return processor->PendingReceives() > 0; });
    world->Step(0.02);
  }
  EXPECT_EQ(Got(), "1,2,3,4,5");
}

TEST_F(NetworkProcessorTest, AFullStateListKeepsTheNewestAndSaysSo) {
  Make({1024, 2});
  processor->SetServerURL("127.0.0.1:" + std::to_string(RefusingPort()));
  for (int attempt = 0; attempt < 2; ++attempt) {
    Send("refused");
    ASSERT_TRUE(WaitReal([&] { return !processor->HasClient(); }));
  }
  EXPECT_TRUE(Logged(LogLevel::Warning, "the oldest is dropped"));
  for (int i = 0; i < 10; ++i) world->Step(0.1);
  // Two refused attempts record 1,0,1,0 with no frame between them. With room for two, the first
  // pair is dropped and the second pair is delivered.
  EXPECT_EQ(States(), "1,0");
}

TEST_F(NetworkProcessorTest, ScriptsReachTheFourOperations) {
  Make();
  Peer peer;
  const std::string address = peer.Address();
  // Eval is given an expression, so the statements are wrapped in a function that is called at
  // once and returns a marker; an error in any of them would keep the marker from coming back.
  EXPECT_EQ(Eval("(function() local p = Network_M.behaviour; p:SetServerURL('" + address +
                 "'); p:Send('from the script'); return 'sent' end)()"),
            "sent");
  auto server = peer.Accept();
  EXPECT_EQ(Peer::ReadFrame(*server), "from the script");
  ASSERT_TRUE(Connected());
  EXPECT_EQ(Eval("(function() Network_M.behaviour:ReConnect(); return 'again' end)()"), "again");
  auto second = peer.Accept();
  ASSERT_TRUE(Connected());
  EXPECT_EQ(Eval("(function() Network_M.behaviour:Clear(); return 'cleared' end)()"), "cleared");
  EXPECT_FALSE(processor->HasClient());
  EXPECT_EQ(Eval("Network_M.behaviour.lua"), "Network/NetworkManager");
}
