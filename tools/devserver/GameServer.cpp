/*
 * Runs a loopback TCP server with one accepting thread and one thread per connection. Each
 * connection thread gathers received bytes, cuts them into length-prefixed bodies and answers them
 * in order, until an answer or a failed receive ends the loop. The list of open connections, the
 * thread list and the stopping flag share one mutex, which is not held while sending or joining.
 * Stopping shuts the sockets down first and joins afterwards, since the connection threads need
 * that mutex to finish.
 */
#include "tools/devserver/GameServer.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/net/TcpListener.h"
#include "engine/net/TcpSocket.h"

namespace devserver {
namespace {

std::string Be32(int32_t n) {
  const auto v = static_cast<uint32_t>(n);
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  return std::string(b, 4);
}

// Matches the whole word only: "!len 5" gives rest "5", while "!length" is no match and falls
// through to the echo.
bool Request(const std::string& body, const char* word, std::string& rest) {
  const size_t n = std::strlen(word);
  if (body.compare(0, n, word) != 0) return false;
  if (body.size() == n) {
    rest.clear();
    return true;
  }
  if (body[n] != ' ') return false;
  rest = body.substr(n + 1);
  return true;
}

}  // namespace

// Shared by open_, the serving thread and any broadcast under way, so it outlives its removal from
// open_.
struct GameServer::Connection {
  uint64_t id = 0;
  std::shared_ptr<engine::TcpSocket> socket;
  std::mutex writeLock;
};

GameServer::GameServer() = default;
GameServer::~GameServer() { Stop(); }

std::string GameServer::Frame(const std::string& payload, uint8_t flag) {
  // The length counts the flag byte: a 5-byte payload gets length 6 and makes a 10-byte frame.
  return Be32(static_cast<int32_t>(payload.size() + 1)) + static_cast<char>(flag) + payload;
}

std::string GameServer::Gzip(const std::string& data) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer is sized for the worst case because deflate is called just once, with Z_FINISH; the
  // string is cut to the real size afterwards.
  std::string out(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::optional<std::string> GameServer::Start(int port) {
  std::string error;
  listener_ = engine::TcpListener::Listen(*engine::IpAddress::Parse("127.0.0.1", port), 512, &error);
  if (!listener_) return "game server: " + error;
  // Read back from the listener, since a requested port of 0 becomes a real one only when bound.
  port_ = listener_->port();
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return std::nullopt;
}

void GameServer::Stop() {
  std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, std::thread>> threads;
  {
    std::lock_guard lock(mutex_);
    // A finished stop has reset listener_, so a second call ends here.
    if (stopping_ && !listener_) return;
    // Set under the same lock that AcceptLoop holds when it adds a connection: each one is either
    // in open_ and shut down here, or never added.
    stopping_ = true;
    for (auto& c : open_) c->socket->Shutdown();
    stopCv_.notify_all();
  }
  if (listener_) listener_->Shutdown();
  // The accept thread must end before threads_ is taken, or it could still add a thread that
  // nobody joins.
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  // Joined without the lock, because Serve takes mutex_ to remove its connection and would
  // otherwise deadlock.
  for (auto& [done, t] : threads)
    if (t.joinable()) t.join();
  listener_.reset();
}

size_t GameServer::OpenConnections() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

void GameServer::SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void GameServer::Log(const std::string& line) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the sink runs unlocked and may itself call methods that take mutex_, such as
    // OpenConnections().
    sink = sink_;
  }
  if (sink) sink(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

void GameServer::ReapFinished() {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      // The flag is stored after Serve returns, so joining such a thread hardly waits.
      if (it->first->load()) {
        finished.push_back(std::move(it->second));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& t : finished) t.join();
}

void GameServer::AcceptLoop() {
  for (;;) {
    auto socket = listener_->Accept();
    if (!socket) return;
    socket->SetNoDelay(true);
    ReapFinished();
    auto connection = std::make_shared<Connection>();
    connection->id = ++connections_;
    connection->socket = socket;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    open_.push_back(connection);
    threads_.emplace_back(done, std::thread([this, connection, done] {
                            Serve(connection);
                            done->store(true);
                          }));
  }
}

void GameServer::Serve(const std::shared_ptr<Connection>& connection) {
  Log("game: connection " + std::to_string(connection->id) + " opened");
  engine::TcpSocket& socket = *connection->socket;
  std::string pending;
  std::vector<char> chunk(65536);
  bool open = true;
  while (open) {
    const auto got = socket.Receive(chunk.data(), chunk.size());
    if (got.status != engine::TcpSocket::Status::Ok) break;
    pending.append(chunk.data(), got.bytes);
    size_t at = 0;
    // One receive may hold several frames or part of one. Given 00 00 00 05 and "hel", the loop
    // stops and keeps all 7 bytes until "lo" arrives.
    while (open && pending.size() - at >= 4) {
      const auto* b = reinterpret_cast<const uint8_t*>(pending.data() + at);
      const int32_t length = static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) |
                                                  (uint32_t{b[2]} << 8) | b[3]);
      // Zero is allowed: an empty body is echoed as a frame holding just the flag.
      if (length < 0 || length > kMaxFrameBytes) {
        Log("game: connection " + std::to_string(connection->id) + " sent a length of " + std::to_string(length));
        open = false;
        break;
      }
      if (pending.size() - at - 4 < static_cast<size_t>(length)) break;
      const std::string body = pending.substr(at + 4, static_cast<size_t>(length));
      at += 4 + static_cast<size_t>(length);
      ++framesReceived_;
      open = Answer(*connection, body);
    }
    pending.erase(0, at);
  }
  socket.Shutdown();
  {
    std::lock_guard lock(mutex_);
    open_.erase(std::remove(open_.begin(), open_.end(), connection), open_.end());
  }
  Log("game: connection " + std::to_string(connection->id) + " closed");
}

