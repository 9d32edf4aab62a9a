// The real-time client measured against the plain alternatives:
//   bench_net echo HOST:PORT N       N echo round trips of 100-byte messages through RealTimeClient
//   bench_net bare HOST:PORT N       the same over a blocking socket in plain C calls
//   bench_net gzip N                 N 1 MiB gzip messages received from a loopback sender, and
//                                    zlib inflating the same bytes N times
//   bench_net load HOST:PORT C S     C clients exchanging messages for S seconds
// Each prints its measurement; exit status 0 only when every message came back intact.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client/net/RealTimeClient.h"
#include "engine/net/TcpListener.h"
#include "engine/net/TcpSocket.h"
#include "tools/devserver/GameServer.h"

using namespace HelpLuaCommon::Network;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Waits for one message at a time from the client's receive thread.
struct Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::string> messages;
  // Changed together with `messages` under the lock, so it equals the queue length.
  std::atomic<int> count{0};
  std::atomic<int> failures{0};

  // The callbacks keep `this`, so the inbox must stay alive and in place while the client can call
  // them. Attach before Connect, or early messages are missed.
  void Attach(RealTimeClient& client) {
    client.AddDataReceived([this](RTCMessage m) {
      {
        std::lock_guard guard(lock);
        messages.push_back(std::move(m.Content));
        ++count;
      }
      arrived.notify_one();
    });
    client.AddConnectionStateChanged([this](RealTimeClient&, ConnectState s) {
      if (s == ConnectState::connectFail || s == ConnectState::connectUnknown) ++failures;
      std::lock_guard guard(lock);
      arrived.notify_one();
    });
  }
  // Hands out messages in order of arrival. Only a message ends the wait early: a state change
  // wakes it, but the predicate looks at the queue alone. After 10 seconds without one it returns
  // false and leaves `out` untouched.
  bool Take(std::string& out) {
    std::unique_lock guard(lock);
    if (!arrived.wait_for(guard, std::chrono::seconds(10), [&] { return !messages.empty(); })) return false;
    out = std::move(messages.front());
    messages.erase(messages.begin());
    --count;
    return true;
  }
};

// Polls about once a millisecond, up to 10000 times. A failed connection is not told apart from a
// slow one, so it takes the whole wait.
bool WaitConnected(RealTimeClient& client) {
  for (int i = 0; i < 10000 && client.State() != ConnectState::connected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return client.State() == ConnectState::connected;
}

int Echo(const std::string& address, int n) {
  auto client = std::make_shared<RealTimeClient>(address);
  Inbox inbox;
  inbox.Attach(*client);
  client->Connect();
  if (!WaitConnected(*client)) return 1;
  const RTCMessage message(std::string(100, 'e'));
  std::string got;
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    // The next message goes out only after the previous echo is back, so the total is n round
    // trips and not a pipelined rate. Connecting is outside the timed part.
    if (!client->SendRTCMessage(message) || !inbox.Take(got) || got != message.Content) return 1;
  }
  std::printf("%.6f\n", Seconds(start));
  client->Disconnect();
  return 0;
}

// TCP is a byte stream, so one read may return only part of an answer; this loops until n bytes
// are in. End of stream and errors both give false.
bool ReadAll(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

int Bare(const std::string& address, int n) {
  const auto colon = address.rfind(':');
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(std::atoi(address.c_str() + colon + 1)));
  // inet_pton takes a numeric IPv4 address, so HOST cannot be a name here.
  inet_pton(AF_INET, address.substr(0, colon).c_str(), &to.sin_addr);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  // Sends each small frame at once instead of letting Nagle's algorithm hold it back, which would
  // distort the round-trip time.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) return 1;
  // A request is a 4-byte big-endian length, here 100, and then the payload.
  char frame[104] = {0, 0, 0, 100};
  std::memset(frame + 4, 'e', 100);
  // An answer has one flag byte between length and payload: 4 + 1 + 100 = 105. That is why the
  // comparison starts at offset 5.
  char answer[105];
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    if (write(fd, frame, sizeof(frame)) != static_cast<ssize_t>(sizeof(frame))) return 1;
    if (!ReadAll(fd, answer, sizeof(answer)) || std::memcmp(answer + 5, frame + 4, 100) != 0) return 1;
  }
  std::printf("%.6f\n", Seconds(start));
  close(fd);
  return 0;
}

