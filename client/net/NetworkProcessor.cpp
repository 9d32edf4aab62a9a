/*
 * Connects a script component to a real-time server through a Core object shared with background
 * threads. Send queues a message and makes sure a client exists; once the client reports
 * connected, a detached sender thread drains the queue. Incoming messages and state changes arrive
 * through the client's callbacks, wait in limited lists and are handed to the script on the main
 * thread: one message per Update, one state per interval of CheckNetState. CloseConnection is the
 * common way down, used by failures, the timeout, Clear, ReConnect and destruction.
 */
#include "client/net/NetworkProcessor.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "client/net/RealTimeClient.h"
#include "client/util/Logger.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaClass.h"

using HelpLuaCommon::Network::ConnectState;
using HelpLuaCommon::Network::RealTimeClient;
using HelpLuaCommon::Network::RTCMessage;

namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}
std::function<std::string()>& DefaultServerURL() {
  static std::function<std::string()> source;
  return source;
}
NetworkProcessor::QueueLimits& CurrentLimits() {
  static NetworkProcessor::QueueLimits limits;
  return limits;
}

// A manual-reset event: stays signalled until reset.
class WakeEvent {
 public:
  void Set() {
    std::lock_guard lock(mutex_);
    signalled_ = true;
    cv_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = true;  // created signalled
};

}  // namespace

// Everything the client's threads and the sender thread touch. Each queue and the state list has
// its own lock; no lock is held while another is taken or while a message is sent.
class NetworkProcessor::Core : public std::enable_shared_from_this<NetworkProcessor::Core> {
 public:
  explicit Core(QueueLimits limits) : limits_(limits) {}

  void EnsureConnected(const std::string& serverURL) {
    // A client that is still connecting also counts; the message then waits in the queue until the
    // connected state starts a sender.
    if (CurrentClient()) {
      wakeSender_.Set();
      return;
    }
    if (serverURL.empty()) throw std::invalid_argument("NetworkProcessor: no server address (SetServerURL)");
    auto client = std::make_shared<RealTimeClient>(serverURL);
    // The callbacks hold the core weakly: the core owns the client and the client holds the
    // callbacks, so strong references would form a cycle and keep both alive.
    std::weak_ptr<Core> weak = weak_from_this();
    const uint64_t connection = connections_.fetch_add(1) + 1;
    const int dataId = client->AddDataReceived([weak, connection](RTCMessage message) {
      if (auto core = weak.lock()) core->OnDataReceived(connection, std::move(message));
    });
    const int stateId = client->AddConnectionStateChanged([weak](RealTimeClient& sender, ConnectState state) {
      if (auto core = weak.lock()) core->OnConnectStateChanged(&sender, state);
    });
    {
      // The client is stored before Connect, because OnConnectStateChanged ignores a client that
      // is not the current one and would lose a change raised during Connect.
      std::lock_guard lock(clientLock_);
      client_ = client;
      dataId_ = dataId;
      stateId_ = stateId;
    }
    try {
      client->Connect();
    } catch (...) {
      // Without this the failed client would stay current, and later EnsureConnected calls would
      // return early.
      CloseConnection();
      throw;
    }
  }

  void CloseConnection() {
    std::shared_ptr<RealTimeClient> client;
    int dataId = 0, stateId = 0;
    {
      std::lock_guard lock(clientLock_);
      // Taking the client out first makes a second close find nothing, and makes
      // OnConnectStateChanged reject a change this client raises while it is shut down, so a
      // deliberate close is not reported to the script.
      client = std::move(client_);
      client_.reset();
      dataId = dataId_;
      stateId = stateId_;
    }
    if (client) {
      client->RemoveDataReceived(dataId);
      client->RemoveConnectionStateChanged(stateId);
      client->Disconnect();
      // A receive thread held back by a full queue belongs to the dropped connection: let it go.
      std::lock_guard lock(receiveLock_);
      dropped_ = connections_.load();
      receiveRoom_.notify_all();
    }
    {
      std::lock_guard lock(senderLock_);
      // The flag falls before the event is set, so a woken sender finds it false and ends. The
      // thread holds a reference to the core, which would otherwise stay alive with it.
      if (sender_) sender_->store(false, std::memory_order_release);
      sender_.reset();
    }
    wakeSender_.Set();
  }

