/*
 * Holds the byte-level conversions of the real-time protocol: state names, text to and from
 * message bytes, and the big-endian length field. All are stateless.
 */
#include "client/net/RTCMessage.h"

#include <stdexcept>

#include "client/net/ConnectState.h"
#include "client/net/RTCUtility.h"

namespace HelpLuaCommon::Network {

std::string_view ToString(ConnectState state) {
  switch (state) {
    case ConnectState::disconnected: return "disconnected";
    case ConnectState::connecting: return "connecting";
    case ConnectState::connected: return "connected";
    case ConnectState::connectFail: return "connectFail";
    case ConnectState::connectUnknown: return "connectUnknown";
  }
  // Reached only by a value outside the enumerators.
  return "unknown";
}

std::string RTCMessage::Convert(std::u16string_view text) {
  std::string out(text.size(), '\0');
  // Lossy above U+00FF: U+0141 becomes 0x41, the letter A.
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
  return out;
}

std::u16string RTCMessage::Convert(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  // Going through uint8_t avoids sign extension where char is signed: 0xE9 must become U+00E9, not
  // U+FFE9.
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]));
  return out;
}

// 300 gives 00 00 01 2C.
std::array<uint8_t, 4> RTCUtility::ConvertIntToBytes(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

int32_t RTCUtility::ConvertBytesToInt(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) throw std::invalid_argument("a length field needs 4 bytes");
  // Assembled unsigned, so a high top byte shifts without overflow; FF FF FF FF then reads as -1.
  const uint32_t v = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  return static_cast<int32_t>(v);
}

}  // namespace HelpLuaCommon::Network
