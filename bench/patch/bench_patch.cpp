// The patch applier: a small in-memory benchmark, and the command-line forms run.sh uses to
// compare it with bspatch on large files:
//   bench_patch gen OLD NEW SIZE_MB     writes the old file and its next version
//   bench_patch apply OLD PATCH NEW     applies a patch, as the update does
#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/patch/BenchData.h"
#include "client/update/BSDiffPatch.h"

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void PutOfft(std::string& out, int64_t value) {
  uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((magnitude >> (8 * i)) | (i == 7 && value < 0 ? 0x80 : 0)));
}

std::string Bzip(const std::string& data) {
  std::string out(data.size() + data.size() / 100 + 600, '\0');
  unsigned length = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(data.data()), static_cast<unsigned>(data.size()), 9,
                           0, 30);
  out.resize(length);
  return out;
}

// What bsdiff writes for a file with scattered small changes: a run of diff bytes (mostly
// zero) per 64 KiB, each followed by a few extra bytes.
std::string MakePatch(const std::string& old, std::string& expected) {
  std::string control, diff, extra;
  expected.clear();
  uint64_t state = 5;
  for (size_t pos = 0; pos < old.size();) {
    const size_t run = std::min<size_t>(64 * 1024, old.size() - pos);
    std::string delta(run, '\0');
    for (int i = 0; i < 8; ++i) delta[benchdata::Next(state) % run] = static_cast<char>(benchdata::Next(state));
    const std::string fresh = benchdata::Make(40, benchdata::Next(state));
    PutOfft(control, static_cast<int64_t>(run));
    PutOfft(control, static_cast<int64_t>(fresh.size()));
    PutOfft(control, 0);
    for (size_t i = 0; i < run; ++i) expected.push_back(static_cast<char>(old[pos + i] + delta[i]));
    expected += fresh;
    diff += delta;
    extra += fresh;
    pos += run;
  }
  std::string patch = "BSDIFF40";
  const std::string c = Bzip(control), d = Bzip(diff), e = Bzip(extra);
  PutOfft(patch, static_cast<int64_t>(c.size()));
  PutOfft(patch, static_cast<int64_t>(d.size()));
  PutOfft(patch, static_cast<int64_t>(expected.size()));
  return patch + c + d + e;
}

void BM_ApplyInMemory(benchmark::State& state) {
  const std::string old = benchdata::Make(static_cast<size_t>(state.range(0)), 1);
  std::string expected;
  const std::string patch = MakePatch(old, expected);
  for (auto _ : state) {
    std::istringstream input(old);
    std::ostringstream output;
    BSDiffPatch::Apply(&input, [&] { return std::make_unique<std::istringstream>(patch); }, &output);
    if (output.str().size() != expected.size()) state.SkipWithError("wrong size");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(expected.size()));
}
BENCHMARK(BM_ApplyInMemory)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "gen") == 0) {
    const size_t size = static_cast<size_t>(std::atol(argv[4])) << 20;
    const std::string old = benchdata::Make(size, 1);
    return Write(argv[2], old) && Write(argv[3], benchdata::Edit(old, 64 * 1024, 2)) ? 0 : 1;
  }
  if (argc == 5 && std::strcmp(argv[1], "apply") == 0) {
    if (auto error = BSDiffPatch::ApplyFiles(argv[2], argv[3], argv[4])) {
      std::fprintf(stderr, "bench_patch: %s\n", error->c_str());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
