/*
 * Works out what kind of network the machine has. Current asks three sources in turn and stops at
 * the first that answers: the forced value, the environment variable, then the interface folder.
 * FromInterfaces sorts each interface that is up into one of three kinds and picks the best kind
 * found. Nothing is cached, so each call without an override reads the folder again.
 */
#include "engine/web/Reachability.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

// Guards `forced`, which Force and Current may touch from different threads.
std::mutex forcedMutex;
std::optional<NetworkReachability> forced;

// A file that cannot be opened gives an empty string, which callers treat as "no information".
std::string ReadFirstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool IsUp(const std::filesystem::path& dir) {
  const std::string state = ReadFirstLine(dir / "operstate");
  if (state == "up") return true;
  if (state == "down" || state == "dormant" || state == "lowerlayerdown" || state == "notpresent") return false;
  // "unknown" (loopback, tunnels): fall back to the IFF_UP and IFF_RUNNING flags.
  const std::string flags = ReadFirstLine(dir / "flags");
  // Without flags only an explicit "unknown" counts as up. An entry with neither file, such as a
  // plain file in the folder, is therefore skipped.
  if (flags.empty()) return state == "unknown";
  const unsigned long value = std::strtoul(flags.c_str(), nullptr, 16);
  // Both bits must be set: 0x1043 has 0x1 and 0x40 and is up, 0x1003 lacks 0x40 and is not.
  return (value & 0x1) && (value & 0x40);
}

bool IsLoopback(const std::string& name, const std::filesystem::path& dir) {
  return name == "lo" || ReadFirstLine(dir / "type") == "772";
}

bool IsCarrier(const std::string& name) {
  return name.starts_with("wwan") || name.starts_with("rmnet") || name.starts_with("ppp");
}

}  // namespace

// The match is exact and case-sensitive, so "LAN" gives nullopt.
std::optional<NetworkReachability> Reachability::Parse(std::string_view name) {
  if (name == "none") return NetworkReachability::NotReachable;
  if (name == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (name == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
  return std::nullopt;
}

void Reachability::Force(std::optional<NetworkReachability> value) {
  std::lock_guard lock(forcedMutex);
  forced = value;
}

NetworkReachability Reachability::FromInterfaces(const std::string& netFolder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(netFolder, ec);
  if (ec) return NetworkReachability::ReachableViaLocalAreaNetwork;
  bool lan = false, carrier = false, loopback = false;
  // The error_code form of increment does not throw on a read error; the scan ends and the
  // interfaces seen so far decide.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const std::filesystem::path dir = it->path();
    if (!IsUp(dir)) continue;
    if (IsLoopback(name, dir)) loopback = true;
    else if (IsCarrier(name)) carrier = true;
    else lan = true;
  }
  // The order is the preference: with both eth0 and wwan0 up the answer is the local network.
  // Loopback counts only when nothing else is up.
  if (lan) return NetworkReachability::ReachableViaLocalAreaNetwork;
  if (carrier) return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (loopback) return NetworkReachability::ReachableViaLocalAreaNetwork;
  return NetworkReachability::NotReachable;
}

NetworkReachability Reachability::Current() {
  {
    // The inner block releases the lock before the environment and the files are read, so Force
    // does not wait for them.
    std::lock_guard lock(forcedMutex);
    if (forced) return *forced;
  }
  // A value that Parse does not know is ignored, and the interfaces decide.
  if (const char* env = std::getenv("CLIENT_REACHABILITY"))
    if (auto value = Parse(env)) return *value;
  return FromInterfaces("/sys/class/net");
}

}  // namespace engine
