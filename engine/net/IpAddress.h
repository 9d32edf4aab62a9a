#pragma once
// An IPv4 or IPv6 socket address (address and port), as the socket calls take it.
#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class IpAddress {
 public:
  IpAddress() = default;
  // A numeric address ("127.0.0.1", "::1", "[::1]") and a port; none for anything else.
  static std::optional<IpAddress> Parse(std::string_view text, int port);
  static IpAddress FromSockaddr(const sockaddr* address, socklen_t length);

  int family() const { return storage_.ss_family; }  // AF_INET, AF_INET6, or AF_UNSPEC when empty
  int port() const;
  IpAddress WithPort(int port) const;
  bool IsLoopback() const;
  // "127.0.0.1:9722", "[::1]:9722".
  std::string ToString() const;
  // The address alone, without port or brackets.
  std::string Host() const;

  const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t size() const { return length_; }

 private:
  sockaddr_storage storage_{};
  socklen_t length_ = 0;
};

}  // namespace engine
