/*
 * Runs one TCP connection to the game server and reports states and received messages to
 * subscribers. Connect resolves the host on a pool thread, StartConnect opens a socket inside a
 * new session, and Completed starts a detached thread running ReceiveLoop, which feeds an
 * RTCFrameReader. Late work is recognised in two ways: epoch_ changes on every Disconnect and
 * stops a connect still being prepared, while a session's stopRequested silences callbacks
 * belonging to a dropped connection. mutex_ guards the session, the resolved address and the
 * handler lists, and is released before handlers or socket transfers run.
 */
#include "client/net/RealTimeClient.h"

#include <charconv>
#include <stdexcept>
#include <thread>

#include "client/net/RTCUtility.h"
#include "client/util/Logger.h"
#include "engine/net/HostLookup.h"
#include "engine/net/TcpSocket.h"
#include "engine/web/ThreadPool.h"

namespace HelpLuaCommon::Network {
namespace {

// Function-local statics are built on first use, so limits can be set during static initialisation
// of another source file.
std::mutex& LimitsLock() {
  static std::mutex lock;
  return lock;
}
RTCLimits& CurrentLimits() {
  static RTCLimits limits;
  return limits;
}

// A decimal integer with an optional sign, as a whole piece; none otherwise.
std::optional<long long> ParseDecimal(std::string_view piece) {
  // from_chars accepts a minus sign but not a plus, so the plus is removed first.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  long long value = 0;
  const auto [end, code] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Trailing characters reject the whole piece: "9722x" gives none, not 9722.
  if (code != std::errc() || end != piece.data() + piece.size() || piece.empty()) return std::nullopt;
  // Keeps the callers' cast to int lossless; whether the port is usable is checked in Connect.
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return value;
}

constexpr size_t kReadChunk = 65536;

}  // namespace

RealTimeClient::RealTimeClient(std::string_view address) { SetAddress(address); }

RealTimeClient::~RealTimeClient() {
  // No thread of ours runs any more (each holds the client); a socket left open ends here.
  if (session_) session_->socket->Shutdown();
}

void RealTimeClient::SetLimits(const RTCLimits& limits) {
  std::lock_guard lock(LimitsLock());
  CurrentLimits() = limits;
}

RTCLimits RealTimeClient::Limits() {
  std::lock_guard lock(LimitsLock());
  return CurrentLimits();
}

// Stores host and port without checking them. Empty text changes nothing, and a missing or
// unreadable port becomes DEFAULT_PORT.
void RealTimeClient::SetAddress(std::string_view text) {
  if (text.empty()) return;
  // An IPv6 literal carries colons of its own, so it comes in brackets: "[::1]:9722".
  if (text.front() == '[') {
    const auto close = text.find(']');
    if (close != std::string_view::npos) {
      // "[::1]:9722" gives host "::1" and port 9722. Without a closing bracket the text falls
      // through to the plain split below.
      url_ = std::string(text.substr(1, close - 1));
      std::string_view rest = text.substr(close + 1);
      if (rest.starts_with(":")) rest.remove_prefix(1);
      const auto port = ParseDecimal(rest);
      port_ = port ? static_cast<int>(*port) : DEFAULT_PORT;
      return;
    }
  }
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    // A missing colon counts as one at the end of the text, so the last piece is taken and start
    // moves past the end, finishing the loop.
    const size_t colon = std::min(text.find(':', start), text.size());
    if (colon > start) pieces.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
  if (pieces.empty()) return;
  url_ = std::string(pieces[0]);
  const auto port = pieces.size() > 1 ? ParseDecimal(pieces[1]) : std::nullopt;
  port_ = port ? static_cast<int>(*port) : DEFAULT_PORT;
}

// A bad host or port throws to the caller; later failures arrive as state changes. The client must
// be owned by a shared_ptr, because queued work takes shared_from_this.
void RealTimeClient::Connect() {
  if (url_.empty()) throw std::invalid_argument("the game server's host is empty");
  if (port_ < 1 || port_ > 65535)
    throw std::invalid_argument("the game server's port " + std::to_string(port_) + " is outside 1..65535");
  const ConnectState state = State();
  if (state == ConnectState::connecting || state == ConnectState::connected) return;
  if (lookupPending_.exchange(true)) return;  // a lookup under way connects when it completes
  // Taken before any work is queued, so a Disconnect during the lookup makes this attempt stale.
  const uint64_t epoch = epoch_.load();
  std::optional<engine::IpAddress> known;
  {
    std::lock_guard lock(mutex_);
    known = address_;
  }
  // An address found earlier skips the lookup, and the connect starts on the caller's thread.
  if (known) {
    lookupPending_ = false;
    StartConnect(*known, epoch);
    return;
  }
  // The queued work holds the client, so releasing the last outside reference cannot destroy it in
  // mid-lookup.
  auto self = shared_from_this();
  if (!engine::ThreadPool::QueueUserWorkItem([self, epoch] { self->Resolve(epoch); })) {
    lookupPending_ = false;
    Logger::LogException("RealTimeClient: the thread pool takes no more work");
    SetState(ConnectState::connectFail);
  }
}

void RealTimeClient::Resolve(uint64_t epoch) {
  const engine::HostLookupResult found = engine::HostLookup::Resolve(url_);
  if (found.addresses.empty()) {
    lookupPending_ = false;
    Logger::LogException("RealTimeClient: " + found.error);
    // Reported, so the user can drop this client and try again; it would never connect.
    if (epoch_.load() == epoch) SetState(ConnectState::connectFail);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Kept for later connects; only the first address found is tried.
    address_ = found.addresses.front();
  }
  StartConnect(found.addresses.front(), epoch);
  // Cleared after StartConnect, so a Connect arriving before the state reads connecting is still
  // turned away by the flag.
  lookupPending_ = false;
}

// Opens the socket and makes it the current session. The connect may finish at once or on a pool
// thread, and either way ends in Completed.
void RealTimeClient::StartConnect(const engine::IpAddress& address, uint64_t epoch) {
  if (epoch_.load() != epoch) return;  // disconnected meanwhile
  SetState(ConnectState::connecting);
  std::string error;
  auto socket = engine::TcpSocket::Create(address.family(), &error);
  if (!socket) {
    Logger::LogException("RealTimeClient: " + error);
    SetState(ConnectState::disconnected);
    return;
  }
  socket->SetNoDelay(true);
  socket->SetSendBufferSize(SEND_BUFFER_SIZE);
  socket->SetSendTimeout(SEND_TIMEOUT_MS);
  auto session = std::make_shared<Session>();
  session->socket = socket;
  {
    std::lock_guard lock(mutex_);
    // Checked again under the lock because Disconnect raises the epoch before taking the same
    // lock: either the new epoch is seen here, or Disconnect finds the session stored below and
    // shuts it down.
    if (epoch_.load() != epoch) return;
    // A session being replaced has its socket shut down, which wakes a receive thread still
    // blocked on it.
    if (session_) session_->socket->Shutdown();
    session_ = session;
  }
  const auto started = socket->BeginConnect(address.WithPort(port_));
  // Any result but Pending is final, so there is nothing to wait for.
  if (started != engine::TcpSocket::Status::Pending) {
    Completed(session, started == engine::TcpSocket::Status::Ok);
    return;
  }
  auto self = shared_from_this();
  if (!engine::ThreadPool::QueueCompletionWorkItem([self, session] {
        self->Completed(session, session->socket->FinishConnect() == engine::TcpSocket::Status::Ok);
      }))
    Completed(session, false);
}

// Compares identity, so a session that was replaced or dropped no longer counts.
bool RealTimeClient::IsCurrent(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mutex_);
  return session_ == session;
}