  // A null sender means the sender thread itself failed; it names no client to compare and acts on
  // the current connection. The change is listed before the connection is closed, so the script
  // hears of it.
  void OnConnectStateChanged(RealTimeClient* sender, ConnectState state) {
    // A change from a client already dropped (raised while it was being dropped) is not ours.
    if (sender && CurrentClient().get() != sender) return;
    connectingTime_.store(0);
    {
      std::lock_guard lock(stateLock_);
      if (stateChanges_.size() >= limits_.stateList) {
        Logger::LogWarning("NetworkProcessor: " + std::to_string(limits_.stateList) +
                           " state changes wait for the script; the oldest is dropped");
        stateChanges_.pop_front();
      }
      stateChanges_.push_back(static_cast<int>(state));
    }
    switch (state) {
      case ConnectState::disconnected:
      case ConnectState::connectFail:
      case ConnectState::connectUnknown: CloseConnection(); break;
      case ConnectState::connected: StartSender(); break;
      case ConnectState::connecting: break;
    }
  }

  // Blocking here holds up the calling receive thread. With a limit of 2 and two messages queued,
  // the third waits until TakeReceived leaves one, or until its connection number is at or below
  // dropped_. In that last case the message is still stored, past the limit, unless a Clear came
  // in between.
  void OnDataReceived(uint64_t connection, RTCMessage message) {
    std::unique_lock lock(receiveLock_);
    const uint64_t clears = clears_;
    if (receiveQueue_.size() >= limits_.receiveQueue) {
      if (!fullLogged_) {
        fullLogged_ = true;
        Logger::LogWarning("NetworkProcessor: the receive queue holds " + std::to_string(limits_.receiveQueue) +
                           " messages; reading from the server waits for the script");
      }
      receiveRoom_.wait(lock, [&] { return receiveQueue_.size() < limits_.receiveQueue || dropped_ >= connection; });
    }
    if (clears_ != clears) return;  // Clear emptied the queue meanwhile
    receiveQueue_.push_back(std::move(message));
  }

  void QueueSend(RTCMessage message) {
    std::lock_guard lock(sendLock_);
    sendQueue_.push_back(std::move(message));
  }

  // State changes already listed survive a Clear; the script still gets them.
  void Clear() {
    CloseConnection();
    {
      std::lock_guard lock(sendLock_);
      sendQueue_.clear();
    }
    std::lock_guard lock(receiveLock_);
    receiveQueue_.clear();
    ++clears_;
    fullLogged_ = false;
    receiveRoom_.notify_all();
  }

  // Main thread, each frame.
  void CountConnectTime(float dt) {
    auto client = CurrentClient();
    if (!client || client->State() != ConnectState::connecting) return;
    const float spent = connectingTime_.load() + dt;
    connectingTime_.store(spent);
    if (spent > CONNECT_TIMEOUT) {
      Logger::LogWarning("NetworkProcessor: no connection to " + client->URL() + " within 15 seconds");
      OnConnectStateChanged(client.get(), ConnectState::connectFail);
    }
  }

  std::optional<RTCMessage> TakeReceived() {
    std::lock_guard lock(receiveLock_);
    if (receiveQueue_.empty()) return std::nullopt;
    RTCMessage message = std::move(receiveQueue_.front());
    receiveQueue_.pop_front();
    if (receiveQueue_.size() < limits_.receiveQueue) fullLogged_ = false;
    receiveRoom_.notify_all();
    return message;
  }

  std::optional<int> TakeState() {
    std::lock_guard lock(stateLock_);
    if (stateChanges_.empty()) return std::nullopt;
    const int state = stateChanges_.front();
    stateChanges_.pop_front();
    return state;
  }

