#pragma once
// What the content side does wrong, on purpose, for tests and demos: which requests fail,
// which bodies are wrong, which responses stall or break off. Decisions are made under one lock
// in the order requests arrive, so a seeded plan replays the same way for the same order.
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace devserver {

struct ContentFaults {
  int failStatus = 503;            // status of every failed request
  int failFirst = 0;               // the first N requests of each file fail
  std::string failFirstMatch = "*";  // ... of files with this name ("*": every file)
  double failRate = 0;             // share of requests that fail, 0..1
  uint64_t seed = 1;               // of the failing share
  std::vector<std::string> corrupt;  // files served with a wrong body that still unpacks
  std::vector<std::string> stall;    // files whose response stops halfway ...
  double stallSeconds = -1;          // ... for this long (negative: until the server stops)
  std::vector<std::string> cut;      // files whose connection closes halfway
  struct CutAfter {
    uint64_t bytes = 0;  // body bytes sent before the connection closes
    int times = 1;       // for this many requests of the file (0: every one)
  };
  std::map<std::string, CutAfter> cutAfter;  // files ("*": every file) whose answers close early
  bool badManifest2 = false;         // "manifest2" names another version of one bundle
  std::vector<int> failMirrors;      // content bases (0 = /cdn/, 1 = /cdn1/, ...) that fail everything
  std::map<std::string, int> padMiB;  // files that grow by N MiB of line feeds before packing
                                      // ("serverlist": the sign-on list, by N MiB of "=")
};

enum class FaultKind { None, Fail, Corrupt, BadManifest, Stall, Cut };

struct FaultDecision {
  FaultKind kind = FaultKind::None;
  int status = 200;
  uint64_t cutAfter = 0;  // besides the kind: the answer closes after this many body bytes (0: no)
};

class FaultPlan {
 public:
  explicit FaultPlan(ContentFaults faults);

  // The decision for one request of `path` (below the content base) on base `mirror`.
  FaultDecision Decide(const std::string& path, int mirror);
  const ContentFaults& faults() const { return faults_; }

  // Whether `name` (a file name) is in `list`; "*" in the list matches every name.
  static bool Matches(const std::vector<std::string>& list, const std::string& name);

 private:
  ContentFaults faults_;
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::mt19937_64 rng_;
};

}  // namespace devserver
