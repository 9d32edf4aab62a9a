/*
 * Checks address parsing, host lookup and TCP sockets over the loopback interface. Connected
 * supplies a joined client and server for the transfer, close and shutdown tests. A connect may
 * finish at once or report Pending, and then FinishConnect gives the final status. Sockets are
 * shared, and the last owner to let go closes the descriptor, so the tests control closing by
 * resetting pointers.
 */
#include "engine/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "engine/net/HostLookup.h"
#include "engine/net/TcpListener.h"
#include "tests/support/LoopbackPorts.h"

using engine::IpAddress;
using engine::TcpListener;
using engine::TcpSocket;
using Status = engine::TcpSocket::Status;

namespace {

struct Pair {
  std::unique_ptr<TcpListener> listener;
  std::shared_ptr<TcpSocket> client;
  std::shared_ptr<TcpSocket> server;
};

Pair Connected(const char* host = "127.0.0.1") {
  Pair p;
  std::string error;
  // Port 0 lets the system pick a free port, so the client must connect to the address the
  // listener reports, not to the one parsed here.
  p.listener = TcpListener::Listen(*IpAddress::Parse(host, 0), 8, &error);
  EXPECT_TRUE(p.listener) << error;
  p.client = TcpSocket::Create(p.listener->address().family(), &error);
  const auto started = p.client->BeginConnect(p.listener->address());
  EXPECT_NE(started, Status::Error) << p.client->error();
  // One thread can do both ends, because the kernel completes the handshake into the listen queue
  // before Accept is called.
  p.server = p.listener->Accept(&error);
  EXPECT_TRUE(p.server) << error;
  if (started == Status::Pending) {
    EXPECT_EQ(p.client->FinishConnect(), Status::Ok);
  }
  return p;
}

}  // namespace

TEST(IpAddress, ParsesNumericAddressesOnly) {
  EXPECT_EQ(IpAddress::Parse("127.0.0.1", 9722)->ToString(), "127.0.0.1:9722");
  EXPECT_EQ(IpAddress::Parse("::1", 80)->ToString(), "[::1]:80");
  EXPECT_EQ(IpAddress::Parse("[::1]", 80)->family(), AF_INET6);
  EXPECT_TRUE(IpAddress::Parse("127.0.0.9", 1)->IsLoopback());
  EXPECT_FALSE(IpAddress::Parse("10.0.0.1", 1)->IsLoopback());
  // Names are left to HostLookup, and 65536 is one above the largest 16-bit port.
  EXPECT_FALSE(IpAddress::Parse("localhost", 80));
  EXPECT_FALSE(IpAddress::Parse("127.0.0.1", 65536));
}

TEST(HostLookup, AnswersLiteralsAndUsesTheReplacedResolver) {
  EXPECT_EQ(engine::HostLookup::Resolve("[::1]").addresses.at(0).family(), AF_INET6);
  EXPECT_FALSE(engine::HostLookup::Resolve("").error.empty());
  engine::HostLookup::SetResolver([](std::string_view host) {
    engine::HostLookupResult r;
    if (host == "game.test") r.addresses.push_back(*IpAddress::Parse("127.0.0.1", 0));
    else r.error = "unknown";
    return r;
  });
  EXPECT_EQ(engine::HostLookup::Resolve("game.test").addresses.size(), 1u);
  EXPECT_EQ(engine::HostLookup::Resolve("other.test").error, "unknown");
  // The resolver is shared by the whole process, so it is put back for the tests that follow.
  engine::HostLookup::SetResolver(nullptr);
}

