/*
 * Starts a devserver, learns its address by polling its standard output file, and turns its
 * standard error file into ServedRequest records. The constructor ends with either baseUrl_ set,
 * which ok() tests, or error_ set. The log is parsed once, in Stop, after the process was told to
 * end; RequestsTo and the destructor go through Stop too, so asking for requests ends the server.
 */
#include "DevServerProcess.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "E2eConfig.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "GET /cdn/android/text -> 200, 1234 bytes", then ", range bytes=N- if-range TAG" for a Range
bool ParseRequestLine(const std::string& line, ServedRequest& out) {
  // From ", range bytes=50- if-range TAG" this keeps "bytes=50-"; without a second part the whole
  // rest is kept.
  if (const auto at = line.find(" bytes, range "); at != std::string::npos) {
    out.range = line.substr(at + 14);
    out.range = out.range.substr(0, out.range.find(' '));
  }
  if (!line.starts_with("GET ")) return false;
  const auto arrow = line.find(" -> ");
  if (arrow == std::string::npos) return false;
  out.target = line.substr(4, arrow - 4);
  std::istringstream rest(line.substr(arrow + 4));
  char comma = 0;
  // Reads "200, 1234" as number, comma, number. If either number is missing the stream fails, and
  // the line is not counted as a request.
  rest >> out.status >> comma >> out.bytes;
  return static_cast<bool>(rest);
}

}  // namespace

DevServerProcess::DevServerProcess(const std::string& content, const std::vector<std::string>& extraArgs,
                                   const std::string& logFolder, const std::string& name)
    : stdoutPath_(logFolder + "/" + name + ".out"), stderrPath_(logFolder + "/" + name + ".requests") {
  SpawnOptions spawn;
  // Port 0 lets the system pick a free port, so the address is known only from the server's
  // output.
  spawn.args = {"--content", content, "--port", "0"};
  spawn.args.insert(spawn.args.end(), extraArgs.begin(), extraArgs.end());
  // The server ends with this process, even when a time-out kills the test program: this process
  // holds the only writing end of the server's standard input.
  spawn.args.push_back("--exit-with-stdin");
  spawn.stdinOpen = true;
  spawn.stdoutPath = stdoutPath_;
  spawn.stderrPath = stderrPath_;
  if (!process_.Start(e2e::DevServerProgram(), spawn, &error_)) return;
  const std::string prefix = "listening ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string out = ReadText(stdoutPath_);
    const auto at = out.find(prefix);
    // The line break is required because the file may be read in the middle of a write, which
    // could cut the port short.
    const auto end = out.find('\n', at);
    if (at != std::string::npos && end != std::string::npos) {
      baseUrl_ = out.substr(at + prefix.size(), end - at - prefix.size());
      return;
    }
    // Ends the wait at once when the server has exited, instead of sitting out the deadline.
    if (auto code = process_.Poll()) {
      error_ = "devserver ended before listening (status " + std::to_string(*code) +
               "): " + ReadText(stderrPath_);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  error_ = "devserver printed no listening line within 20 s";
  process_.Stop();
}

DevServerProcess::~DevServerProcess() { Stop(); }

const std::vector<ServedRequest>& DevServerProcess::Stop() {
  if (stopped_) return requests_;
  stopped_ = true;
  process_.Stop();
  std::istringstream lines(ReadText(stderrPath_));
  std::string line;
  while (std::getline(lines, line)) {
    ServedRequest request;
    if (ParseRequestLine(line, request)) requests_.push_back(request);
  }
  return requests_;
}

std::vector<ServedRequest> DevServerProcess::RequestsTo(const std::string& prefix) {
  std::vector<ServedRequest> out;
  // The query is cut off before comparing, so "/sso?x=1" is matched as "/sso". It is a prefix
  // match: "/cdn/android/text" also finds "/cdn/android/text2".
  for (const auto& r : Stop())
    if (r.target.substr(0, r.target.find('?')).starts_with(prefix)) out.push_back(r);
  return out;
}
