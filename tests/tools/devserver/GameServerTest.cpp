// The development game server against the real-time client: echoes, requests and faults.
#include "tools/devserver/GameServer.h"

#include <gtest/gtest.h>

#include "client/net/RealTimeClient.h"
#include "tests/client/net/RawPeer.h"
#include "tools/devserver/DevServer.h"

using namespace HelpLuaCommon::Network;
using rawpeer::Record;

namespace {

// A recorded client that waits for the connected state in its constructor, so that a test can send
// straight away.
struct Client : rawpeer::RecordedClient {
  explicit Client(const std::string& address) : RecordedClient(address) {
    rtc->Connect();
    EXPECT_TRUE(record->WaitState(ConnectState::connected));
  }
  void Send(const std::string& text) { EXPECT_TRUE(rtc->SendRTCMessage(RTCMessage(text))); }
};

class GameServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.SetLogSink([](const std::string&) {});
    // Port 0 lets the system choose a free port, so the tests take the real one from Address().
    // Start returns something false when it worked.
    ASSERT_FALSE(server.Start(0));
  }
  devserver::GameServer server;
};

}  // namespace

TEST_F(GameServerTest, EchoesPlainlyCompressedAndSplit) {
  Client c(server.Address());
  c.Send("hello");
  c.Send("!gzip compressed hello");
  c.Send("!split one byte at a time");
  c.Send("!empty");
  c.Send("last");
  ASSERT_TRUE(c.record->WaitMessages(4));
  EXPECT_EQ(c.record->messages(),
            (std::vector<std::string>{"hello", "compressed hello", "one byte at a time", "last"}));
  // Five frames arrive but four messages come back: "!empty" is counted by the server and gives
  // the client nothing to record.
  EXPECT_EQ(server.FramesReceived(), 5u);
}

TEST_F(GameServerTest, BroadcastsToTheOtherClients) {
  Client a(server.Address()), b(server.Address()), c(server.Address());
  // A client can see itself connected before the server has counted it, and a broadcast sent too
  // early would miss it. The loop is bounded, so a lost connection fails the test below instead of
  // hanging here.
  for (int i = 0; i < 20000 && server.OpenConnections() < 3; ++i) std::this_thread::yield();
  a.Send("!all to everyone else");
  ASSERT_TRUE(b.record->WaitMessages(1));
  ASSERT_TRUE(c.record->WaitMessages(1));
  EXPECT_EQ(b.record->messages(), std::vector<std::string>{"to everyone else"});
  // The reply to this ping marks a point in the stream: a broadcast returned to its sender would
  // stand before it in the list.
  a.Send("ping");
  ASSERT_TRUE(a.record->WaitMessages(1));
  EXPECT_EQ(a.record->messages(), std::vector<std::string>{"ping"});  // nothing of its own broadcast
}

TEST_F(GameServerTest, FaultsReachTheClientAsTheirStates) {
  {
    Client c(server.Address());
    c.Send("!badgzip still read");
    ASSERT_TRUE(c.record->WaitMessages(1));
    EXPECT_EQ(c.record->messages(), std::vector<std::string>{"still read"});
    // The damaged compression is reported as a state, yet the text is still delivered.
    EXPECT_EQ(c.record->states().back(), static_cast<int>(ConnectState::connectUnknown));
  }
  for (const char* fault : {"!len 2147483647", "!len -1", "!len 0", "!cut", "!close"}) {
    // A new client for each fault, because each of them ends the connection it was sent on.
    Client c(server.Address());
    c.Send(fault);
    EXPECT_TRUE(c.record->WaitState(ConnectState::connectFail)) << fault;
    EXPECT_TRUE(c.record->messages().empty()) << fault;
  }
}

TEST_F(GameServerTest, TheSignOnAnswerCarriesItsAddress) {
  devserver::Options options;
  // The running server's own address is put in, so the expected text follows whatever port was
  // chosen.
  options.sso.sUrl = server.Address();
  devserver::DevServer dev(options);
  EXPECT_NE(dev.SsoAnswer().find("\"s_url\":\"" + server.Address() + "\""), std::string::npos);
}

TEST_F(GameServerTest, AStallHoldsTheConnectionAndStoppingEndsIt) {
  Client c(server.Address());
  // The short stall delays the next echo without losing it; the long one below keeps its echo from
  // being sent before Stop.
  c.Send("!stall 0.05");
  c.Send("after the stall");
  ASSERT_TRUE(c.record->WaitMessages(1));
  c.Send("!stall 3600");
  c.Send("never answered");
  server.Stop();  // does not wait out the hour
  EXPECT_TRUE(c.record->WaitState(ConnectState::connectFail));
  EXPECT_EQ(c.record->messages(), std::vector<std::string>{"after the stall"});
}
