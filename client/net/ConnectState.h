#pragma once
// The states of a real-time connection, as the scripts see them (by value).
#include <cstdint>
#include <string_view>

namespace HelpLuaCommon::Network {

enum class ConnectState : int32_t {
  disconnected = 0,    // no connection; also the result of a refused or failed connect
  connecting = 1,      // host resolved, TCP connect under way
  connected = 2,       // connected; the receive thread runs
  connectFail = 3,     // the connection broke, failed, was refused by a bound, or timed out
  connectUnknown = 4,  // a compressed message failed to inflate
};

std::string_view ToString(ConnectState state);

}  // namespace HelpLuaCommon::Network
