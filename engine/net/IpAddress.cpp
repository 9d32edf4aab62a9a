/*
 * Converts numeric addresses and ports between text and the sockaddr layouts of the socket calls.
 * One sockaddr_storage holds either family, and its family field tells the methods which struct to
 * read it as. An empty address has family AF_UNSPEC and length 0, and gives port 0 and empty text.
 * Ports are stored in network byte order and swapped on the way in and out.
 */
#include "engine/net/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace engine {

std::optional<IpAddress> IpAddress::Parse(std::string_view text, int port) {
  if (port < 0 || port > 65535) return std::nullopt;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string host(text);
  IpAddress out;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage_);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    out.length_ = sizeof(sockaddr_in);
    return out;
  }
  // Starts the IPv6 attempt from zeroed storage again.
  out = IpAddress();
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage_);
  if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    out.length_ = sizeof(sockaddr_in6);
    return out;
  }
  return std::nullopt;
}

IpAddress IpAddress::FromSockaddr(const sockaddr* address, socklen_t length) {
  IpAddress out;
  // A missing address, or a length that does not fit the storage, yields the empty address instead
  // of a copy past its end.
  if (!address || length <= 0 || static_cast<size_t>(length) > sizeof(out.storage_)) return out;
  std::memcpy(&out.storage_, address, static_cast<size_t>(length));
  out.length_ = length;
  return out;
}

int IpAddress::port() const {
  if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
  if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
  return 0;
}

IpAddress IpAddress::WithPort(int port) const {
  IpAddress out = *this;
  const auto value = htons(static_cast<uint16_t>(port));
  if (family() == AF_INET) reinterpret_cast<sockaddr_in*>(&out.storage_)->sin_port = value;
  if (family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&out.storage_)->sin6_port = value;
  return out;
}

bool IpAddress::IsLoopback() const {
  if (family() == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr.s_addr) >> 24) == 127;
  if (family() == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&a)) return a.s6_addr[12] == 127;
  }
  return false;
}

std::string IpAddress::Host() const {
  char text[INET6_ADDRSTRLEN] = {};
  if (family() == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, text, sizeof(text));
  else if (family() == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr, text, sizeof(text));
  return text;
}

std::string IpAddress::ToString() const {
  if (family() == AF_INET6) return "[" + Host() + "]:" + std::to_string(port());
  if (family() == AF_INET) return Host() + ":" + std::to_string(port());
  return "";
}

}  // namespace engine