// A megabyte of text-like bytes: words of a small vocabulary in a seeded order.
std::string Megabyte() {
  static const char* words[] = {"zombie ", "hero ", "weapon ", "bullet ", "score ", "level ", "42 ", "{\"x\":", "}, "};
  // The fixed seed makes mt19937 yield the same text on each run.
  std::mt19937 random(7);
  std::string out;
  while (out.size() < (1u << 20)) out += words[random() % 9];
  out.resize(1u << 20);
  return out;
}

int GzipReceive(int n) {
  const std::string original = Megabyte();
  const std::string packed = devserver::GameServer::Gzip(original);
  std::string error;
  // Port 0 lets the system pick a free port; the client reads the chosen one from
  // listener->address().
  auto listener = engine::TcpListener::Listen(*engine::IpAddress::Parse("127.0.0.1", 0), 4, &error);
  std::thread sender([&] {
    auto socket = listener->Accept();
    if (!socket) return;
    // The length counts the flag byte as well as the packed bytes, hence the + 1.
    const uint32_t length = htonl(static_cast<uint32_t>(packed.size() + 1));
    const char flag = 1;
    for (int i = 0; i < n; ++i)
      if (socket->SendAll({{&length, 4}, {&flag, 1}, {packed.data(), packed.size()}}).status != engine::TcpSocket::Status::Ok)
        return;
    char b;
    socket->Receive(&b, 1);  // until the client leaves
  });
  auto client = std::make_shared<RealTimeClient>(listener->address().ToString());
  Inbox inbox;
  inbox.Attach(*client);
  // The timed part covers connecting, receiving, unpacking and comparing, while the zlib figure
  // below covers inflating alone.
  const auto start = Clock::now();
  client->Connect();
  std::string got;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) ok = inbox.Take(got) && got == original;
  const double ours = Seconds(start);
  // Disconnect must come before join: the sender blocks in its last Receive until the client
  // leaves. Both also run after a failed message, as the thread uses locals of this function by
  // reference.
  client->Disconnect();
  sender.join();
  if (!ok) return 1;
  // zlib on its own: the same bytes, inflated into a buffer of the known size.
  const auto peerStart = Clock::now();
  std::string out(original.size(), '\0');
  for (int i = 0; i < n; ++i) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    inflateInit2(&z, 16 + MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // With Z_FINISH and a buffer of the full size, one call does the whole stream; Z_STREAM_END
    // also means the trailer's checksum matched.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) return 1;
    inflateEnd(&z);
  }
  const double peer = Seconds(peerStart);
  if (out != original) return 1;
  std::printf("%.6f %.6f %zu\n", ours, peer, packed.size());
  return 0;
}

