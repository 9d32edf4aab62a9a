#pragma once
// One TCP connection to the game server exchanging length-prefixed messages.
//
//   auto client = std::make_shared<RealTimeClient>("127.0.0.1:9722");
//   client->AddDataReceived([](RTCMessage m) { ... });            // on the receive thread
//   client->AddConnectionStateChanged([](RealTimeClient&, ConnectState s) { ... });
//   client->Connect();                 // returns at once; lookup and connect run on the pool
//   client->SendRTCMessage(message);   // blocking: call it from a thread of your own
//   client->Disconnect();
//
// A client is always held by a std::shared_ptr: the pool tasks and the receive thread keep it
// alive while they run. Each connection attempt has its own socket and stop flag (a session), so
// a receive thread still ending after Disconnect touches nothing of the next connection, and it
// changes no state once its stop has been requested. Events are raised synchronously on the
// thread that made the change; handlers must be thread-safe.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/net/ConnectState.h"
#include "client/net/RTCFrameReader.h"
#include "client/net/RTCMessage.h"
#include "engine/net/IpAddress.h"

namespace engine {
class TcpSocket;
}

namespace HelpLuaCommon::Network {

class RealTimeClient : public std::enable_shared_from_this<RealTimeClient> {
 public:
  static constexpr int DEFAULT_PORT = 8080;
  static constexpr int SEND_BUFFER_SIZE = 4096;
  static constexpr int SEND_TIMEOUT_MS = 15000;
  static constexpr int LENGTH_FIELD = 4;

  using StateChangedHandler = std::function<void(RealTimeClient& sender, ConnectState state)>;
  using DataReceivedHandler = std::function<void(RTCMessage message)>;

  // `address`: host, a colon and a port ("example.org:9722", "[::1]:9722"); see SetAddress.
  explicit RealTimeClient(std::string_view address);
  ~RealTimeClient();
  RealTimeClient(const RealTimeClient&) = delete;
  RealTimeClient& operator=(const RealTimeClient&) = delete;

  const std::string& URL() const { return url_; }
  int Port() const { return port_; }
  ConnectState State() const { return state_.load(std::memory_order_acquire); }

  // Throws std::invalid_argument for an empty host or a port outside 1..65535. Does nothing while
  // connecting, connected or while a lookup is pending; otherwise connects in the background.
  void Connect();
  // Ends the connection at once; the state becomes disconnected (an event when it changes).
  void Disconnect();
  // Writes one frame (length, then the content); blocks until the socket has taken all of it.
  // False when nothing or not all of it went out: not connected, or the send failed (which
  // also sets connectFail).
  bool SendRTCMessage(const RTCMessage& message);

  int AddConnectionStateChanged(StateChangedHandler handler);
  void RemoveConnectionStateChanged(int id);
  int AddDataReceived(DataReceivedHandler handler);
  void RemoveDataReceived(int id);

  // Bounds on what the server may send; read by each receive thread when it starts.
  static void SetLimits(const RTCLimits& limits);
  static RTCLimits Limits();

  // Receive threads of this client still running (a thread ends shortly after Disconnect).
  int RunningReceiveThreads() const { return receiveThreads_.load(std::memory_order_acquire); }

 private:
  struct Session {
    std::shared_ptr<engine::TcpSocket> socket;
    std::atomic<bool> stopRequested{false};
  };
  template <class H>
  using Handlers = std::shared_ptr<const std::vector<std::pair<int, H>>>;

  void SetAddress(std::string_view text);
  void Resolve(uint64_t epoch);
  void StartConnect(const engine::IpAddress& address, uint64_t epoch);
  void Completed(const std::shared_ptr<Session>& session, bool connected);
  void ReceiveLoop(std::shared_ptr<Session> session);
  void SetState(ConnectState state);
  // A change made for a session: none once its stop was requested.
  void SetStateFor(const Session& session, ConnectState state);
  bool IsCurrent(const std::shared_ptr<Session>& session);

  std::string url_;
  int port_ = DEFAULT_PORT;
  std::atomic<ConnectState> state_{ConnectState::disconnected};
  std::atomic<bool> lookupPending_{false};
  std::atomic<uint64_t> epoch_{0};  // moves on at every Disconnect: late lookups and connects drop out
  std::atomic<int> receiveThreads_{0};

  mutable std::mutex mutex_;  // guards what follows
  std::optional<engine::IpAddress> address_;
  std::shared_ptr<Session> session_;
  Handlers<StateChangedHandler> stateHandlers_;
  Handlers<DataReceivedHandler> dataHandlers_;
  int nextHandlerId_ = 1;
};

}  // namespace HelpLuaCommon::Network
