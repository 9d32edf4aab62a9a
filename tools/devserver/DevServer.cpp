/*
 * Serves a built content folder over HTTP together with a sign-on answer, and injects faults on
 * request so that a client's handling of them can be tried. Start packs the server bundle list,
 * installs the routes, binds and then listens on its own thread. The sign-on route hands out the
 * content addresses and that list; the content route picks a fault for each file, alters or cuts
 * the body, and answers whole files or ranges. Handlers that wait do so on the stop signal, so
 * Stop can wake them before it joins the thread. The request log, its sink and the padded bodies
 * share one mutex.
 */
#include "tools/devserver/DevServer.h"

#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "tools/devserver/LzmaAlone.h"

namespace devserver {
namespace {

namespace fs = std::filesystem;

// Set by a handler whose answer is streamed, on the worker thread that runs it: the stream
// records the request itself when it ends, with the bytes it sent.
thread_local bool streamed = false;

// None means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits. Missing
// bytes count as zero and their digits become '=': the single byte "M" (0x4D) gives the digits 19
// and 16, so "TQ==".
std::string Base64(std::string_view data) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    const uint32_t b0 = static_cast<uint8_t>(data[i]);
    const uint32_t b1 = i + 1 < data.size() ? static_cast<uint8_t>(data[i + 1]) : 0;
    const uint32_t b2 = i + 2 < data.size() ? static_cast<uint8_t>(data[i + 2]) : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? alphabet[(v >> 6) & 63] : '=';
    out += i + 2 < data.size() ? alphabet[v & 63] : '=';
  }
  return out;
}

// A path below a content base made only of plain names: no "..", ".", empty parts, "\" or NUL.
bool IsSafeRelativePath(const std::string& path) {
  if (path.empty() || path.size() > 1024) return false;
  size_t pos = 0;
  // Runs while `pos` is at most the size, so that the empty part after a trailing slash is seen:
  // "a/" is refused, as are "/a" and "a//b".
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    pos = end + 1;
  }
  return true;
}

// Another version of one bundle: the first record's hash is changed.
std::string MismatchManifest(const std::string& text) {
  std::string out;
  bool changed = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    const bool hasEnd = end != std::string::npos;
    if (!hasEnd) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // A record needs at least four '=' and must not start with "I:"; other lines pass through
    // unchanged, and so does everything after the first changed record.
    if (!changed && !line.starts_with("I:") && std::count(line.begin(), line.end(), '=') >= 4) {
      std::vector<std::string> fields;
      size_t f = 0;
      // Splits on each '=' and keeps empty fields, so joining them again gives the same line apart
      // from the changed field.
      while (true) {
        size_t e = line.find('=', f);
        fields.push_back(line.substr(f, e == std::string::npos ? std::string::npos : e - f));
        if (e == std::string::npos) break;
        f = e + 1;
      }
      while (fields.size() < 9) fields.emplace_back();
      // The hash is the ninth field; a shorter record was filled up with empty fields to have one.
      // A hash that is already all zeros becomes all F, so the new value differs in either case.
      fields[8] = fields[8] == std::string(32, '0') ? std::string(32, 'F') : std::string(32, '0');
      line.clear();
      for (size_t i = 0; i < fields.size(); ++i) line += (i ? "=" : "") + fields[i];
      changed = true;
    }
    out += line;
    if (hasEnd) out += '\n';
    pos = end + 1;
  }
  return out;
}

// Applies `change` to the unpacked content and packs it again; plain files are changed as they are.
std::string ChangeContent(const std::string& body, const std::function<std::string(const std::string&)>& change) {
  // Changing the unpacked data and packing it again leaves a body that still unpacks, so the
  // client meets the fault in the content and not in the packing.
  if (auto unpacked = LzmaAlone::Unpack(body))
    if (auto packed = LzmaAlone::Pack(change(*unpacked))) return *packed;
  return change(body);
}

