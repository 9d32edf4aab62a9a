#pragma once
// Blocking host-name lookup (the system resolver); callers run it on a pool thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/IpAddress.h"

namespace engine {

struct HostLookupResult {
  std::vector<IpAddress> addresses;  // in the resolver's order, ports 0
  std::string error;                 // set when there is no address
};

class HostLookup {
 public:
  // Numeric addresses (also an IPv6 literal in brackets) are answered without the resolver.
  static HostLookupResult Resolve(std::string_view host);
  // Replaces the system resolver for names that are not numeric (tests); empty restores it.
  using Resolver = std::function<HostLookupResult(std::string_view host)>;
  static void SetResolver(Resolver resolver);
};

}  // namespace engine
