// A hostile packed file: decoding either fails or yields a file of the size its header
// announces (any size when the header says "unknown").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/update/lzma.h"
#include "fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The initializer runs once per process, on the first input, so the 64 MiB memory and 16 MiB
  // output limits are set before anything is decoded.
  static const std::string dir = [] {
    lzma::SetLimits({.memoryLimit = 64ull << 20, .maxOutputSize = 16ull << 20});
    return ScratchFolder();
  }();
  const std::string source = dir + "/in", target = dir + "/out";
  {
    // The block closes the stream, so all bytes are on disk before the decoder opens the file by
    // name.
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::error_code ec;
  // An output left by the previous input would look like one left by a failed decode.
  std::filesystem::remove(target, ec);
  const int result = lzma::LzmaUtilDecode(source, target);
  if (result == lzma::kSuccess) {
    uint64_t announced = 0;
    // Bytes 5 to 12 hold the size, lowest byte first: 00 01 followed by six zeros gives 256.
    for (int i = 0; i < 8; ++i) announced |= static_cast<uint64_t>(data[5 + i]) << (8 * i);
    const auto written = std::filesystem::file_size(target);
    if (announced != lzma::kUnknownSize && written != announced) {
      std::fprintf(stderr, "decoded %llu bytes, header said %llu\n", static_cast<unsigned long long>(written),
                   static_cast<unsigned long long>(announced));
      std::abort();
    }
  } else if (result != lzma::kFailure || std::filesystem::exists(target)) {
    std::fprintf(stderr, "failed decode returned %d or left a target\n", result);
    std::abort();
  }
  return 0;
}