// Inverts the last byte (0x41 becomes 0xBE). Empty data gets one byte, so the result differs from
// the input there too.
std::string FlipLastByte(const std::string& data) {
  std::string out = data;
  if (out.empty()) out.push_back('\x01');
  else out.back() = static_cast<char>(out.back() ^ 0xFF);
  return out;
}

// An empty member means that its header is not sent.
struct Validators {
  std::string etag;
  std::string lastModified;
};

// A file's validators, as a web server makes them: the tag from its modification time and the
// length served, the date from its modification time.
Validators ValidatorsOf(const fs::path& file, size_t servedSize, const std::string& which) {
  Validators v;
  struct stat info {};
  // With "none", or when the file's status cannot be read, both validators stay empty.
  if (which == "none" || ::stat(file.c_str(), &info) != 0) return v;
  if (which == "both" || which == "etag") {
    char tag[64];
    // Seconds in hex, nanoseconds as nine hex digits, then the length in hex: 16 s, 1 ns and 255
    // bytes give "10000000001-ff" within the quotes that belong to the tag.
    std::snprintf(tag, sizeof tag, "\"%llx%09lx-%zx\"", static_cast<unsigned long long>(info.st_mtim.tv_sec),
                  static_cast<unsigned long>(info.st_mtim.tv_nsec), servedSize);
    v.etag = tag;
  }
  if (which == "both" || which == "date") {
    std::tm utc {};
    gmtime_r(&info.st_mtim.tv_sec, &utc);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    v.lastModified = date;
  }
  return v;
}

// A Range request is served as a range only while its If-Range (when sent) names the version
// served; otherwise the whole file goes, so a client never joins bytes of two versions.
bool IfRangeHolds(const httplib::Request& req, const Validators& v) {
  if (!req.has_header("If-Range")) return true;
  const std::string asked = req.get_header_value("If-Range");
  // The tests for empty keep an empty If-Range value from matching a validator that was not sent.
  return (!v.etag.empty() && asked == v.etag) || (!v.lastModified.empty() && asked == v.lastModified);
}

}  // namespace

// `plan_` is built from the moved-in `options_`, so `options_` has to be declared before it in the
// class.
DevServer::DevServer(Options options) : options_(std::move(options)), plan_(options_.faults) {}

// Stopping joins the listening thread; destroying a std::thread that is still joinable would end
// the program.
DevServer::~DevServer() { Stop(); }

// With port 0 in the options the real port is known only after Start has bound it.
std::string DevServer::BaseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_); }
std::string DevServer::SsoUrl() const { return BaseUrl() + "/sso"; }

// A configured `bdUrl` replaces the whole list. Otherwise there is one base per mirror, joined by
// ";": three mirrors give paths /cdn/, /cdn1/ and /cdn2/, the numbers the content route reads
// back. Zero or fewer mirrors count as one.
std::string DevServer::ContentBases() const {
  if (options_.sso.bdUrl) return *options_.sso.bdUrl;
  std::string bases;
  for (int i = 0; i < std::max(1, options_.mirrors); ++i) {
    if (i) bases += ";";
    bases += BaseUrl() + (i == 0 ? "/cdn/" : "/cdn" + std::to_string(i) + "/");
  }
  return bases;
}

// An error answer leaves out the content bases and the bundle list; the optional fields below are
// added to either kind. The list is the one Start packed, so a later change to the file on disk
// does not show here.
std::string DevServer::SsoAnswer() const {
  nlohmann::json answer = nlohmann::json::object();
  const SsoOptions& o = options_.sso;
  if (o.errorCode) {
    answer["succ"] = false;
    answer["err"] = *o.errorCode;
  } else {
    answer["succ"] = true;
    answer["bd_url"] = ContentBases();
    answer["c_bundle"] = o.checkBundle;
    answer["mf_d"] = Base64(packedList_);
  }
  if (o.errT) answer["err_t"] = *o.errT;
  if (o.clientDownloadUrl) answer["c_d_url"] = *o.clientDownloadUrl;
  if (o.ext0) answer["ext0"] = *o.ext0;
  if (o.downIcon) answer["down_icon"] = *o.downIcon;
  if (o.upIcon) answer["up_icon"] = *o.upIcon;
  if (o.sUrl) answer["s_url"] = *o.sUrl;
  return answer.dump();
}

