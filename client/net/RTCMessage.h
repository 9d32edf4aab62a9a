#pragma once
// One real-time message: its content bytes, owned by the message.
#include <string>
#include <string_view>

namespace HelpLuaCommon::Network {

class RTCMessage {
 public:
  RTCMessage() = default;
  // The bytes, taken unchanged.
  explicit RTCMessage(std::string bytes) : Content(std::move(bytes)) {}
  // A text, one byte per UTF-16 code unit (its low 8 bits).
  explicit RTCMessage(std::u16string_view text) : Content(Convert(text)) {}

  // One byte per code unit, keeping its low 8 bits.
  static std::string Convert(std::u16string_view text);
  // One code unit per byte, of the byte's value (an ISO 8859-1 reading).
  static std::u16string Convert(std::string_view bytes);
  std::u16string String() const { return Convert(Content); }

  std::string Content;  // bytes
};

}  // namespace HelpLuaCommon::Network
