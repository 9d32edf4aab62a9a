// Opening a bundle (its index only) and loading every asset as text, against opening and
// reading the same assets as loose files.
//   bench_bundle --generate DIR [ASSETS]   writes DIR/files/... and DIR/bundle
//   bench_bundle DIR                       prints `bundle_load_all ours=... peer=... ratio=...`
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/TextResource.h"
#include "engine/log/EngineLog.h"

namespace fs = std::filesystem;

namespace {

// Both are filled by main before the benchmarks run, and kept global because a registered
// benchmark function receives only its State.
std::string g_dir;
std::vector<std::string> g_files;

// Each asset is written twice with the same bytes, loose under files/ and inside the bundle, so
// both benchmarks read equal data. Asset 49 goes to folder d9 with 200 + 1813 % 1800 = 213 bytes
// of 'x'; sizes stay within 200 to 1999.
void Generate(const std::string& dir, int count) {
  engine::BundleWriter writer;
  for (int i = 0; i < count; ++i) {
    const std::string rel = "assets/hotres/data/d" + std::to_string(i % 40) + "/asset" + std::to_string(i) + ".txt";
    std::string body(200 + (i * 37) % 1800, static_cast<char>('a' + i % 26));
    // An ofstream does not create missing folders, so they must exist before the loose copy is
    // written.
    fs::create_directories(fs::path(dir) / "files" / fs::path(rel).parent_path());
    std::ofstream(fs::path(dir) / "files" / rel, std::ios::binary) << body;
    writer.Add(rel, std::vector<uint8_t>(body.begin(), body.end()));
  }
  std::string error;
  if (!writer.WriteTo((fs::path(dir) / "bundle").string(), &error)) {
    std::fprintf(stderr, "bench_bundle: %s\n", error.c_str());
    std::exit(1);
  }
}

// Opening sits inside the timed loop, so each iteration pays for the index, the list of names and
// the loading of every asset.
void BM_Ours(benchmark::State& state) {
  const std::string path = g_dir + "/bundle";
  for (auto _ : state) {
    auto bundle = engine::AssetBundle::Open(path, nullptr);
    size_t total = 0;
    for (const auto& name : bundle->GetAllAssetNames())
      total += bundle->LoadAsset<engine::TextResource>(name, engine::AssetType::TextResource)->bytes().size();
    bundle->Unload(false);
    benchmark::DoNotOptimize(total);
  }
}

// The paths were collected beforehand, so only opening and reading the files is timed, not the
// walk through the folders.
void BM_Peer(benchmark::State& state) {
  for (auto _ : state) {
    size_t total = 0;
    for (const auto& file : g_files) {
      std::ifstream in(file, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
  }
}

// Stands in for the console table: it only keeps the two times, matched by the registered names,
// for main to print as one line.
class Capture : public benchmark::ConsoleReporter {
 public:
  double ours = 0, peer = 0;
  // Returning false here would stop the run before any benchmark.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.benchmark_name().find("Ours") != std::string::npos) ours = run.GetAdjustedRealTime();
      if (run.benchmark_name().find("Peer") != std::string::npos) peer = run.GetAdjustedRealTime();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  engine::EngineLog::SetEchoToStderr(false);
  if (argc >= 3 && std::string(argv[1]) == "--generate") {
    Generate(argv[2], argc >= 4 ? std::atoi(argv[3]) : 2000);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_bundle DIR | --generate DIR [ASSETS]\n");
    return 2;
  }
  g_dir = argv[1];
  for (auto& e : fs::recursive_directory_iterator(fs::path(g_dir) / "files"))
    if (e.is_regular_file()) g_files.push_back(e.path().string());
  // The names must keep "Ours" and "Peer", which Capture searches for, and the unit must stay
  // milliseconds to agree with the "ms" main prints.
  benchmark::RegisterBenchmark("Ours", BM_Ours)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  benchmark::RegisterBenchmark("Peer", BM_Peer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  // The folder's slot takes the program name, so the library sees a normal command line: with DIR
  // and one flag, argc 3 becomes bargc 2.
  argv[1] = argv[0];
  int bargc = argc - 1;
  benchmark::Initialize(&bargc, argv + 1);
  Capture capture;
  benchmark::RunSpecifiedBenchmarks(&capture);
  // The peer time is still 0 when no Peer run was reported, for example when a filter left it out;
  // there is then no ratio to print.
  if (capture.peer <= 0) return 1;
  std::printf("bundle_load_all ours=%.2fms peer=%.2fms ratio=%.2f\n", capture.ours, capture.peer, capture.ours / capture.peer);
  return 0;
}