// Hides the value of each `au_k` parameter: "/sso?au_k=abc&x=1" is logged as "/sso?au_k=***&x=1".
// An empty value is left as it is.
std::string DevServer::MaskForLog(const std::string& target) {
  const std::string key = "au_k=";
  std::string out = target;
  size_t pos = 0;
  while ((pos = out.find(key, pos)) != std::string::npos) {
    // The key counts only as a whole parameter name, right after '?' or '&'; a longer name that
    // ends in it is not masked.
    const bool atStart = pos > 0 && (out[pos - 1] == '?' || out[pos - 1] == '&');
    const size_t valueStart = pos + key.size();
    size_t valueEnd = out.find('&', valueStart);
    if (valueEnd == std::string::npos) valueEnd = out.size();
    if (atStart && valueEnd > valueStart) out.replace(valueStart, valueEnd - valueStart, "***");
    pos = valueStart;
  }
  return out;
}

void DevServer::SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

// Takes the mutex itself, so a caller must not hold it. The stored record keeps the full target;
// only the log line is masked.
void DevServer::Record(const RequestRecord& record) {
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
    // The sink is copied under the lock and called after it is released, so it may itself call
    // Requests or CountRequests without a deadlock. Lines of concurrent requests can therefore
    // come out in another order than their records.
    sink = sink_;
  }
  std::string line = record.method + " " + MaskForLog(record.target) + " -> " + std::to_string(record.status) +
                     ", " + std::to_string(record.bytes) + " bytes";
  if (!record.range.empty())
    line += ", range " + record.range + (record.ifRange.empty() ? std::string() : " if-range " + record.ifRange);
  if (sink) {
    sink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
}

// Returns a copy, since worker threads may add records while the caller reads.
std::vector<RequestRecord> DevServer::Requests() const {
  std::lock_guard lock(mutex_);
  return records_;
}

size_t DevServer::CountRequests(const std::string& targetPrefix) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& r : records_) n += r.target.starts_with(targetPrefix);
  return n;
}

// True when the server is stopping, false when the time ran out first; a negative time waits for
// the stop alone. The condition is tested before waiting too, so a stop that came earlier returns
// at once.
bool DevServer::WaitForStop(double seconds) {
  std::unique_lock lock(mutex_);
  if (seconds < 0) {
    stopCv_.wait(lock, [this] { return stopping_; });
    return true;
  }
  return stopCv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

std::optional<std::string> DevServer::Start() {
  const fs::path build(options_.contentDir);
  if (options_.contentDir.empty() || !fs::is_directory(build)) return "no content build folder: " + options_.contentDir;
  auto list = ReadFile(build / "serverlist");
  if (!list) return "the build has no server bundle list: " + (build / "serverlist").string();
  // The padding is given in MiB (2 adds 2097152 bytes) and goes in before packing, so it is the
  // unpacked list that grows.
  if (auto pad = options_.faults.padMiB.find("serverlist"); pad != options_.faults.padMiB.end())
    list->append(static_cast<size_t>(pad->second) << 20, '=');
  auto packed = LzmaAlone::Pack(*list);
  if (!packed) return std::string("cannot pack the server bundle list");
  packedList_ = *packed;

  server_ = std::make_unique<httplib::Server>();
  // One request per connection: a stop never waits for an idle kept-alive client.
  server_->set_keep_alive_max_count(1);
  // A hanging sign-on or a stalled download keeps its worker thread busy until it ends; the large
  // pool leaves threads for other requests meanwhile.
  server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
  Install();
  // Binding happens here and not on the listening thread, so a failure can be returned as the
  // error and the chosen port is known when Start returns.
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.host);
    if (port_ <= 0) return "cannot bind " + options_.host;
  } else {
    if (!server_->bind_to_port(options_.host, options_.port))
      return "cannot bind " + options_.host + ":" + std::to_string(options_.port);
    port_ = options_.port;
  }
  // Start returns only once the server reports that it is running, so the caller can send requests
  // straight away.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
  return std::nullopt;
}

void DevServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // A repeated call, such as the destructor's after an explicit Stop, has nothing left to do.
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  // Waiting handlers have to wake before the join below, which would otherwise wait for a hanging
  // sign-on that never ends.
  stopCv_.notify_all();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

void DevServer::Install() {
  // A request is recorded before its answer goes out: whoever got an answer finds its request in
  // the log, and one client's requests are logged in the order it made them.
  server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Reads and clears the mark in one step: the worker thread is reused, and a mark left set
    // would keep its next request out of the log.
    if (std::exchange(streamed, false)) return;
    Record({req.method, req.target, res.status, res.body.size(), req.get_header_value("Range"),
            req.get_header_value("If-Range")});
  });

  auto sso = [this](const httplib::Request& req, httplib::Response& res) {
    const SsoOptions& o = options_.sso;
    if (o.hang) {
      WaitForStop(-1);
      res.status = 503;
      return;
    }
    // True means the stop came during the delay; once the delay has simply passed, the answer goes
    // on to the cases below.
    if (o.delaySeconds > 0 && WaitForStop(o.delaySeconds)) {
      res.status = 503;
      return;
    }
    if (o.closeConnection) {
      const std::string target = req.target;
      // Promises 64 bytes and then fails, so the client gets the headers of a good answer and no
      // body.
      res.set_content_provider(64, "application/json", [this, target](size_t, size_t, httplib::DataSink&) {
        Record({"GET", target, 200, 0, "", ""});
        return false;  // the connection closes before any byte of the body
      });
      streamed = true;
      return;
    }
    if (o.notJson) {
      res.set_content("<html>Service Unavailable</html>", "text/html");
      return;
    }
    res.set_content(o.emptyObject ? std::string("{}") : SsoAnswer(), "application/json");
  };
  server_->Get("/sso", sso);
  server_->Get("/", sso);

  server_->Get(R"(/cdn(\d*)/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
    // No number means mirror 0, so /cdn/x is mirror 0 and /cdn2/x is mirror 2, which exists only
    // with three or more mirrors.
    const int mirror = req.matches[1].str().empty() ? 0 : std::stoi(req.matches[1].str());
    const std::string path = req.matches[2].str();
    // The path is checked before it is joined to the folder, as a ".." part could otherwise lead
    // out of it.
    if (mirror >= std::max(1, options_.mirrors) || !IsSafeRelativePath(path)) {
      res.status = 404;
      return;
    }
    const fs::path file = fs::path(options_.contentDir) / "cdn" / path;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      res.status = 404;
      return;
    }
    // Asked only for files that exist, so requests answered with 404 above do not reach the fault
    // plan.
    const FaultDecision decision = plan_.Decide(path, mirror);
    if (decision.kind == FaultKind::Fail) {
      res.status = decision.status;
      res.set_content("injected failure", "text/plain");
      return;
    }
    auto body = ReadFile(file);
    if (!body) {
      res.status = 500;
      return;
    }
    if (auto pad = options_.faults.padMiB.find(file.filename().string()); pad != options_.faults.padMiB.end()) {
      // The padded body is made once per path and kept, so later requests and resumed ranges get
      // the same bytes without packing again. The lock covers the making as well, so two workers
      // do not both build it.
      std::lock_guard lock(mutex_);
      auto& padded = padded_[path];
      if (padded.empty())
        padded = ChangeContent(*body, [&](const std::string& d) { return d + std::string(size_t(pad->second) << 20, '\n'); });
      *body = padded;
    }
    // These changes work on this request's own copy; neither the file nor the kept padded body is
    // touched.
    if (decision.kind == FaultKind::Corrupt) *body = ChangeContent(*body, FlipLastByte);
    if (decision.kind == FaultKind::BadManifest) *body = ChangeContent(*body, MismatchManifest);
    // Has to follow the changes above, since the length served is part of the tag.
    const Validators validators = ValidatorsOf(file, body->size(), options_.validators);
    if (!validators.etag.empty()) res.set_header("ETag", validators.etag);
    if (!validators.lastModified.empty()) res.set_header("Last-Modified", validators.lastModified);
    // The library serves the ranges left in the request (it is ours to change: it lives in the
    // server's own request loop).
    if (!req.ranges.empty() && !IfRangeHolds(req, validators)) const_cast<httplib::Request&>(req).ranges.clear();
    const bool ranged = !req.ranges.empty();
    if (ranged) res.status = 206;
    // Whole answers without a break in the middle are recorded by the post-routing handler with
    // their body size; all others are streamed below and record themselves.
    if (!ranged && decision.kind != FaultKind::Stall && decision.kind != FaultKind::Cut && decision.cutAfter == 0) {
      res.set_content(std::move(*body), "application/octet-stream");
      return;
    }
    // Streamed: the bytes sent are counted as they go, ranges included.
    auto shared = std::make_shared<std::string>(std::move(*body));
    const bool cut = decision.kind == FaultKind::Cut;
    const bool stall = decision.kind == FaultKind::Stall;
    const uint64_t cutAfter = decision.cutAfter;
    const RequestRecord record{"GET", req.target, ranged ? 206 : 200, 0, req.get_header_value("Range"),
                               req.get_header_value("If-Range")};
    // Shared because the provider is called again and again for one answer and has to remember
    // where the first call began.
    auto first = std::make_shared<std::optional<size_t>>();
    res.set_content_provider(
        shared->size(), "application/octet-stream",
        [this, shared, cut, stall, cutAfter, record, first](size_t offset, size_t length, httplib::DataSink& sink) {
          if (!*first) *first = offset;  // where this answer's body starts in the file
          const size_t start = **first;
          // The middle of the whole file, not of the range asked: with a cut, a range that starts
          // past the middle breaks off before any byte.
          const size_t half = shared->size() / 2;
          const size_t end = offset + length;  // the end of what is asked
          // A cut ends at the middle of the file, `cutAfter` ends that many bytes after the
          // answer's start. A stall waits at the middle and breaks off only if the server stops
          // meanwhile; when the time runs out, sending goes on.
          const bool breakOff = (cut && offset >= half) || (cutAfter && offset >= start + cutAfter) ||
                                (stall && offset == half && WaitForStop(options_.faults.stallSeconds));
          size_t n = length;
          // Shortens the piece to end exactly on the middle, as the stall test above needs an
          // offset equal to it.
          if ((cut || stall) && offset < half) n = std::min(n, half - offset);
          // For a range from 200 with `cutAfter` 100, the first piece is cut to 100 bytes; the
          // next call comes at 300, breaks off and records 100 bytes.
          if (cutAfter && offset < start + cutAfter) n = std::min<size_t>(n, start + cutAfter - offset);
          auto sent = [&](size_t bytes) {
            RequestRecord r = record;
            r.bytes = bytes;
            Record(r);
          };
          if (!breakOff) {
            // Recorded before the last bytes go out, as every other answer is.
            const bool last = offset + n == end;
            // Recorded here once; if the write of this last piece then fails, the early return
            // below keeps it from being recorded twice.
            if (last) sent(end - start);
            if (sink.write(shared->data() + offset, n)) return true;
            if (last) return false;
          }
          // Cut, stopped while stalled, or the client went away: what it got is what was sent.
          sent(offset - start);
          return false;
        });
    // Set on the thread that runs the post-routing handler next, which then leaves the record to
    // the provider.
    streamed = true;
  });
}

}  // namespace devserver