// Settles a connect attempt. A result for a session that was stopped or replaced meanwhile is
// ignored, so it cannot disturb a newer connection.
void RealTimeClient::Completed(const std::shared_ptr<Session>& session, bool connected) {
  if (session->stopRequested.load(std::memory_order_acquire) || !IsCurrent(session)) return;
  if (!connected || !session->socket->Connected()) {
    Logger::Log("RealTimeClient: cannot connect to " + url_ + ":" + std::to_string(port_) + ": " +
                session->socket->error());
    {
      std::lock_guard lock(mutex_);
      // Tested again because another session may have been stored since the check at the top.
      if (session_ == session) session_.reset();
    }
    session->socket->Shutdown();
    SetStateFor(*session, ConnectState::disconnected);
    return;
  }
  // Announced before the receive thread exists, so subscribers hear of the connection before its
  // first message.
  SetStateFor(*session, ConnectState::connected);
  // Counted before the thread starts, so a running thread is never missing from the count;
  // ReceiveLoop takes it back at its end, or the handler below if no thread could start.
  receiveThreads_.fetch_add(1, std::memory_order_acq_rel);
  try {
    // The detached thread holds both client and session, so neither is destroyed while the loop
    // runs.
    std::thread([self = shared_from_this(), session] { self->ReceiveLoop(session); }).detach();
  } catch (const std::exception& e) {
    receiveThreads_.fetch_sub(1, std::memory_order_acq_rel);
    Logger::LogException(std::string("RealTimeClient: no receive thread: ") + e.what());
    SetStateFor(*session, ConnectState::connectFail);
  }
}

