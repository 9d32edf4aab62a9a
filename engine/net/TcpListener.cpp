/*
 * Opens a listening socket and hands out accepted connections until another thread calls Shutdown.
 * The listening socket is non-blocking, so Accept tries accept4 first and, when nothing is queued,
 * polls the socket together with an eventfd. Shutdown sets the flag and then writes the eventfd,
 * which ends that poll.
 */
#include "engine/net/TcpListener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::unique_ptr<TcpListener> TcpListener::Listen(const IpAddress& address, int backlog, std::string* error) {
  auto fail = [&](const char* what, int fd) -> std::unique_ptr<TcpListener> {
    // errno is read here, before close can change it.
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  };
  const int fd = socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return fail("socket", -1);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (bind(fd, address.data(), address.size()) != 0) return fail("bind", fd);
  if (listen(fd, backlog) != 0) return fail("listen", fd);
  // With port 0 the kernel picks the port during bind, so the real address is read back from the
  // socket.
  sockaddr_storage local{};
  socklen_t length = sizeof(local);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return fail("getsockname", fd);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return fail("eventfd", fd);
  return std::unique_ptr<TcpListener>(
      new TcpListener(fd, wake, IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), length)));
}

TcpListener::~TcpListener() {
  close(fd_);
  close(wakeFd_);
}

std::shared_ptr<TcpSocket> TcpListener::Accept(std::string* error) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  while (!shutDown_.load(std::memory_order_acquire)) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) return TcpSocket::Adopt(client, error);
    // An interrupted call or a connection dropped while queued says nothing about the listener, so
    // try again.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      if (error) *error = std::string("accept: ") + std::strerror(errno);
      return nullptr;
    }
    if (poll(fds, 2, -1) < 0 && errno != EINTR) {
      if (error) *error = std::string("poll: ") + std::strerror(errno);
      return nullptr;
    }
    // The eventfd is not drained, so it stays readable and ends the poll of other waiting threads
    // too.
    if (fds[1].revents) break;
  }
  return nullptr;
}

void TcpListener::Shutdown() {
  if (shutDown_.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = write(wakeFd_, &one, sizeof(one));
}

}  // namespace engine
