/*
 * Turns arbitrary chunks of a TCP stream into whole frames and hands them to a callback. Feed
 * gathers the length, then the body, keeping partial progress in members, so a frame may span many
 * calls and one call may finish many frames. Dispatch runs on a finished body and either copies
 * the payload or passes it to Decompress, whose failure costs one message. A length out of range
 * sets failed_ for good, since the next frame's start can no longer be found.
 */
#include "client/net/RTCFrameReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "client/net/RTCUtility.h"

namespace HelpLuaCommon::Network {

RTCFrameReader::RTCFrameReader(RTCLimits limits) : limits_(limits), body_(RECEIVE_BLOCK) {}

bool RTCFrameReader::Feed(const uint8_t* data, size_t size, bool deliver, const Sink& sink) {
  while (size > 0 && !failed_) {
    // Zero also serves as the state flag for reading a length, which works because accepted
    // lengths start at 1.
    if (bodyNeed_ == 0) {
      // The length itself may be split: after 2 bytes in one call, headerHave_ is 2 and the next
      // call takes at most 2 more.
      const size_t take = std::min(size, sizeof(header_) - headerHave_);
      std::memcpy(header_ + headerHave_, data, take);
      headerHave_ += take;
      data += take;
      size -= take;
      if (headerHave_ < sizeof(header_)) break;
      headerHave_ = 0;
      const int32_t n = RTCUtility::ConvertBytesToInt(header_);
      // The sign is tested before the cast, as a negative length would turn into a huge size_t.
      if (n < 1 || static_cast<size_t>(n) > limits_.maxFrameBytes) {
        failed_ = true;
        error_ = "frame length " + std::to_string(n) + " outside 1.." + std::to_string(limits_.maxFrameBytes);
        break;
      }
      bodyNeed_ = static_cast<size_t>(n);
      bodyHave_ = 0;
      // Rounded up to whole blocks: N = 20000 gives 2 blocks, 32768 bytes.
      if (body_.size() < bodyNeed_) body_.resize((bodyNeed_ + RECEIVE_BLOCK - 1) / RECEIVE_BLOCK * RECEIVE_BLOCK);
      continue;
    }
    const size_t take = std::min(size, bodyNeed_ - bodyHave_);
    std::memcpy(body_.data() + bodyHave_, data, take);
    bodyHave_ += take;
    data += take;
    size -= take;
    if (bodyHave_ < bodyNeed_) break;
    Dispatch(deliver, sink);
    bodyNeed_ = 0;
    // One large frame must not pin its memory: N = 70000 grew the buffer to 81920, so it returns
    // to 16384, while exactly 65536 is kept.
    if (body_.size() > RECEIVE_RESET) {
      body_.assign(RECEIVE_BLOCK, 0);
      body_.shrink_to_fit();
    }
  }
  return !failed_;
}

void RTCFrameReader::Dispatch(bool deliver, const Sink& sink) {
  // N = 1 is a flag byte with no payload.
  if (bodyNeed_ == 1 || !deliver) {
    if (deliver) sink(Frame{FrameKind::Empty, {}, {}});
    return;
  }
  Frame frame;
  const uint8_t* payload = body_.data() + 1;
  const size_t length = bodyNeed_ - 1;
  if (body_[0] == 1) {
    if (!Decompress(payload, length, limits_, frame.message.Content, frame.error)) {
      frame.kind = FrameKind::InflateFailed;
      frame.message = {};
    }
  } else {
    frame.message.Content.assign(reinterpret_cast<const char*>(payload), length);
  }
  sink(std::move(frame));
}

bool RTCFrameReader::Decompress(const uint8_t* data, size_t size, const RTCLimits& limits, std::string& out,
                                std::string& error) {
  // With the default limits, 100 compressed bytes may give 65536 (the floor), 1000 may give
  // 256000, and 20000 are held to the 4194304 frame limit.
  const size_t byRatio = std::max(INFLATE_FLOOR, size * std::max<size_t>(1, limits.maxInflateRatio));
  const size_t bound = std::min(limits.maxFrameBytes, byRatio);
  out.clear();
  // The gzip trailer announces the size (modulo 2^32): a hint for one allocation, never trusted.
  if (size >= 18) {
    // A gzip member has at least a 10-byte header and an 8-byte trailer, so shorter input has no
    // size field to read.
    const uint32_t announced = uint32_t{data[size - 4]} | (uint32_t{data[size - 3]} << 8) |
                               (uint32_t{data[size - 2]} << 16) | (uint32_t{data[size - 1]} << 24);
    out.reserve(std::min<size_t>(announced, bound));
  }
  z_stream z{};
  // Adding 16 to the window bits makes zlib accept the gzip wrapper only.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    error = "inflate could not start";
    return false;
  }
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  size_t used = 0;
  bool ok = true;
  for (;;) {
    if (used == out.size()) {
      if (out.size() >= bound) {
        // Room is gone: one more byte of output would pass the bound.
        uint8_t probe = 0;
        z.next_out = &probe;
        z.avail_out = 1;
        const int code = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0) {
          error = "inflated message larger than " + std::to_string(bound) + " bytes";
          ok = false;
          break;
        }
        // Output that fits the bound exactly ends here: the probe call consumed the trailer
        // without producing a byte.
        if (code == Z_STREAM_END && z.avail_in == 0) break;
        if (code == Z_STREAM_END) {
          if (inflateReset(&z) != Z_OK) ok = false;
          continue;
        }
        error = code == Z_OK || code == Z_BUF_ERROR ? "truncated gzip payload" : "bad gzip payload";
        ok = false;
        break;
      }
      // The first pass uses whatever was reserved; after that the size at least doubles, up to the
      // bound.
      const size_t grow = std::max({size_t{8192}, out.size(), out.capacity() - out.size()});
      out.resize(std::min(bound, out.size() + grow));
    }
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(out.size() - used);
    const int code = inflate(&z, Z_NO_FLUSH);
    used = out.size() - z.avail_out;
    if (code == Z_STREAM_END) {
      // Input left after a member's end is taken as another member, whose output is appended;
      // inflateReset leaves the input position alone.
      if (z.avail_in == 0) break;
      if (inflateReset(&z) != Z_OK) {
        error = "bad gzip payload";
        ok = false;
        break;
      }
      continue;
    }
    if (code == Z_OK) continue;
    // With output room left, no progress means the input ran out before the member's end.
    if (code == Z_BUF_ERROR && z.avail_out > 0) {
      error = "truncated gzip payload";
    } else if (code == Z_BUF_ERROR) {
      continue;
    } else {
      error = std::string("bad gzip payload") + (z.msg ? std::string(": ") + z.msg : "");
    }
    ok = false;
    break;
  }
  inflateEnd(&z);
  if (!ok) {
    out.clear();
    return false;
  }
  // Cuts off the zero-filled tail that growing left behind the real output.
  out.resize(used);
  return true;
}

}  // namespace HelpLuaCommon::Network