// Sends on the calling thread and returns false when not connected or when the send fails. The
// session is copied under the lock and used outside it, so a slow send does not hold up Disconnect
// or the receive thread.
bool RealTimeClient::SendRTCMessage(const RTCMessage& message) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    session = session_;
  }
  if (!session || State() != ConnectState::connected) return false;
  if (message.Content.size() > static_cast<size_t>(INT32_MAX)) {
    Logger::LogException("RealTimeClient: a message of " + std::to_string(message.Content.size()) +
                         " bytes does not fit a frame");
    return false;
  }
  // The length counts the content alone: 5 bytes go out as 00 00 00 05 followed by those 5 bytes.
  // Unlike received frames, no flag byte is added here.
  const auto length = RTCUtility::ConvertIntToBytes(static_cast<int32_t>(message.Content.size()));
  const auto sent = session->socket->SendAll(
      {{length.data(), length.size()}, {message.Content.data(), message.Content.size()}});
  if (sent.status == engine::TcpSocket::Status::Ok) return true;
  // After a Disconnect the failure is expected, so it is neither logged nor reported.
  if (!session->stopRequested.load(std::memory_order_acquire)) {
    Logger::LogException("RealTimeClient: send failed after " + std::to_string(sent.bytes) + " bytes: " +
                         (sent.status == engine::TcpSocket::Status::TimedOut ? std::string("timed out")
                                                                             : session->socket->error()));
    // Part of a frame may already be sent, and a new length after it would be misread. Leaving the
    // connected state makes later calls here return false.
    SetStateFor(*session, ConnectState::connectFail);
  }
  return false;
}

void RealTimeClient::Disconnect() {
  // Comes first, so a lookup or connect in preparation finds its epoch outdated even when there is
  // no session yet.
  epoch_.fetch_add(1, std::memory_order_acq_rel);
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    session = std::move(session_);
    session_.reset();
  }
  if (session) {
    // The receive thread is told to stop and not waited for: the shut-down socket wakes it, and
    // the descriptor closes only once that thread has let go of it.
    session->stopRequested.store(true, std::memory_order_release);
    session->socket->Shutdown();
  }
  // Uses SetState directly, since SetStateFor would drop the change now that the session is marked
  // as stopped.
  SetState(ConnectState::disconnected);
}

