#pragma once
// A listening TCP socket: Accept blocks until a connection arrives or Shutdown is called.
#include <memory>
#include <string>

#include "engine/net/IpAddress.h"
#include "engine/net/TcpSocket.h"

namespace engine {

class TcpListener {
 public:
  // Binds (port 0: a free port) and listens; none and the reason on failure.
  static std::unique_ptr<TcpListener> Listen(const IpAddress& address, int backlog, std::string* error);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // The next connection; none once shut down (or on an error, with its text).
  std::shared_ptr<TcpSocket> Accept(std::string* error = nullptr);
  void Shutdown();
  const IpAddress& address() const { return address_; }
  int port() const { return address_.port(); }

 private:
  TcpListener(int fd, int wakeFd, IpAddress address) : fd_(fd), wakeFd_(wakeFd), address_(address) {}
  const int fd_;
  const int wakeFd_;
  IpAddress address_;
  std::atomic<bool> shutDown_{false};
};

}  // namespace engine
