#pragma once
// The length field of the real-time frames: a signed 32-bit integer in network order.
#include <array>
#include <cstdint>
#include <span>

namespace HelpLuaCommon::Network {

class RTCUtility {
 public:
  static std::array<uint8_t, 4> ConvertIntToBytes(int32_t value);
  // Reads the first 4 bytes; throws std::invalid_argument when there are fewer.
  static int32_t ConvertBytesToInt(std::span<const uint8_t> bytes);
};

}  // namespace HelpLuaCommon::Network