// Reads until the session is stopped, the socket reports something other than Ok, or the framing
// is lost. Data handlers run on this thread, so a slow one delays the next read.
void RealTimeClient::ReceiveLoop(std::shared_ptr<Session> session) {
  // The limits are copied here; a later SetLimits applies from the next connection.
  RTCFrameReader reader(Limits());
  std::vector<uint8_t> chunk(kReadChunk);
  const auto sink = [&](RTCFrameReader::Frame&& frame) {
    // One read can hold many frames, so a Disconnect in the middle also stops the rest from being
    // delivered.
    if (session->stopRequested.load(std::memory_order_acquire)) return;
    if (frame.kind == RTCFrameReader::FrameKind::InflateFailed) {
      Logger::LogException("RealTimeClient: a compressed message failed to inflate: " + frame.error);
      SetStateFor(*session, ConnectState::connectUnknown);
      return;
    }
    if (frame.kind != RTCFrameReader::FrameKind::Message) return;
    Handlers<DataReceivedHandler> handlers;
    {
      std::lock_guard lock(mutex_);
      // Copies the pointer to an immutable list and calls without the lock, so a handler may
      // subscribe or unsubscribe. One removed during delivery may still get this message.
      handlers = dataHandlers_;
    }
    if (!handlers) return;
    for (size_t i = 0; i < handlers->size(); ++i) {
      // Each subscriber gets its own copy of the content; the last one takes the original.
      if (i + 1 == handlers->size()) (*handlers)[i].second(std::move(frame.message));
      else (*handlers)[i].second(frame.message);
    }
  };
  while (!session->stopRequested.load(std::memory_order_acquire)) {
    const auto got = session->socket->Receive(chunk.data(), chunk.size());
    if (got.status != engine::TcpSocket::Status::Ok) {
      if (got.status == engine::TcpSocket::Status::Error)
        Logger::LogException("RealTimeClient: receive failed: " + session->socket->error());
      // A receive ended by Disconnect reports nothing, because the session is already marked as
      // stopped.
      SetStateFor(*session, ConnectState::connectFail);
      break;
    }
    bool subscribed = false;
    {
      std::lock_guard lock(mutex_);
      // Sampled once per read. Without subscribers the bytes still pass through the reader, which
      // keeps it in step for a later subscriber.
      subscribed = dataHandlers_ && !dataHandlers_->empty();
    }
    if (!reader.Feed(chunk.data(), got.bytes, subscribed, sink)) {
      Logger::LogException("RealTimeClient: " + reader.error() + "; the connection ends");
      SetStateFor(*session, ConnectState::connectFail);
      session->socket->Shutdown();
      break;
    }
  }
  receiveThreads_.fetch_sub(1, std::memory_order_acq_rel);
}

// For changes that come from a particular connection: once it is stopped, its late results are
// discarded.
void RealTimeClient::SetStateFor(const Session& session, ConnectState state) {
  if (session.stopRequested.load(std::memory_order_acquire)) return;
  SetState(state);
}

void RealTimeClient::SetState(ConnectState state) {
  // The exchange makes repeats silent: when sending and receiving both fail, the second
  // connectFail notifies nobody.
  if (state_.exchange(state, std::memory_order_acq_rel) == state) return;
  Handlers<StateChangedHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = stateHandlers_;
  }
  if (!handlers) return;
  // Handlers run on whichever thread changed the state, without mutex_ held, so they may call back
  // into the client.
  for (const auto& [id, handler] : *handlers) handler(*this, state);
}

namespace {

// Builds a new list instead of changing the old one, so a thread walking an earlier copy of the
// pointer is undisturbed. The caller holds mutex_.
template <class H>
int AddTo(std::shared_ptr<const std::vector<std::pair<int, H>>>& list, int& nextId, H handler) {
  auto copy = list ? std::make_shared<std::vector<std::pair<int, H>>>(*list)
                   : std::make_shared<std::vector<std::pair<int, H>>>();
  const int id = nextId++;
  copy->emplace_back(id, std::move(handler));
  list = std::move(copy);
  return id;
}

// Copies all entries but the given one; an unknown id leaves the contents as they were.
template <class H>
void RemoveFrom(std::shared_ptr<const std::vector<std::pair<int, H>>>& list, int id) {
  if (!list) return;
  auto copy = std::make_shared<std::vector<std::pair<int, H>>>();
  for (const auto& entry : *list)
    if (entry.first != id) copy->push_back(entry);
  list = std::move(copy);
}

}  // namespace

int RealTimeClient::AddConnectionStateChanged(StateChangedHandler handler) {
  std::lock_guard lock(mutex_);
  // Both lists draw ids from one counter, so an id given to the wrong Remove method matches
  // nothing.
  return AddTo(stateHandlers_, nextHandlerId_, std::move(handler));
}

// Does not wait for a call in progress: a thread that already took the list may still run the
// handler after this returns.
void RealTimeClient::RemoveConnectionStateChanged(int id) {
  std::lock_guard lock(mutex_);
  RemoveFrom(stateHandlers_, id);
}

int RealTimeClient::AddDataReceived(DataReceivedHandler handler) {
  std::lock_guard lock(mutex_);
  return AddTo(dataHandlers_, nextHandlerId_, std::move(handler));
}

void RealTimeClient::RemoveDataReceived(int id) {
  std::lock_guard lock(mutex_);
  RemoveFrom(dataHandlers_, id);
}

}  // namespace HelpLuaCommon::Network
