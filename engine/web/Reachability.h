#pragma once
// Whether the device can reach a network, and through what.
//
// The value is read from the machine's interfaces (/sys/class/net): an interface that is up and
// is not the loopback gives a local-area network, unless its name marks a carrier data link
// (wwan*, rmnet*, ppp*), which gives a carrier network when no other interface is up. A machine
// whose only up interface is the loopback (a development box or CI runner talking to a loopback
// server) counts as a local-area network; so does a machine whose interface folder cannot be
// read. Only a machine with no interface up at all is not reachable.
//
// A forced value wins over the interfaces: Force() in code, or the environment variable
// CLIENT_REACHABILITY=none|carrier|lan.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

class Reachability {
 public:
  // The current reachability: forced value, then CLIENT_REACHABILITY, then the interfaces.
  static NetworkReachability Current();
  static bool IsReachable() { return Current() != NetworkReachability::NotReachable; }

  // Forces a value until Force(std::nullopt).
  static void Force(std::optional<NetworkReachability> value);

  // "none", "carrier" or "lan"; nullopt for any other text.
  static std::optional<NetworkReachability> Parse(std::string_view name);

  // Reads the interfaces below `netFolder` (for tests; Current() reads "/sys/class/net").
  static NetworkReachability FromInterfaces(const std::string& netFolder);
};

}  // namespace engine
