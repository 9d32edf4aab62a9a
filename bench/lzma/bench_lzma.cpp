// LZMA-alone decoding: an in-memory benchmark, and the command-line forms run.sh uses to compare
// it with lzma_alone and xz on a large file:
//   bench_lzma gen PLAIN SIZE_MB       writes the plain file
//   bench_lzma pack PLAIN PACKED       packs it with the real size in the header
//   bench_lzma decode PACKED OUT       decodes it, as the update does
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/patch/BenchData.h"
#include "client/update/LzmaAloneWriter.h"
#include "client/update/lzma.h"

namespace {

void BM_DecodeFile(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "bench-lzma";
  std::filesystem::create_directories(dir);
  const std::string packed = (dir / "in.lzma").string(), out = (dir / "out").string();
  const std::string plain = benchdata::Make(static_cast<size_t>(state.range(0)), 4);
  {
    std::ofstream f(packed, std::ios::binary | std::ios::trunc);
    const std::string bytes = LzmaAloneWriter::Encode(plain).value();
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (auto _ : state)
    if (lzma::LzmaUtilDecode(packed, out) != lzma::kSuccess) state.SkipWithError("decode failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DecodeFile)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "gen") == 0) {
    const std::string plain = benchdata::Make(static_cast<size_t>(std::atol(argv[3])) << 20, 4);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    return out ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "pack") == 0) {
    if (auto error = LzmaAloneWriter::EncodeFile(argv[2], argv[3])) {
      std::fprintf(stderr, "bench_lzma: %s\n", error->c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) {
    std::string error;
    if (lzma::LzmaUtilDecode(argv[2], argv[3], error) != lzma::kSuccess) {
      std::fprintf(stderr, "bench_lzma: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
