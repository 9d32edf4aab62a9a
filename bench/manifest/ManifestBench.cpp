// Reading and indexing a large full manifest, against a plain scan that only reads the file and
// splits it into lines and "="-separated fields.
//
//   bench_manifest --generate FILE [RECORDS]   writes a manifest of RECORDS records (20000)
//   bench_manifest FILE                        prints `manifest_read_index ours=... peer=... ratio=...`
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/assets/FullManifest.h"

using HelpLuaCommon::AssetsRes::FullManifest;

namespace {

// Set by main before the benchmarks run, because a benchmark function receives only its State.
std::string g_path;

// Each record is built from its index alone, so the same count gives the same file. A record is
// one line of nine "="-separated fields; record 7 starts "bundle_7=Assets/HotRes/actors/b7/=7="
// and lists asset_7_0 to asset_7_4.
void Generate(const std::string& path, int records) {
  std::ofstream out(path, std::ios::binary);
  const char* folders[] = {"ui", "fx", "actors", "scenes", "sounds"};
  const char* exts[] = {".png", ".prefab", ".mat", ".scene", ".ogg"};
  char hash[33];
  for (int i = 0; i < records; ++i) {
    int kind = i % 5;
    out << "bundle_" << i << "=Assets/HotRes/" << folders[kind] << "/b" << i << "/=" << (i % 120) << "=";
    int assets = 3 + i % 5;
    for (int a = 0; a < assets; ++a) out << (a ? "," : "") << "asset_" << i << "_" << a;
    out << "=";
    // Dependencies point only to earlier records, so they form no cycle: record 0 has none, record
    // 7 has bundle_6, and record 6 has bundle_5 and bundle_4.
    if (i > 0) out << "bundle_" << (i - 1);
    if (i > 1 && i % 3 == 0) out << ",bundle_" << (i - 2);
    std::snprintf(hash, sizeof hash, "%08X%08X%08X%08X", i * 2654435761u, i * 40503u + 7, i ^ 0x5bd1e995, i * 97u);
    out << "=" << (10 + i % 900) << "=h2=" << exts[kind] << "=" << hash << "\n";
  }
  out << "I:";
  for (int t = 0; t < 500; ++t) out << (t ? "|" : "") << "asset_" << t << "_0.png,512,512," << (t % 4) << "," << (t % 2);
  out << "\n";
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_Ours(benchmark::State& state) {
  for (auto _ : state) {
    auto manifest = FullManifest::Read(g_path);
    if (!manifest) {
      state.SkipWithError("manifest did not read");
      return;
    }
    // Record 1 has kind 1, hence ".prefab", so in a generated manifest this names its first asset.
    benchmark::DoNotOptimize(manifest->GetABIndexer("asset_1_0.prefab"));
  }
}

void BM_Peer(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = ReadWhole(g_path);
    std::vector<std::vector<std::string>> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::vector<std::string>& fields = lines.emplace_back();
      size_t f = start;
      for (;;) {
        size_t eq = text.find('=', f);
        // An "=" beyond `end` belongs to a later line, so the rest of this line is its last field.
        // For "a=b\n" the fields are "a" and "b"; a line without "=" gives one field, even when it
        // is empty.
        if (eq == std::string::npos || eq > end) {
          fields.emplace_back(text, f, end - f);
          break;
        }
        fields.emplace_back(text, f, eq - f);
        f = eq + 1;
      }
      start = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
}

// Keeps the two times for main's summary line; the usual table is not printed, since ReportRuns
// does not call the base class.
class Capture : public benchmark::ConsoleReporter {
 public:
  double ours = 0, peer = 0;
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      double ms = run.GetAdjustedRealTime();  // in the run's time unit (ms below)
      if (run.benchmark_name().find("Ours") != std::string::npos) ours = ms;
      if (run.benchmark_name().find("Peer") != std::string::npos) peer = ms;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--generate") {
    Generate(argv[2], argc >= 4 ? std::atoi(argv[3]) : 20000);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_manifest FILE | --generate FILE [RECORDS]\n");
    return 2;
  }
  g_path = argv[1];
  benchmark::RegisterBenchmark("Ours", BM_Ours)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  benchmark::RegisterBenchmark("Peer", BM_Peer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  // Options after the file go to the benchmark library (--benchmark_filter=...).
  argv[1] = argv[0];
  // argv[1] now holds the program name, so the shifted array looks like an ordinary command line
  // with the file left out.
  int bargc = argc - 1;
  benchmark::Initialize(&bargc, argv + 1);
  Capture capture;
  benchmark::RunSpecifiedBenchmarks(&capture);
  // Peer stays 0 if it never ran, for example when a filter selects only Ours; the ratio would
  // then divide by zero.
  if (capture.peer <= 0) return 1;
  std::printf("manifest_read_index ours=%.2fms peer=%.2fms ratio=%.2f\n", capture.ours, capture.peer, capture.ours / capture.peer);
  return 0;
}
