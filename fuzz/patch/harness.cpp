// A hostile patch against a fixed old file: it either fails with an error or yields exactly the
// new size its header announces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "client/update/BSDiffPatch.h"

namespace {

// The old file the seed patches in corpus/ were made against with bsdiff.
const std::string& OldFile() {
  static const std::string old = [] {
    std::string s;
    for (int i = 0; s.size() < 4096; ++i) s += "line " + std::to_string(i * 7919 % 1000) + " of the old bundle\n";
    s.resize(4096);
    return s;
  }();
  return old;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string patch(reinterpret_cast<const char*>(data), size);
  // Large announced sizes only make a run slow; the size checks are the same for small ones.
  if (size >= 32 && BSDiffPatch::ReadOfft(data + 24) > (int64_t{8} << 20)) return 0;
  std::istringstream input(OldFile());
  std::ostringstream output;
  try {
    BSDiffPatch::Apply(&input, [&] { return std::make_unique<std::istringstream>(patch); }, &output);
  } catch (const std::exception&) {
    return 0;
  }
  const int64_t announced = BSDiffPatch::ReadOfft(data + 24);
  if (static_cast<int64_t>(output.str().size()) != announced) {
    std::fprintf(stderr, "patch succeeded with %zu bytes, header said %lld\n", output.str().size(),
                 static_cast<long long>(announced));
    std::abort();
  }
  return 0;
}
