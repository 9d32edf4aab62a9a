/*
 * Checks how the kind of network is worked out from three sources: a value forced by the program,
 * the CLIENT_REACHABILITY environment variable, and a folder describing the network interfaces.
 * FromInterfaces is tested on made-up folders, so the result does not depend on the machine.
 * Current is tested by changing the first two sources, both of which outlive a test and are
 * therefore cleared again.
 */
#include "engine/web/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/TestFolder.h"

using engine::NetworkReachability;
using engine::Reachability;
namespace fs = std::filesystem;

namespace {

// Imitates the Linux layout of one folder per interface, each holding small text files. The
// temporary root exists even before Add is called, which gives the case of a readable but empty
// folder.
class NetFolder {
 public:
  void Add(const std::string& name, const std::string& operstate, const std::string& flags = "0x1003",
           const std::string& type = "1") {
    fs::create_directories(root_ / name);
    std::ofstream(root_ / name / "operstate") << operstate << "\n";
    std::ofstream(root_ / name / "flags") << flags << "\n";
    std::ofstream(root_ / name / "type") << type << "\n";
  }
  std::string path() const { return root_.string(); }

 private:
  TestFolder root_{"net"};
};

}  // namespace

TEST(Reachability, InterfacesDecideTheKindOfNetwork) {
  struct Case {
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> ifaces;
    NetworkReachability expected;
  };
  const std::string lo = "772";
  // A usable wired or wireless interface wins over a carrier one, as with rmnet0 beside wlan0.
  // Loopback does not hide a carrier link, but with only a down eth0 beside it the result is still
  // local area. A dormant wwan0 does not count.
  const std::vector<Case> cases = {
      {{{"lo", "unknown", "0x9", lo}, {"eth0", "up", "0x1003", "1"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {{{"lo", "unknown", "0x49", lo}, {"wwan0", "up", "0x1003", "1"}}, NetworkReachability::ReachableViaCarrierDataNetwork},
      {{{"rmnet0", "up", "0x1003", "1"}, {"wlan0", "up", "0x1003", "1"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {{{"ppp0", "unknown", "0x41", "512"}}, NetworkReachability::ReachableViaCarrierDataNetwork},
      {{{"lo", "unknown", "0x49", lo}, {"eth0", "down", "0x1002", "1"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
      {{{"lo", "down", "0x8", lo}, {"eth0", "down", "0x1002", "1"}, {"wwan0", "dormant", "0x1003", "1"}},
       NetworkReachability::NotReachable},
      {{}, NetworkReachability::NotReachable},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // A new folder for each case keeps the interfaces of one from being seen by the next.
    NetFolder folder;
    for (auto& [name, state, flags, type] : cases[i].ifaces) folder.Add(name, state, flags, type);
    EXPECT_EQ(Reachability::FromInterfaces(folder.path()), cases[i].expected) << "case " << i;
  }
}

TEST(Reachability, AnUnreadableFolderCountsAsLocalArea) {
  // Not being able to look is different from finding nothing: an empty folder gives NotReachable,
  // a folder that cannot be read is taken as connected.
  EXPECT_EQ(Reachability::FromInterfaces("/nonexistent/net/folder"), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST(Reachability, ForcedValueWinsOverEnvironmentAndInterfaces) {
  ::setenv("CLIENT_REACHABILITY", "carrier", 1);
  EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaCarrierDataNetwork);
  // The variable still says "carrier" here, so this shows which of the two wins.
  Reachability::Force(NetworkReachability::NotReachable);
  EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
  EXPECT_FALSE(Reachability::IsReachable());
  // An empty value lifts the override, and the next calls follow the variable again, reading it
  // afresh each time.
  Reachability::Force(std::nullopt);
  ::setenv("CLIENT_REACHABILITY", "none", 1);
  EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
  ::setenv("CLIENT_REACHABILITY", "lan", 1);
  EXPECT_EQ(Reachability::Current(), NetworkReachability::ReachableViaLocalAreaNetwork);
  ::unsetenv("CLIENT_REACHABILITY");
}

TEST(Reachability, ParsesOnlyTheThreeNames) {
  EXPECT_EQ(Reachability::Parse("none"), NetworkReachability::NotReachable);
  EXPECT_EQ(Reachability::Parse("carrier"), NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(Reachability::Parse("lan"), NetworkReachability::ReachableViaLocalAreaNetwork);
  // Unknown names give no value, so the caller can tell them from "none".
  EXPECT_FALSE(Reachability::Parse("wifi").has_value());
  EXPECT_FALSE(Reachability::Parse("").has_value());
}