// Each client keeps one echo under way at a time; every 50 ms a client broadcasts to all others.
int Load(const std::string& address, int clients, double seconds) {
  // Held by unique_ptr so that its address stays fixed while the vector grows, since the callbacks
  // keep a raw pointer. `waiting` is true from just before an echo is sent until it returns.
  struct Member {
    std::shared_ptr<RealTimeClient> rtc;
    std::atomic<long long> echoes{0}, broadcasts{0}, sent{0};
    std::atomic<bool> waiting{false};
    std::atomic<int> failures{0};
  };
  std::vector<std::unique_ptr<Member>> members;
  std::mutex lock;
  std::condition_variable answered;
  for (int i = 0; i < clients; ++i) {
    auto m = std::make_unique<Member>();
    m->rtc = std::make_shared<RealTimeClient>(address);
    Member* raw = m.get();
    m->rtc->AddDataReceived([raw, &lock, &answered](RTCMessage message) {
      // Echoes start with 'e', so the first letter tells the two kinds apart. A broadcast must not
      // clear `waiting`, which belongs to the echo.
      if (message.Content.starts_with("b")) {
        ++raw->broadcasts;
        return;
      }
      ++raw->echoes;
      raw->waiting = false;
      std::lock_guard guard(lock);
      answered.notify_all();
    });
    m->rtc->AddConnectionStateChanged([raw](RealTimeClient&, ConnectState s) {
      if (s != ConnectState::connecting && s != ConnectState::connected) ++raw->failures;
    });
    m->rtc->Connect();
    members.push_back(std::move(m));
  }
  for (auto& m : members)
    if (!WaitConnected(*m->rtc)) {
      std::fprintf(stderr, "bench_net: a client did not connect\n");
      return 1;
    }
  const RTCMessage echo(std::string(100, 'e'));
  // One echo each first: a client counts as served once the server has accepted it, which can
  // lag behind the handshake that made it connected.
  for (auto& m : members) {
    // Set before sending, or a fast answer could clear it first and leave the member waiting for
    // good. These echoes stay in both `sent` and `echoes`, so the final comparison still balances.
    m->waiting = true;
    ++m->sent;
    m->rtc->SendRTCMessage(echo);
  }
  for (auto& m : members)
    for (int i = 0; i < 10000 && m->waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The "!all " prefix must be gone on arrival, as receivers recognise a broadcast by its leading
  // 'b'. Prefix and letters together make 100 bytes, like an echo.
  const RTCMessage broadcast(std::string("!all b") + std::string(94, 'b'));
  std::atomic<long long> broadcastsSent{0};
  const int workers = 8;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      auto nextBroadcast = start;
      while (Clock::now() < end) {
        bool sentAny = false;
        // Worker w serves clients w, w + 8, w + 16 and so on. No two workers share a member, so
        // testing `waiting` and then setting it needs no lock.
        for (int i = w; i < clients; i += workers) {
          Member& m = *members[i];
          if (m.waiting) continue;
          m.waiting = true;
          ++m.sent;
          sentAny = true;
          // A refused send leaves `waiting` set, so the member is passed over from then on and its
          // missing echo also counts as lost.
          if (!m.rtc->SendRTCMessage(echo)) ++m.failures;
        }
        if (w == 0 && Clock::now() >= nextBroadcast) {
          // Advancing from the planned time, not from now, keeps the average rate: a worker 120 ms
          // late sends the overdue broadcasts on its next passes, one per pass.
          nextBroadcast += std::chrono::milliseconds(50);
          ++broadcastsSent;
          members[0]->rtc->SendRTCMessage(broadcast);
        }
        if (!sentAny) {
          // Reached only when each of this worker's members is waiting. There is no predicate, so
          // a missed notification costs at most the 1 ms timeout before the next scan.
          std::unique_lock guard(lock);
          answered.wait_for(guard, std::chrono::milliseconds(1));
        }
      }
    });
  for (auto& t : threads) t.join();
  // Taken before the drain below, so waiting for stragglers does not lower the reported rate.
  const double elapsed = Seconds(start);
  // Let the last answers arrive, then count.
  const auto drainEnd = Clock::now() + std::chrono::seconds(10);
  auto settled = [&] {
    for (int i = 0; i < clients; ++i) {
      const Member& m = *members[i];
      if (m.echoes != m.sent) return false;
      // Client 0 sends the broadcasts and is not expected to get them back. The total is final
      // here, since the workers have been joined.
      if (i > 0 && m.broadcasts != broadcastsSent) return false;
    }
    return true;
  };
  while (!settled() && Clock::now() < drainEnd) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  long long received = 0, lost = 0, failures = 0;
  for (int i = 0; i < clients; ++i) {
    const Member& m = *members[i];
    if (m.echoes != m.sent || (i > 0 && m.broadcasts != broadcastsSent))
      std::fprintf(stderr, "bench_net: client %d: %lld of %lld echoes, %lld of %lld broadcasts\n", i,
                   m.echoes.load(), m.sent.load(), m.broadcasts.load(), i > 0 ? broadcastsSent.load() : 0ll);
    received += m.echoes + m.broadcasts;
    // A client that sent 10 echoes, got 9 back and saw 1 of 2 broadcasts adds 1 + 1 = 2.
    lost += (m.sent - m.echoes) + (i > 0 ? broadcastsSent - m.broadcasts : 0);
    // Read before Disconnect, because the state callback counts any state but connecting and
    // connected as a failure.
    failures += m.failures;
    m.rtc->Disconnect();
  }
  // Prints messages per second, messages received, messages lost and failures.
  std::printf("%.1f %lld %lld %lld\n", static_cast<double>(received) / elapsed, received, lost, failures);
  return lost == 0 && failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Each mode needs its exact argument count; anything else ends in the usage text and status 2,
  // while a failed run returns 1.
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "echo" && argc == 4) return Echo(argv[2], std::atoi(argv[3]));
  if (mode == "bare" && argc == 4) return Bare(argv[2], std::atoi(argv[3]));
  if (mode == "gzip" && argc == 3) return GzipReceive(std::atoi(argv[2]));
  if (mode == "load" && argc == 5) return Load(argv[2], std::atoi(argv[3]), std::atof(argv[4]));
  std::fprintf(stderr, "usage: bench_net echo|bare HOST:PORT N | gzip N | load HOST:PORT CLIENTS SECONDS\n");
  return 2;
}
