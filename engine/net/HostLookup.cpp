/*
 * Turns a host name into addresses in three tries: as a numeric address, through an installed
 * replacement resolver, then through getaddrinfo. The replacement is shared by the whole process
 * and guarded by a mutex.
 */
#include "engine/net/HostLookup.h"

#include <netdb.h>

#include <mutex>

namespace engine {
namespace {

std::mutex& ResolverLock() {
  static std::mutex lock;
  return lock;
}
HostLookup::Resolver& Override() {
  static HostLookup::Resolver resolver;
  return resolver;
}

}  // namespace

void HostLookup::SetResolver(Resolver resolver) {
  std::lock_guard lock(ResolverLock());
  Override() = std::move(resolver);
}

HostLookupResult HostLookup::Resolve(std::string_view host) {
  HostLookupResult result;
  if (host.empty()) {
    result.error = "empty host name";
    return result;
  }
  if (auto literal = IpAddress::Parse(host, 0)) {
    result.addresses.push_back(*literal);
    return result;
  }
  // Copied under the lock and called outside it, so a slow lookup holds up neither SetResolver nor
  // other lookups.
  Resolver resolver;
  {
    std::lock_guard lock(ResolverLock());
    resolver = Override();
  }
  if (resolver) return resolver(host);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // With no socket type given, getaddrinfo would list the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string name(host);
  const int code = getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (code != 0) {
    result.error = "cannot resolve " + name + ": " + gai_strerror(code);
    return result;
  }
  for (addrinfo* a = list; a; a = a->ai_next)
    if (a->ai_family == AF_INET || a->ai_family == AF_INET6)
      result.addresses.push_back(IpAddress::FromSockaddr(a->ai_addr, a->ai_addrlen));
  freeaddrinfo(list);
  if (result.addresses.empty()) result.error = "no address for " + name;
  return result;
}

}  // namespace engine