  std::shared_ptr<RealTimeClient> CurrentClient() const {
    std::lock_guard lock(clientLock_);
    return client_;
  }
  size_t PendingSends() const {
    std::lock_guard lock(sendLock_);
    // A message in a sender's hands counts as pending because it may return to the queue.
    return sendQueue_.size() + (sending_ ? 1 : 0);
  }
  size_t PendingReceives() const {
    std::lock_guard lock(receiveLock_);
    return receiveQueue_.size();
  }

 private:
  void StartSender() {
    // Each sender gets its own flag, so starting a new thread for the next connection cannot
    // revive an old one told to stop.
    auto running = std::make_shared<std::atomic<bool>>(true);
    {
      std::lock_guard lock(senderLock_);
      if (sender_) return;
      sender_ = running;
    }
    try {
      std::thread([core = shared_from_this(), running] { core->SenderLoop(*running); }).detach();
    } catch (const std::exception& e) {
      Logger::LogWarning(std::string("NetworkProcessor: no sender thread: ") + e.what());
      std::lock_guard lock(senderLock_);
      if (sender_ == running) sender_.reset();
    }
  }

  void SenderLoop(const std::atomic<bool>& running) {
    try {
      while (running.load(std::memory_order_acquire)) {
        // The reset comes before the queue is looked at. A Set made after it stays signalled and
        // ends the Wait below at once; resetting after the look could wipe out the notice of a
        // message just queued.
        wakeSender_.Reset();
        auto client = CurrentClient();
        if (client && client->State() == ConnectState::connected) {
          std::optional<RTCMessage> message;
          {
            // While an earlier sender still holds a message, none is taken: it may come back to
            // the front of the queue, and the order must hold.
            std::lock_guard lock(sendLock_);
            if (!sendQueue_.empty() && !sending_) {
              message = std::move(sendQueue_.front());
              sendQueue_.pop_front();
              sending_ = true;
            }
          }
          if (message) {
            const bool sent = client->SendRTCMessage(*message);
            {
              // A message that did not go out whole waits for the next connection.
              std::lock_guard lock(sendLock_);
              if (!sent) sendQueue_.push_front(std::move(*message));
              sending_ = false;
            }
            wakeSender_.Set();  // a newer sender may be waiting for this one to let go
            continue;
          }
        }
        // The flag is read again because the Reset above may have wiped out the Set from
        // CloseConnection. That Set follows the falling of the flag, so the thread sees false here
        // instead of sleeping on.
        if (running.load(std::memory_order_acquire)) wakeSender_.Wait();
      }
    } catch (const std::exception& e) {
      Logger::LogWarning(std::string("NetworkProcessor: the sender failed: ") + e.what());
      OnConnectStateChanged(nullptr, ConnectState::connectFail);
    }
  }

  const QueueLimits limits_;
  mutable std::mutex clientLock_;
  std::shared_ptr<RealTimeClient> client_;
  int dataId_ = 0;
  int stateId_ = 0;
  std::atomic<uint64_t> connections_{0};
  std::atomic<float> connectingTime_{0};

  mutable std::mutex sendLock_;
  std::deque<RTCMessage> sendQueue_;
  bool sending_ = false;  // a sender holds a message taken from the queue

  mutable std::mutex receiveLock_;
  std::condition_variable receiveRoom_;
  std::deque<RTCMessage> receiveQueue_;
  uint64_t clears_ = 0;
  uint64_t dropped_ = 0;  // connections up to this one are dropped
  bool fullLogged_ = false;

  std::mutex stateLock_;
  std::deque<int> stateChanges_;

  // The sender thread's handle (its own stop flag), read and written under its lock.
  std::mutex senderLock_;
  std::shared_ptr<std::atomic<bool>> sender_;
  WakeEvent wakeSender_;
};

// The core copies the limits once; SetQueueLimits reaches only processors made later.
NetworkProcessor::NetworkProcessor() : core_(std::make_shared<Core>(Limits())) {
  lua = SCRIPT_PATH;
  std::function<std::string()> source;
  {
    std::lock_guard lock(SettingsLock());
    source = DefaultServerURL();
  }
  // Called outside the lock, which is not recursive, so the source may itself use the settings
  // functions.
  if (source) serverURL_ = source();
}

