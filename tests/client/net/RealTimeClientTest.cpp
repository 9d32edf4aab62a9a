/*
 * Exercises RealTimeClient over real loopback sockets, with Peer as the server and a Record
 * collecting the states and messages the client reports. The client reports from its own threads,
 * so tests wait on the Record before they compare its lists. Most start from Connected, which
 * holds an accepted connection with the states 1 and 2 already recorded. The lookup tests replace
 * the resolver, which the whole process shares, with one that blocks on a promise, so that a
 * lookup stays pending for as long as the test needs.
 */
#include "client/net/RealTimeClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "RawPeer.h"
#include "engine/net/HostLookup.h"
#include "tests/support/LoopbackPorts.h"

using namespace HelpLuaCommon::Network;
using rawpeer::Be32;
using rawpeer::Frame;
using rawpeer::Gzip;
using rawpeer::Peer;
using rawpeer::Record;

namespace {

// The Record stores states as plain integers; disconnected is 0 and is written as such in the
// expected lists.
constexpr int kConnecting = 1, kConnected = 2, kFail = 3, kUnknown = 4;

using Client = rawpeer::RecordedClient;

// The peer is declared first because the client's address needs its port. Members go in reverse
// order, so the server's socket closes and the client ends before the listener does.
struct Connected {
  Peer peer;
  Client client{peer.Address()};
  std::shared_ptr<engine::TcpSocket> server;

  explicit Connected(const char* host = "127.0.0.1") : peer(host), client(peer.Address()) {
    client.rtc->Connect();
    // Connect can come before Accept on the same thread because Connect does not wait for the
    // connection, and the listener's queue holds it until it is accepted.
    server = peer.Accept();
    EXPECT_TRUE(client.record->WaitState(ConnectState::connected));
  }
};

}  // namespace

TEST(RealTimeClient, AddressTextGivesHostAndPort) {
  // A missing or unreadable port gives 8080, and empty pieces between colons are skipped, while
  // brackets keep the colons of an IPv6 host. Parsing keeps 70000 as it stands; the range is
  // checked in Connect.
  struct Case {
    const char* text;
    const char* host;
    int port;
  } cases[] = {
      {"game.example:9722", "game.example", 9722}, {"game.example", "game.example", 8080},
      {"game.example:abc", "game.example", 8080},  {"game.example:", "game.example", 8080},
      {"::game.example::9722", "game.example", 9722}, {"[::1]:9000", "::1", 9000},
      {"[::1]", "::1", 8080},                       {"h:70000", "h", 70000},
  };
  for (const auto& c : cases) {
    RealTimeClient client(c.text);
    EXPECT_EQ(client.URL(), c.host) << c.text;
    EXPECT_EQ(client.Port(), c.port) << c.text;
    EXPECT_EQ(client.State(), ConnectState::disconnected);
  }
  EXPECT_EQ(RealTimeClient("").URL(), "");
}

TEST(RealTimeClient, EmptyHostAndPortsOutOfRangeAreRefused) {
  for (const char* text : {"", "h:70000", "h:0", "h:-5"}) {
    auto client = std::make_shared<RealTimeClient>(text);
    // The exception comes before any attempt, so the state stays disconnected and no cleanup is
    // needed.
    EXPECT_THROW(client->Connect(), std::invalid_argument) << text;
    EXPECT_EQ(client->State(), ConnectState::disconnected);
  }
}

TEST(RealTimeClient, FramesBothWaysOverIpv4AndIpv6) {
  for (const char* host : {"127.0.0.1", "::1"}) {
    Connected c(host);
    ASSERT_TRUE(c.server);
    EXPECT_EQ(c.client.record->states(), (std::vector<int>{kConnecting, kConnected}));
    // Sent frames carry the length and the content, no flag.
    EXPECT_TRUE(c.client.rtc->SendRTCMessage(RTCMessage(std::string("hello"))));
    EXPECT_EQ(Peer::Read(*c.server, 9), Be32(5) + "hello");
    EXPECT_TRUE(c.client.rtc->SendRTCMessage(RTCMessage(std::string())));
    // An empty message goes out as a bare length of 0. That is valid in this direction only: a
    // received length counts the flag, so a 0 from the server ends the connection.
    EXPECT_EQ(Peer::Read(*c.server, 4), Be32(0));
    // Received ones: flag 0 and 2 plain, flag 1 gzip, N of 1 dropped; joined in one write.
    Peer::Send(*c.server, Frame("plain") + Frame("two", 2) + Frame("") + Frame(Gzip("zipped"), 1));
    ASSERT_TRUE(c.client.record->WaitMessages(3)) << host;
    EXPECT_EQ(c.client.record->messages(), (std::vector<std::string>{"plain", "two", "zipped"}));
  }
}

