#pragma once
// A game-server stand-in for tests: a loopback listener whose accepted connections the test
// reads and writes byte by byte, and a thread-safe record of what a real-time client reported.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "client/net/ConnectState.h"
#include "client/net/RTCUtility.h"
#include "client/net/RealTimeClient.h"
#include "engine/net/TcpListener.h"
#include "tools/devserver/GameServer.h"

namespace rawpeer {

using HelpLuaCommon::Network::ConnectState;
using engine::TcpSocket;

inline std::string Be32(int32_t n) {
  auto b = HelpLuaCommon::Network::RTCUtility::ConvertIntToBytes(n);
  return std::string(reinterpret_cast<const char*>(b.data()), 4);
}

// A frame as the server sends it (length, flag, payload), and gzip, as the dev game server makes them.
inline std::string Frame(const std::string& payload, uint8_t flag = 0) { return devserver::GameServer::Frame(payload, flag); }
inline std::string Gzip(const std::string& data) { return devserver::GameServer::Gzip(data); }

class Peer {
 public:
  explicit Peer(const char* host = "127.0.0.1") {
    std::string error;
    listener = engine::TcpListener::Listen(*engine::IpAddress::Parse(host, 0), 16, &error);
  }
  int port() const { return listener->port(); }
  std::string Address() const {
    const auto a = listener->address();
    return a.family() == AF_INET6 ? "[" + a.Host() + "]:" + std::to_string(port()) : a.ToString();
  }
  std::shared_ptr<TcpSocket> Accept() { return listener->Accept(); }

  static bool Send(TcpSocket& s, const std::string& bytes) {
    return s.SendAll({{bytes.data(), bytes.size()}}).status == TcpSocket::Status::Ok;
  }
  // Exactly n bytes, or fewer when the client closed (or nothing came for 20 s).
  static std::string Read(TcpSocket& s, size_t n) {
    std::string out;
    std::vector<char> buffer(1 << 20);
    while (out.size() < n) {
      if (s.WaitReadable(20000) != TcpSocket::Status::Ok) break;
      auto r = s.Receive(buffer.data(), std::min(buffer.size(), n - out.size()));
      if (r.status != TcpSocket::Status::Ok) break;
      out.append(buffer.data(), r.bytes);
    }
    return out;
  }
  // One frame the client sent: its body.
  static std::string ReadFrame(TcpSocket& s) {
    const std::string head = Read(s, 4);
    if (head.size() < 4) return "<closed>";
    return Read(s, static_cast<size_t>(HelpLuaCommon::Network::RTCUtility::ConvertBytesToInt(
                       {reinterpret_cast<const uint8_t*>(head.data()), 4})));
  }
  // Whether the client ended the connection (the next read finds the end of the stream).
  static bool SeesClose(TcpSocket& s) {
    char b;
    if (s.WaitReadable(20000) != TcpSocket::Status::Ok) return false;
    return s.Receive(&b, 1).status == TcpSocket::Status::Closed;
  }

  std::unique_ptr<engine::TcpListener> listener;
};

// What a client reported, from any thread; tests wait on conditions with a generous bound.
class Record {
 public:
  void State(ConnectState s) {
    std::lock_guard lock(mutex_);
    states_.push_back(static_cast<int>(s));
    changed_.notify_all();
  }
  void Message(std::string content) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(content));
    changed_.notify_all();
  }
  template <class Pred>
  bool Wait(Pred pred) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return pred(states_, messages_); });
  }
  bool WaitState(ConnectState s) {
    return Wait([&](const auto& states, const auto&) { return !states.empty() && states.back() == static_cast<int>(s); });
  }
  bool WaitMessages(size_t n) {
    return Wait([&](const auto&, const auto& messages) { return messages.size() >= n; });
  }
  std::vector<int> states() {
    std::lock_guard lock(mutex_);
    return states_;
  }
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> states_;
  std::vector<std::string> messages_;
};

// A real-time client whose events go to a Record; disconnected (and its thread ended) at the end.
struct RecordedClient {
  std::shared_ptr<HelpLuaCommon::Network::RealTimeClient> rtc;
  std::shared_ptr<Record> record = std::make_shared<Record>();

  explicit RecordedClient(const std::string& address)
      : rtc(std::make_shared<HelpLuaCommon::Network::RealTimeClient>(address)) {
    rtc->AddConnectionStateChanged([r = record](HelpLuaCommon::Network::RealTimeClient&, ConnectState s) { r->State(s); });
    rtc->AddDataReceived([r = record](HelpLuaCommon::Network::RTCMessage m) { r->Message(std::move(m.Content)); });
  }
  ~RecordedClient() {
    rtc->Disconnect();
    for (int i = 0; i < 20000 && rtc->RunningReceiveThreads() > 0; ++i) std::this_thread::yield();
  }
};

}  // namespace rawpeer
