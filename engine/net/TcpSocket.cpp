/*
 * Wraps a TCP descriptor with sends, receives and waits that another thread can end through
 * Shutdown. Create and Adopt pair the socket with an eventfd; Shutdown sets a flag and writes that
 * eventfd, so a poll in Wait returns, and it also shuts the socket down to wake a blocked recv.
 * The socket normally blocks; BeginConnect switches it to non-blocking for the connect. System
 * call failures are kept as an errno value, which error() turns into text.
 */
#include "engine/net/TcpSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Changes the one bit and writes the other status flags back as they were read.
bool SetNonBlocking(int fd, bool on) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

// The message is built before close, which could overwrite errno. An fd of -1 means there is
// nothing to close.
std::shared_ptr<TcpSocket> Fail(std::string* error, const char* what, int fd) {
  if (error) *error = std::string(what) + ": " + std::strerror(errno);
  if (fd >= 0) close(fd);
  return nullptr;
}

}  // namespace

std::shared_ptr<TcpSocket> TcpSocket::Create(int family, std::string* error) {
  const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return Fail(error, "socket", -1);
  return Adopt(fd, error);
}

// Takes ownership of the descriptor: a failure past the first check closes it, and after success
// the destructor does. Blocking mode is forced because Receive relies on recv to block.
std::shared_ptr<TcpSocket> TcpSocket::Adopt(int descriptor, std::string* error) {
  if (descriptor < 0) {
    if (error) *error = "no descriptor";
    return nullptr;
  }
  if (!SetNonBlocking(descriptor, false)) return Fail(error, "fcntl", descriptor);
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return Fail(error, "eventfd", descriptor);
  return std::shared_ptr<TcpSocket>(new TcpSocket(descriptor, wake));
}

TcpSocket::~TcpSocket() {
  close(fd_);
  close(wakeFd_);
}

void TcpSocket::SetError(int code) { lastError_.store(code, std::memory_order_relaxed); }

std::string TcpSocket::error() const {
  const int code = lastError_.load(std::memory_order_relaxed);
  return code ? std::strerror(code) : "no error";
}

bool TcpSocket::SetNoDelay(bool on) {
  const int value = on ? 1 : 0;
  if (setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0) return true;
  SetError(errno);
  return false;
}

bool TcpSocket::SetSendBufferSize(int bytes) {
  if (setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes)) == 0) return true;
  SetError(errno);
  return false;
}

TcpSocket::Status TcpSocket::Wait(short events, int timeoutMs) {
  // The eventfd is polled beside the socket so that Shutdown can end the wait early; a timeout of
  // -1 waits without limit.
  pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    if (IsShutDown()) return Status::Closed;
    const int n = poll(fds, 2, timeoutMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(errno);
      return Status::Error;
    }
    if (n == 0) return Status::TimedOut;
    // Checked before the socket's own result, so a shutdown wins when both are ready.
    if (fds[1].revents) return Status::Closed;
    return Status::Ok;  // readiness, an error or a hang-up: the next call on the socket tells which
  }
}

TcpSocket::Status TcpSocket::BeginConnect(const IpAddress& address) {
  if (IsShutDown()) return Status::Closed;
  // Only the connect itself runs non-blocking; afterwards a receive blocks in the system call
  // alone (Shutdown wakes it), which saves a poll per message.
  SetNonBlocking(fd_, true);
  if (connect(fd_, address.data(), address.size()) == 0) {
    SetNonBlocking(fd_, false);
    return Status::Ok;
  }
  // After either errno the connect goes on in the background, and the caller follows up with
  // FinishConnect.
  if (errno == EINPROGRESS || errno == EINTR) return Status::Pending;
  SetError(errno);
  return Status::Error;
}