TEST(RealTimeClient, FramesSplitByteByByteArriveWhole) {
  Connected c;
  const std::string bytes = Frame("split") + Frame(Gzip("split zipped"), 1);
  for (char b : bytes) Peer::Send(*c.server, std::string(1, b));
  ASSERT_TRUE(c.client.record->WaitMessages(2));
  EXPECT_EQ(c.client.record->messages(), (std::vector<std::string>{"split", "split zipped"}));
}

TEST(RealTimeClient, BadGzipGivesConnectUnknownAndTheNextFrameIsRead) {
  Connected c;
  Peer::Send(*c.server, Frame("garbage", 1) + Frame("after"));
  ASSERT_TRUE(c.client.record->WaitMessages(1));
  EXPECT_EQ(c.client.record->messages(), std::vector<std::string>{"after"});
  // The failure is reported before the next frame is delivered, so waiting for "after" is enough.
  // That 4 is still the last state also shows that the connection went on.
  EXPECT_EQ(c.client.record->states().back(), kUnknown);
}

TEST(RealTimeClient, LengthsOfZeroNegativeOrHugeEndTheConnection) {
  for (int32_t n : {0, -7, INT32_MAX}) {
    Connected c;
    Peer::Send(*c.server, Frame("first") + Be32(n) + "rest");
    ASSERT_TRUE(c.client.record->WaitState(ConnectState::connectFail)) << n;
    // The complete frame ahead of the bad length is still delivered.
    EXPECT_EQ(c.client.record->messages(), std::vector<std::string>{"first"});
    EXPECT_TRUE(Peer::SeesClose(*c.server)) << n;
  }
}

TEST(RealTimeClient, PeerCloseMidFrameIsConnectFail) {
  Connected c;
  // The flag and ten bytes arrive out of an announced 100, so the close falls inside the frame and
  // its partial payload must not become a message.
  Peer::Send(*c.server, Be32(100) + std::string(1, '\0') + "part of it");
  c.server.reset();
  ASSERT_TRUE(c.client.record->WaitState(ConnectState::connectFail));
  EXPECT_TRUE(c.client.record->messages().empty());
  EXPECT_FALSE(c.client.rtc->SendRTCMessage(RTCMessage(std::string("x"))));
}

TEST(RealTimeClient, RefusedConnectIsDisconnected) {
  Client client("127.0.0.1:" + std::to_string(RefusingPort()));
  client.rtc->Connect();
  ASSERT_TRUE(client.record->WaitState(ConnectState::disconnected));
  // A refused connect ends in 0, unlike a lost connection or a failed lookup, which end in 3.
  EXPECT_EQ(client.record->states(), (std::vector<int>{kConnecting, 0}));
}

TEST(RealTimeClient, ConnectWhileConnectedAndDisconnectWhileDisconnectedDoNothing) {
  Connected c;
  c.client.rtc->Connect();
  c.client.rtc->Disconnect();
  EXPECT_TRUE(Peer::SeesClose(*c.server));
  c.client.rtc->Disconnect();
  // Repeating Connect or Disconnect would show up as an extra entry here, so the exact list covers
  // both calls that must do nothing.
  EXPECT_EQ(c.client.record->states(), (std::vector<int>{kConnecting, kConnected, 0}));
}

TEST(RealTimeClient, ReconnectsAfterAFailureOnANewSocket) {
  Connected c;
  c.server.reset();
  ASSERT_TRUE(c.client.record->WaitState(ConnectState::connectFail));
  c.client.rtc->Connect();
  auto again = c.peer.Accept();
  // WaitState looks at the latest state, which was connectFail before this Connect, so the first
  // connection's entry cannot satisfy it.
  ASSERT_TRUE(c.client.record->WaitState(ConnectState::connected));
  Peer::Send(*again, Frame("second"));
  ASSERT_TRUE(c.client.record->WaitMessages(1));
  EXPECT_EQ(c.client.record->messages(), std::vector<std::string>{"second"});
}

