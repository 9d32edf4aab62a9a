// Game-server frame reader: never crashes, never delivers a message beyond the bounds, and reads
// a stream the same whether it comes whole or cut into pieces (the first byte picks the cut).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/net/RTCFrameReader.h"

using HelpLuaCommon::Network::RTCFrameReader;
using HelpLuaCommon::Network::RTCLimits;

namespace {

struct Outcome {
  std::vector<std::string> frames;  // "M" + content, "E", or "F" for a failed inflate
  bool failed = false;
  bool operator==(const Outcome&) const = default;
};

Outcome Read(const uint8_t* data, size_t size, size_t step, const RTCLimits& limits) {
  RTCFrameReader reader(limits);
  Outcome out;
  auto sink = [&](RTCFrameReader::Frame&& f) {
    if (f.kind == RTCFrameReader::FrameKind::Message) {
      if (f.message.Content.size() > limits.maxFrameBytes) std::abort();
      out.frames.push_back("M" + f.message.Content);
    } else {
      out.frames.push_back(f.kind == RTCFrameReader::FrameKind::Empty ? "E" : "F");
    }
  };
  for (size_t at = 0; at < size; at += step)
    if (!reader.Feed(data + at, std::min(step, size - at), true, sink)) break;
  out.failed = reader.failed();
  if (reader.ReceiveBufferSize() > 2 * limits.maxFrameBytes + RTCFrameReader::RECEIVE_BLOCK) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RTCLimits limits;
  limits.maxFrameBytes = 1 << 20;
  limits.maxInflateRatio = 64;
  const size_t step = 1 + data[0] % 17;
  const Outcome whole = Read(data + 1, size - 1, size, limits);
  const Outcome cut = Read(data + 1, size - 1, step, limits);
  if (!(whole == cut)) std::abort();
  return 0;
}
