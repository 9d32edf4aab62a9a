#pragma once
// A TCP stream socket shared by the threads that use it.
//
//   auto socket = engine::TcpSocket::Create(AF_INET, &error);
//   socket->BeginConnect(address);  socket->FinishConnect();   // on a pool thread
//   socket->SendAll({{header, 4}, {body, n}});                   // on a sender thread
//   socket->Receive(buffer, size);                               // on a receive thread
//   socket->Shutdown();                                          // from any thread
//
// Shutdown wakes every thread blocked on the socket at once: connects and sends also wait on a
// wake-up descriptor it signals, and a receive blocked in the system call ends with the stream. The descriptor itself is closed only
// when the last owner lets go of the socket: a thread still holding it can never find its
// descriptor number handed to another connection.
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/IpAddress.h"

namespace engine {

class TcpSocket {
 public:
  enum class Status {
    Ok,        // done (connected, sent, some bytes received, readable)
    Pending,   // a connect is under way
    Closed,    // the peer closed the stream, or Shutdown was called
    TimedOut,  // no progress within the time allowed
    Error,     // the system refused; see error()
  };
  struct Piece {
    const void* data;
    size_t size;
  };
  struct IoResult {
    Status status = Status::Ok;
    size_t bytes = 0;
  };

  // A non-blocking socket of the family (AF_INET or AF_INET6); none and the reason on failure.
  static std::shared_ptr<TcpSocket> Create(int family, std::string* error);
  // Takes ownership of an accepted, connected descriptor.
  static std::shared_ptr<TcpSocket> Adopt(int descriptor, std::string* error);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Options; false (with error()) when the system refuses.
  bool SetNoDelay(bool on);
  bool SetSendBufferSize(int bytes);
  // Longest a send may make no progress before it fails with TimedOut; negative: no limit.
  void SetSendTimeout(int milliseconds) { sendTimeoutMs_ = milliseconds; }

  // Starts connecting: Ok when connected at once, Pending when under way, Error when refused.
  Status BeginConnect(const IpAddress& address);
  // Waits for a pending connect: Ok, Error (refused, unreachable), Closed (shut down meanwhile),
  // TimedOut (still pending after the time given; negative: no limit).
  Status FinishConnect(int timeoutMilliseconds = -1);
  bool Connected() const;

  // Writes every byte of the pieces in order; Ok, or the reason it stopped (bytes: what went out).
  IoResult SendAll(std::initializer_list<Piece> pieces);
  // Blocks until at least one byte arrives, then reads what is there, up to `size` (Shutdown
  // ends the wait):
  // Ok with bytes > 0, Closed when the peer closed or the socket was shut down, Error.
  IoResult Receive(void* buffer, size_t size);
  // Waits until the socket is readable (data or the peer's close): Ok, Closed (shut down), TimedOut.
  Status WaitReadable(int timeoutMilliseconds = -1);

  // Ends both directions and wakes every blocked call; later calls return Closed. Idempotent,
  // any thread. The descriptor stays open (and its number taken) until the socket is destroyed.
  void Shutdown();
  bool IsShutDown() const { return shutDown_.load(std::memory_order_acquire); }

  int descriptor() const { return fd_; }
  std::optional<IpAddress> LocalAddress() const;
  // The last system error of this socket, as text (for logs).
  std::string error() const;

 private:
  TcpSocket(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
  // Waits for `events` on the socket or the wake-up: Ok, Closed (woken), TimedOut, Error.
  Status Wait(short events, int timeoutMs);
  void SetError(int code);

  const int fd_;
  const int wakeFd_;
  std::atomic<bool> shutDown_{false};
  std::atomic<int> lastError_{0};
  int sendTimeoutMs_ = -1;
};

}  // namespace engine
