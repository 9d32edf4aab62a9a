#pragma once
// The scripts' side of the real-time connection: a script behaviour (module
// "Network/NetworkManager") that queues the messages a script sends for a sender thread of its
// own, and hands the script one received message per frame ("Receive") and one connection
// state every 0.1 seconds ("OnConnStateChanged"). It connects on demand, gives up a connect
// after 15 seconds of game time, and drops the connection on any failure so that the next Send
// connects afresh.
//
// The queues, the state list and the current client live in a core shared with the client's
// threads and the sender thread, so a late call from one of them never reaches a destroyed
// component. The receive queue is bounded: a full queue holds the receive thread back (the
// server is slowed by the socket, nothing is lost); the state list keeps its newest entries.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "client/script/LuaBehaviour.h"
#include "engine/lua/StringBytes.h"
#include "engine/routine/Routine.h"

namespace engine {
class LuaRegistrar;
}

class NetworkProcessor : public HelpLuaCommon::LuaBehaviour {
 public:
  static constexpr const char* SCRIPT_PATH = "Network/NetworkManager";
  static constexpr float CONNECT_TIMEOUT = 15.0f;
  static constexpr double STATE_INTERVAL = 0.1;

  struct QueueLimits {
    size_t receiveQueue = 1024;  // messages received and not yet given to the script
    size_t stateList = 256;      // state changes not yet given to the script
  };
  class Core;

  NetworkProcessor();
  ~NetworkProcessor() override;
  std::string_view TypeName() const override { return "NetworkProcessor"; }
  bool IsA(std::string_view typeName) const override {
    return typeName == "NetworkProcessor" || LuaBehaviour::IsA(typeName);
  }

  // Script-visible operations.
  void SetServerURL(std::string url);
  // Queues the bytes and connects when there is no connection; std::invalid_argument when no
  // address is set (the message stays queued) or the address cannot be connected to.
  void Send(engine::StringBytes message);
  void Clear();
  void ReConnect();

  // Per frame: the script's update, the connect time-out, one received message.
  void Update() override;

  // The address a new processor starts with (the configured game server); empty by default.
  static void SetDefaultServerURL(std::function<std::string()> source);
  static void SetQueueLimits(QueueLimits limits);
  static QueueLimits Limits();
  static void RegisterComponentType();
  static void Register(engine::LuaRegistrar& reg);

  // For tests: what waits in the queues (a message being sent counts), and whether a
  // connection (client) exists.
  size_t PendingSends() const;
  size_t PendingReceives() const;
  bool HasClient() const;
  int ClientState() const;  // the client's state, or -1 when there is none

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine CheckNetState();

  std::string serverURL_;
  std::shared_ptr<Core> core_;
};