TEST(TcpSocket, SendsAndReceivesOverIpv4AndIpv6) {
  for (const char* host : {"127.0.0.1", "::1"}) {
    Pair p = Connected(host);
    ASSERT_TRUE(p.server);
    const char a[] = "head", b[] = "body";
    EXPECT_EQ(p.client->SendAll({{a, 4}, {b, 4}}).status, Status::Ok);
    std::string got;
    char buffer[16];
    // TCP keeps no message borders: the two parts may arrive together or in pieces, so the loop
    // reads until 4 + 4 bytes are there.
    while (got.size() < 8) {
      auto r = p.server->Receive(buffer, sizeof(buffer));
      ASSERT_EQ(r.status, Status::Ok);
      got.append(buffer, r.bytes);
    }
    EXPECT_EQ(got, "headbody") << host;
  }
}

TEST(TcpSocket, RefusedConnectIsAnError) {
  std::string error;
  auto socket = TcpSocket::Create(AF_INET, &error);
  auto started = socket->BeginConnect(*IpAddress::Parse("127.0.0.1", RefusingPort()));
  // The refusal may come at once or only when the pending connect is finished; both paths must end
  // in Error.
  if (started == Status::Pending) started = socket->FinishConnect();
  EXPECT_EQ(started, Status::Error);
  EXPECT_FALSE(socket->Connected());
}

TEST(TcpSocket, PeerCloseEndsAReceive) {
  Pair p = Connected();
  p.server.reset();  // the last owner closes it
  char buffer[4];
  EXPECT_EQ(p.client->Receive(buffer, sizeof(buffer)).status, Status::Closed);
}

// Shutdown wakes a thread blocked on the socket, and the descriptor number stays taken while
// that thread still holds the socket, so a new connection cannot receive it.
TEST(TcpSocket, ShutdownWakesABlockedThreadAndKeepsTheDescriptorUntilItLetsGo) {
  Pair p = Connected();
  std::promise<Status> woke;
  std::promise<void> release;
  auto released = release.get_future();
  // Watches the socket's lifetime without adding an owner.
  std::weak_ptr<TcpSocket> watch = p.client;
  // The thread owns its own reference. Shutdown may run before or after it enters Receive, and
  // Closed is expected in both orders.
  std::thread reader([socket = p.client, &woke, &released]() mutable {
    char buffer[8];
    woke.set_value(socket->Receive(buffer, sizeof(buffer)).status);
    // Holds the socket open until the descriptor numbers have been compared.
    released.wait();
    socket.reset();
  });
  const int number = p.client->descriptor();
  p.client->Shutdown();
  p.client.reset();
  EXPECT_EQ(woke.get_future().get(), Status::Closed);
  std::string error;
  auto next = TcpSocket::Create(AF_INET, &error);
  EXPECT_NE(next->descriptor(), number);
  EXPECT_FALSE(watch.expired());
  release.set_value();
  // The join comes before the last check, since only then is the thread's reference surely gone.
  reader.join();
  EXPECT_TRUE(watch.expired());
}

TEST(TcpSocket, ShutdownEndsAPendingConnect) {
  // A listener whose queue is full takes no more handshakes, so a connect to it stays pending.
  std::string error;
  auto listener = TcpListener::Listen(*IpAddress::Parse("127.0.0.1", 0), 0, &error);
  std::vector<std::shared_ptr<TcpSocket>> fillers;
  std::shared_ptr<TcpSocket> pending;
  // The fillers stay in the vector so that their connections keep occupying the queue while
  // further connects are tried.
  for (int i = 0; i < 8 && !pending; ++i) {
    auto s = TcpSocket::Create(AF_INET, &error);
    auto started = s->BeginConnect(listener->address());
    // Still in the handshake a while after the queue filled: this is the one that waits.
    if (started == Status::Pending && s->FinishConnect(300) == Status::TimedOut) pending = s;
    else fillers.push_back(s);
  }
  ASSERT_TRUE(pending) << "no connect stayed pending";
  // The async policy forces a real second thread; a deferred call would not start until get.
  auto result = std::async(std::launch::async, [&] { return pending->FinishConnect(); });
  pending->Shutdown();
  EXPECT_EQ(result.get(), Status::Closed);
}