TEST(RealTimeClient, AReceiveThreadEndingLateTouchesNothingOfTheNextConnection) {
  Connected c;
  // Hold the first receive thread inside a subscriber while the client disconnects and reconnects.
  std::promise<void> inside, release;
  auto released = release.get_future().share();
  std::atomic<bool> held{false};
  c.client.rtc->AddDataReceived([&, released](RTCMessage m) {
    const bool hold = m.Content.size() == 4 && m.Content.starts_with("hold");
    // The exchange lets a single "hold" block. A second one would call set_value again, which
    // throws on a promise that is already satisfied.
    if (hold && !held.exchange(true)) {
      inside.set_value();
      released.wait();
    }
  });
  Peer::Send(*c.server, Frame("hold"));
  inside.get_future().wait();
  // The first receive thread is still blocked in the subscriber and is released further down, so
  // Disconnect and Connect must both return without waiting for it; a join here would deadlock.
  c.client.rtc->Disconnect();
  c.client.rtc->Connect();
  auto second = c.peer.Accept();
  ASSERT_TRUE(c.client.record->WaitState(ConnectState::connected));
  // The old thread now runs to its end while the second connection is up. If it closed the shared
  // socket or reported its own end, the message below would be lost or the list would gain a
  // state.
  release.set_value();
  Peer::Send(*second, Frame("for the second"));
  ASSERT_TRUE(c.client.record->WaitMessages(2));
  EXPECT_EQ(c.client.record->messages(), (std::vector<std::string>{"hold", "for the second"}));
  EXPECT_EQ(c.client.record->states(), (std::vector<int>{kConnecting, kConnected, 0, kConnecting, kConnected}));
}

TEST(RealTimeClient, AFailedLookupIsReportedAndAPendingOneIsNotStartedTwice) {
  std::promise<void> go;
  auto gate = go.get_future().share();
  std::atomic<int> lookups{0};
  Peer peer;
  engine::HostLookup::SetResolver([&, gate](std::string_view host) {
    ++lookups;
    gate.wait();
    engine::HostLookupResult r;
    // The address carries port 0; the connection still reaches the peer because the port comes
    // from the client's own text.
    if (host == "game.test") r.addresses.push_back(*engine::IpAddress::Parse("127.0.0.1", 0));
    else r.error = "no such host " + std::string(host);
    return r;
  });
  {
    Client missing("missing.test:1");
    missing.rtc->Connect();
    Client client("game.test:" + std::to_string(peer.port()));
    client.rtc->Connect();
    client.rtc->Connect();  // the lookup is still pending
    go.set_value();
    ASSERT_TRUE(missing.record->WaitState(ConnectState::connectFail));
    // No 1 comes before the 3, so a client whose lookup fails does not report connecting at all.
    EXPECT_EQ(missing.record->states(), std::vector<int>{kFail});
    auto server = peer.Accept();
    ASSERT_TRUE(client.record->WaitState(ConnectState::connected));
    // Three Connect calls made two lookups, one for each host. The gate stayed shut until all
    // three were made, so the repeated call surely met a pending lookup.
    EXPECT_EQ(lookups.load(), 2);
    client.rtc->Disconnect();
    EXPECT_TRUE(Peer::SeesClose(*server));
  }
  // The resolver refers to the local counter, so it has to be taken out before this function
  // returns. The clients have ended with the block above.
  engine::HostLookup::SetResolver(nullptr);
}

TEST(RealTimeClient, SendWhileConnectingSendsNothing) {
  std::promise<void> go;
  auto gate = go.get_future().share();
  engine::HostLookup::SetResolver([gate](std::string_view) {
    gate.wait();
    return engine::HostLookupResult{};
  });
  {
    Client client("slow.test:1");
    client.rtc->Connect();
    EXPECT_FALSE(client.rtc->SendRTCMessage(RTCMessage(std::string("early"))));
    // Disconnecting before the gate opens makes the empty lookup result arrive at a client that
    // has already given up; opening it lets the blocked resolver call return.
    client.rtc->Disconnect();
    go.set_value();
  }
  engine::HostLookup::SetResolver(nullptr);
}
