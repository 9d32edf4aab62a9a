// Downloads for the web comparison with curl:
//   bench_web file URL OUT     one download into a file through the web client
//   bench_web many URL N       N downloads of URL as text, one after the other
// Exit status 0 only when every download succeeded. benchmark is linked but the timing is done
// by run.sh around whole processes, as it is for the peer.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "engine/web/WebClient.h"

namespace {

bool Fetch(engine::WebClient& client, const std::string& url, const std::string& file) {
  std::promise<engine::WebCompletion> done;
  auto result = done.get_future();
  auto complete = [&](const engine::WebCompletion& c) { done.set_value(c); };
  auto error = file.empty() ? client.DownloadStringAsync(url, complete) : client.DownloadFileAsync(url, file, complete);
  if (error) {
    std::fprintf(stderr, "bench_web: %s\n", error->c_str());
    return false;
  }
  const engine::WebCompletion c = result.get();
  if (!c.error.empty()) std::fprintf(stderr, "bench_web: %s\n", c.error.c_str());
  return c.error.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "file") {
    engine::WebClient client;
    return Fetch(client, argv[2], argv[3]) ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "many") {
    const int n = std::atoi(argv[3]);
    engine::WebClient client;
    for (int i = 0; i < n; ++i)
      if (!Fetch(client, argv[2], "")) return 1;
    return 0;
  }
  std::fprintf(stderr, "usage: bench_web file URL OUT | many URL N\n");
  return 2;
}