bool GameServer::Answer(Connection& connection, const std::string& body) {
  std::string rest;
  if (Request(body, "!gzip", rest)) return Write(connection, Frame(Gzip(rest), 1));
  if (Request(body, "!all", rest)) {
    // Failed writes to other clients are ignored, so they don't end the sender's connection.
    Broadcast(connection, Frame(rest, 0));
    return true;
  }
  if (Request(body, "!split", rest)) {
    const std::string frame = Frame(rest, 0);
    for (char c : frame)
      if (!Write(connection, std::string(1, c))) return false;
    return true;
  }
  if (Request(body, "!empty", rest)) return Write(connection, Frame("", 0));
  if (Request(body, "!badgzip", rest)) {
    // The plain frame comes from the server too, so a test sees the bad frame and the next one
    // without racing a send of its own against the client's reaction to the first.
    if (!Write(connection, Frame("this is not gzip data", 1))) return false;
    return rest.empty() || Write(connection, Frame(rest, 0));
  }
  if (Request(body, "!len", rest)) {
    long long n = 0;
    try {
      n = std::stoll(rest);
    } catch (...) {
      return Write(connection, Frame("!len needs a number", 0));
    }
    // Sent as a signed 32-bit value: "!len -1" goes out as FF FF FF FF.
    return Write(connection, Be32(static_cast<int32_t>(n)));
  }
  if (Request(body, "!cut", rest)) {
    // Announces 100 bytes but sends 23, the flag and 22 of text; returning false then makes Serve
    // shut the socket down.
    Write(connection, Be32(100) + std::string(1, '\0') + "only part of the frame");
    return false;
  }
  if (Request(body, "!stall", rest)) {
    double seconds = 0;
    try {
      seconds = std::stod(rest);
    } catch (...) {
      seconds = 0;
    }
    return Sleep(seconds);
  }
  if (Request(body, "!close", rest)) return false;
  return Write(connection, Frame(body, 0));
}

bool GameServer::Write(Connection& connection, const std::string& bytes) {
  // Broadcasts write here from other connections' threads, so the lock keeps the bytes of one call
  // together.
  std::lock_guard lock(connection.writeLock);
  const bool ok = connection.socket->SendAll({{bytes.data(), bytes.size()}}).status == engine::TcpSocket::Status::Ok;
  // The single-byte writes of "!split" are not counted.
  if (ok && bytes.size() > 1) ++framesSent_;
  return ok;
}

void GameServer::Broadcast(const Connection& from, const std::string& frame) {
  // The copied pointers keep the targets alive and let the sends run without mutex_, so a slow
  // client doesn't block the rest of the server.
  std::vector<std::shared_ptr<Connection>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& c : open_)
      if (c.get() != &from) targets.push_back(c);
  }
  for (const auto& c : targets) Write(*c, frame);
}

bool GameServer::Sleep(double seconds) {
  std::unique_lock lock(mutex_);
  // The wait yields stopping_, hence the negation: "!stall 2" returns true after two seconds, or
  // false as soon as Stop() notifies. Negative times count as 0.
  return !stopCv_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)), [this] { return stopping_; });
}

}  // namespace devserver
