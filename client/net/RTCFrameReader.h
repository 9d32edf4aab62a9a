#pragma once
// Cuts the byte stream from the game server into frames: a 4-byte big-endian length N, a flag
// byte (1: the payload is gzip-compressed) and N - 1 payload bytes. Fed whatever each read brought,
// in any split; the receive thread of the real-time client owns one.
//
// Outside input is bounded before anything is allocated: N below 1 or above the frame limit
// stops the reader (the stream is out of step and the connection must end), and inflating
// stops at the same limit and at a ratio of the compressed size (a failed inflate drops that
// message only).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/net/RTCMessage.h"

namespace HelpLuaCommon::Network {

struct RTCLimits {
  size_t maxFrameBytes = 4u << 20;  // largest N, and largest inflated message
  size_t maxInflateRatio = 256;     // inflated size / compressed size (messages above 64 KiB)
};

class RTCFrameReader {
 public:
  static constexpr size_t RECEIVE_BLOCK = 16384;   // the body buffer grows in these blocks
  static constexpr size_t RECEIVE_RESET = 65536;   // and falls back to one block above this
  static constexpr size_t INFLATE_FLOOR = 65536;   // small messages may inflate beyond the ratio

  enum class FrameKind { Message, Empty, InflateFailed };
  struct Frame {
    FrameKind kind = FrameKind::Message;
    RTCMessage message;  // the payload (inflated when the flag is 1); Message only
    std::string error;   // InflateFailed only
  };
  using Sink = std::function<void(Frame&& frame)>;

  explicit RTCFrameReader(RTCLimits limits = {});

  // Hands each complete frame to `sink`, in order. With `deliver` false frames are read and
  // dropped without building a message. False once the stream is out of step (see error());
  // the reader then takes nothing more.
  bool Feed(const uint8_t* data, size_t size, bool deliver, const Sink& sink);

  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  size_t ReceiveBufferSize() const { return body_.size(); }

  // Inflates one gzip payload (RFC 1952, members may follow one another) within the limits.
  static bool Decompress(const uint8_t* data, size_t size, const RTCLimits& limits, std::string& out,
                         std::string& error);

 private:
  void Dispatch(bool deliver, const Sink& sink);

  RTCLimits limits_;
  uint8_t header_[4] = {};
  size_t headerHave_ = 0;
  std::vector<uint8_t> body_;
  size_t bodyNeed_ = 0;  // N of the frame being read; 0 while reading a length
  size_t bodyHave_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace HelpLuaCommon::Network