NetworkProcessor::~NetworkProcessor() { core_->CloseConnection(); }

void NetworkProcessor::Awake() {
  lua = SCRIPT_PATH;
  LuaBehaviour::Awake();
  StartCoroutine(CheckNetState());
}

void NetworkProcessor::OnDestroy() {
  LuaBehaviour::OnDestroy();
  core_->CloseConnection();
}

void NetworkProcessor::SetServerURL(std::string url) {
  serverURL_ = std::move(url);
  Clear();
}

// Queueing comes first: if EnsureConnected throws, on an empty address for example, the message
// stays queued for a later connection.
void NetworkProcessor::Send(engine::StringBytes message) {
  core_->QueueSend(RTCMessage(std::move(message.data)));
  core_->EnsureConnected(serverURL_);
}

void NetworkProcessor::Clear() { core_->Clear(); }

// Unlike Clear, this keeps both queues, so unsent messages go out on the new connection.
void NetworkProcessor::ReConnect() {
  core_->CloseConnection();
  core_->EnsureConnected(serverURL_);
}

void NetworkProcessor::Update() {
  LuaBehaviour::Update();
  core_->CountConnectTime(static_cast<float>(engine::Time::deltaTime()));
  // One message per frame at most, so 60 frames a second drain up to 60 messages.
  if (auto message = core_->TakeReceived()) CallMethod("Receive", engine::StringBytes{std::move(message->Content)});
}

engine::Routine NetworkProcessor::CheckNetState() {
  for (;;) {
    co_await engine::Seconds{STATE_INTERVAL};
    if (auto state = core_->TakeState()) CallMethod("OnConnStateChanged", *state);
  }
}

size_t NetworkProcessor::PendingSends() const { return core_->PendingSends(); }
size_t NetworkProcessor::PendingReceives() const { return core_->PendingReceives(); }
bool NetworkProcessor::HasClient() const { return core_->CurrentClient() != nullptr; }
// Gives -1 for a missing client, to tell it apart from disconnected, which is 0.
int NetworkProcessor::ClientState() const {
  auto client = core_->CurrentClient();
  return client ? static_cast<int>(client->State()) : -1;
}

void NetworkProcessor::SetDefaultServerURL(std::function<std::string()> source) {
  std::lock_guard lock(SettingsLock());
  DefaultServerURL() = std::move(source);
}

void NetworkProcessor::SetQueueLimits(QueueLimits limits) {
  // A limit of 0 would make the receive queue count as full for good and would pop from an empty
  // state list, so both are at least 1.
  limits.receiveQueue = std::max<size_t>(1, limits.receiveQueue);
  limits.stateList = std::max<size_t>(1, limits.stateList);
  std::lock_guard lock(SettingsLock());
  CurrentLimits() = limits;
}

NetworkProcessor::QueueLimits NetworkProcessor::Limits() {
  std::lock_guard lock(SettingsLock());
  return CurrentLimits();
}

void NetworkProcessor::RegisterComponentType() {
  static bool done = false;
  if (done) return;
  done = true;
  LuaBehaviour::RegisterComponentType();
  engine::ComponentRegistry::Instance().Register<NetworkProcessor>("NetworkProcessor");
  auto& fields = engine::ComponentFields::Instance();
  // The base class is registered above so that its fields exist by now. They are copied into a
  // vector first, so that adding entries cannot disturb the list being walked.
  for (const auto& field : std::vector<engine::ComponentField>(fields.Of("LuaBehaviour"))) fields.Add("NetworkProcessor", field);
}

void NetworkProcessor::Register(engine::LuaRegistrar& reg) {
  reg.Class<NetworkProcessor>("NetworkProcessor")
      .Base<HelpLuaCommon::LuaBehaviour>()
      .Method<&NetworkProcessor::SetServerURL>("SetServerURL")
      .Method<&NetworkProcessor::Send>("Send")
      .Method<&NetworkProcessor::Clear>("Clear")
      .Method<&NetworkProcessor::ReConnect>("ReConnect");
}