TcpSocket::Status TcpSocket::FinishConnect(int timeoutMilliseconds) {
  const Status waited = Wait(POLLOUT, timeoutMilliseconds);
  // A timeout returns here with the socket still non-blocking and the connect under way, so
  // FinishConnect can be called again.
  if (waited != Status::Ok) return waited;
  SetNonBlocking(fd_, false);
  int code = 0;
  socklen_t length = sizeof(code);
  // Writable means that the connect has ended, not that it succeeded; SO_ERROR holds the outcome,
  // with 0 for success.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &code, &length) != 0) code = errno;
  if (code != 0) {
    SetError(code);
    return Status::Error;
  }
  return Connected() ? Status::Ok : Status::Error;
}

bool TcpSocket::Connected() const {
  if (IsShutDown()) return false;
  sockaddr_storage peer{};
  socklen_t length = sizeof(peer);
  return getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

TcpSocket::IoResult TcpSocket::SendAll(std::initializer_list<Piece> pieces) {
  std::vector<iovec> rest;
  rest.reserve(pieces.size());
  // Zero-length pieces are left out, so a call with nothing to send makes no system call.
  for (const Piece& p : pieces)
    if (p.size) rest.push_back({const_cast<void*>(p.data), p.size});
  IoResult result;
  size_t first = 0;
  while (first < rest.size()) {
    if (IsShutDown()) return {Status::Closed, result.bytes};
    msghdr message{};
    message.msg_iov = rest.data() + first;
    message.msg_iovlen = rest.size() - first;
    // MSG_DONTWAIT makes the send return at once even on a blocking socket, so a full buffer is
    // waited out in Wait, with its timeout and wake-up. MSG_NOSIGNAL gives EPIPE instead of a
    // SIGPIPE signal.
    const ssize_t sent = sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        SetError(errno);
        return {errno == EPIPE || errno == ECONNRESET ? Status::Closed : Status::Error, result.bytes};
      }
      // The timeout starts afresh with each wait: it bounds one stall, not the whole send.
      const Status waited = Wait(POLLOUT, sendTimeoutMs_);
      if (waited != Status::Ok) return {waited, result.bytes};
      continue;
    }
    result.bytes += static_cast<size_t>(sent);
    // A send can stop inside a piece. With pieces of 4 and 10 bytes and 6 sent, the first is used
    // up, taken drops to 2, and the second continues at offset 2 with 8 bytes left.
    size_t taken = static_cast<size_t>(sent);
    while (first < rest.size() && taken >= rest[first].iov_len) taken -= rest[first++].iov_len;
    if (first < rest.size()) {
      rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + taken;
      rest[first].iov_len -= taken;
    }
  }
  return result;
}

TcpSocket::IoResult TcpSocket::Receive(void* buffer, size_t size) {
  for (;;) {
    if (IsShutDown()) return {Status::Closed, 0};
    const ssize_t got = recv(fd_, buffer, size, 0);
    // Shutdown may be what woke recv, so the flag is read again; bytes received meanwhile are
    // dropped in favour of Closed.
    if (IsShutDown()) return {Status::Closed, 0};
    if (got > 0) return {Status::Ok, static_cast<size_t>(got)};
    if (got == 0) return {Status::Closed, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Still connecting (non-blocking): wait like any other call.
      const Status waited = Wait(POLLIN, -1);
      if (waited != Status::Ok) return {waited, 0};
      continue;
    }
    SetError(errno);
    return {errno == ECONNRESET ? Status::Closed : Status::Error, 0};
  }
}

TcpSocket::Status TcpSocket::WaitReadable(int timeoutMilliseconds) { return Wait(POLLIN, timeoutMilliseconds); }

void TcpSocket::Shutdown() {
  // The exchange lets the first caller through and makes repeated calls do nothing. The
  // descriptors stay open until the destructor, so their numbers cannot be reused under a thread
  // still in a call.
  if (shutDown_.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = write(wakeFd_, &one, sizeof(one));
  shutdown(fd_, SHUT_RDWR);  // ENOTCONN for a socket that never connected: nothing to end
}

std::optional<IpAddress> TcpSocket::LocalAddress() const {
  sockaddr_storage local{};
  socklen_t length = sizeof(local);
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::nullopt;
  return IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), length);
}

}  // namespace engine
