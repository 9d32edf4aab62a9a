#pragma once
// The development game server: a loopback TCP server speaking the game's framing. Clients send
// frames of a 4-byte big-endian length and a body; the server answers each with a frame of a
// length, a flag byte and a payload. A body is echoed back plainly unless it starts with one of
// these requests (text, then the rest of the body):
//
//   "!gzip REST"   REST back gzip-compressed (flag 1)
//   "!all REST"    REST to every other connected client (none back to the sender)
//   "!split REST"  REST back plainly, written one byte at a time
//   "!empty"       a frame of length 1: the flag and no payload
//   "!badgzip"     a frame with flag 1 whose payload is not gzip; "!badgzip REST" then REST plainly
//   "!len N"       a bare length field N (a signed number: huge, negative or 0), nothing more
//   "!cut"         the start of a frame, then the connection is closed
//   "!stall S"     reads and writes nothing on this connection for S seconds
//   "!close"       closes the connection
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class TcpListener;
class TcpSocket;
}  // namespace engine

namespace devserver {

class GameServer {
 public:
  static constexpr int64_t kMaxFrameBytes = 64ll << 20;  // longer bodies from a client end its connection

  GameServer();
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port); the error otherwise.
  std::optional<std::string> Start(int port);
  void Stop();  // closes every connection and joins every thread; safe to call twice

  int port() const { return port_; }
  std::string Url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }  // as s_url carries it

  // Counters over the server's life.
  uint64_t Connections() const { return connections_.load(); }
  uint64_t FramesReceived() const { return framesReceived_.load(); }
  uint64_t FramesSent() const { return framesSent_.load(); }
  size_t OpenConnections() const;

  void SetLogSink(std::function<void(const std::string&)> sink);

  // The frame the server sends: length, flag, payload.
  static std::string Frame(const std::string& payload, uint8_t flag);
  static std::string Gzip(const std::string& data);

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(const std::shared_ptr<Connection>& connection);
  // Answers one body; false when the connection is to end.
  bool Answer(Connection& connection, const std::string& body);
  bool Write(Connection& connection, const std::string& bytes);
  void Broadcast(const Connection& from, const std::string& frame);
  bool Sleep(double seconds);  // false when stopping
  void Log(const std::string& line);
  void ReapFinished();

  std::unique_ptr<engine::TcpListener> listener_;
  std::thread acceptThread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stopCv_;
  bool stopping_ = false;
  std::vector<std::shared_ptr<Connection>> open_;
  std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, std::thread>> threads_;
  std::function<void(const std::string&)> sink_;

  std::atomic<uint64_t> connections_{0};
  std::atomic<uint64_t> framesReceived_{0};
  std::atomic<uint64_t> framesSent_{0};
};

}  // namespace devserver
