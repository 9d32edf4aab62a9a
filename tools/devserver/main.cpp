// devserver: the sign-on endpoint and the content servers for one content build, on 127.0.0.1.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tools/devserver/DevServer.h"
#include "tools/devserver/GameServer.h"

namespace {

// Printed verbatim by --help, line breaks included. Nothing ties this text to the option chain in
// main, so an option added or changed there has to be changed here by hand.
const char* kUsage = R"(usage: devserver --content BUILD [--port N] [--game-port N] [options]

Serves, on 127.0.0.1, the sign-on endpoint /sso and the content build's BUILD/cdn/ files under
/cdn/. The first line printed is "listening http://127.0.0.1:PORT"; each request is logged to
standard error. Port 0 (the default) picks a free port.

Game server (--game-port N, 0 for a free port): a TCP server on 127.0.0.1 speaking the game's
framing, announced in the sign-on answer's s_url and by a second line "game tcp://127.0.0.1:PORT".
It echoes every frame back (flag 0) unless its body starts with a request: "!gzip REST" (REST
back gzip-compressed), "!all REST" (REST to every other client), "!split REST" (echo written a
byte at a time), "!empty" (a frame of length 1), "!badgzip [REST]" (flag 1, not gzip; then REST), "!len N" (a bare
length field N), "!cut" (half a frame, then close), "!stall S" (silent for S seconds), "!close".

Sign-on answer:
  --sso-error CODE        succ false with this err (214, 215, 203, ...)
  --err-t SECONDS         err_t
  --c-d-url URL           c_d_url (an app download address)
  --ext0 TEXT             ext0
  --down-icon URL         down_icon
  --up-icon URL           up_icon
  --bd-url TEXT           bd_url instead of this server's content bases
  --c-bundle N            c_bundle (default 1)
  --mirrors K             announce K content bases: /cdn/, /cdn1/, ... (default 1)
  --sso-delay SECONDS     answer after a delay
  --sso-hang              never answer
  --sso-close             close the connection without a body
  --sso-not-json          answer with a body that is not JSON
  --sso-empty             answer {}

Content files carry an ETag (from their modification time and length) and a Last-Modified
date; a Range request is served as a range (206) while its If-Range names the file as served,
otherwise the whole file goes (200). Each logged request shows its Range and If-Range.
  --validators WHICH      both (default), etag, date or none

Content faults (NAME is a file name such as a bundle name, or * for every file):
  --fail-status CODE      status of failed requests (default 503)
  --fail-first N[:NAME]   the first N requests of each file (or of NAME) fail
  --fail-rate P           a share P (0..1) of requests fail ...
  --seed S                ... drawn from this seed (default 1)
  --fail-mirror K         every request to content base K fails
  --corrupt NAME          serve NAME with a wrong body that still unpacks (digest mismatch)
  --stall NAME            stop NAME's response halfway ...
  --stall-seconds S       ... for S seconds (default: until the server stops)
  --cut NAME              close NAME's connection halfway
  --cut-after NAME:BYTES[:TIMES]
                          close the connection of NAME's first TIMES answers (default 1, 0: every
                          answer) after BYTES bytes of their body
  --bad-manifest2         serve a manifest2 that names another version of one bundle
  --pad NAME:MIB          NAME unpacks to MIB MiB more (blank lines; "serverlist": the sign-on list)

Lifetime:
  --exit-with-stdin       stop when standard input reaches its end: started with a pipe on its
                          standard input, the server ends with whoever holds the other end, even
                          when that program is killed
)";

// Accepts a text only when the number fills it to the end: "8080" passes, while "8080x" stops
// after 4 of 5 characters and fails. Empty text and values outside int make stoi throw, which also
// ends in false. A sign is accepted, so callers that need a range check it themselves. After a
// partial match out is already overwritten, so it means nothing unless the result is true.
bool ParseInt(const std::string& text, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// Follows the same whole-text rule as ParseInt, so "0.5" passes and "0.5s" does not.
bool ParseDouble(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// Returns the exit status for a bad command line, 2, so that main can report and leave in one
// statement. A server that fails to start ends with 1 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "devserver: %s; see 'devserver --help'\n", message.c_str());
  return 2;
}

}  // namespace

// Runs in three stages: the options are read in full, then the signals are blocked and the servers
// started, then the main thread sleeps until a signal arrives. A bad option therefore ends the
// program before any port is opened.
int main(int argc, char** argv) {
  devserver::Options options;
  // The range check on --game-port refuses negatives, so -1 can only mean that the option was not
  // given; 0 is a real request for a free port.
  int gamePort = -1;  // none
  bool exitWithStdin = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the current option's value and moves i past it, so the loop does
    // not read it as an option. The value is taken even if it begins with dashes. At the end of
    // the list it returns false and leaves i and out alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    int n = 0;
    // Acts as soon as it is reached, so --help works without --content, but a bad option standing
    // before it is reported first. The text goes to standard output, unlike the errors.
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--content") {
      if (!value(options.contentDir)) return Fail("--content needs a folder");
    } else if (a == "--port") {
      // The order matters: value fills v, ParseInt reads it, and only then does the port hold
      // something worth checking. "70000" parses as an int and is stopped by the range.
      if (!value(v) || !ParseInt(v, options.port) || options.port < 0 || options.port > 65535)
        return Fail("--port needs a port number");
    } else if (a == "--game-port") {
      if (!value(v) || !ParseInt(v, gamePort) || gamePort < 0 || gamePort > 65535)
        return Fail("--game-port needs a port number");
    } else if (a == "--sso-error") {
      if (!value(v) || !ParseInt(v, n)) return Fail("--sso-error needs a code");
      options.sso.errorCode = n;
    } else if (a == "--err-t") {
      if (!value(v) || !ParseInt(v, n)) return Fail("--err-t needs seconds");
      options.sso.errT = n;
    } else if (a == "--c-d-url") {
      if (!value(v)) return Fail("--c-d-url needs an address");
      options.sso.clientDownloadUrl = v;
    } else if (a == "--ext0") {
      if (!value(v)) return Fail("--ext0 needs a text");
      options.sso.ext0 = v;
    } else if (a == "--down-icon") {
      if (!value(v)) return Fail("--down-icon needs an address");
      options.sso.downIcon = v;
    } else if (a == "--up-icon") {
      if (!value(v)) return Fail("--up-icon needs an address");
      options.sso.upIcon = v;
    } else if (a == "--bd-url") {
      if (!value(v)) return Fail("--bd-url needs a text");
      options.sso.bdUrl = v;
    } else if (a == "--c-bundle") {
      if (!value(v) || !ParseInt(v, options.sso.checkBundle)) return Fail("--c-bundle needs a number");
    } else if (a == "--mirrors") {
      if (!value(v) || !ParseInt(v, options.mirrors) || options.mirrors < 1 || options.mirrors > 16)
        return Fail("--mirrors needs 1..16");
    } else if (a == "--sso-delay") {
      if (!value(v) || !ParseDouble(v, options.sso.delaySeconds)) return Fail("--sso-delay needs seconds");
    } else if (a == "--sso-hang") {
      options.sso.hang = true;
    } else if (a == "--sso-close") {
      options.sso.closeConnection = true;
    } else if (a == "--sso-not-json") {
      options.sso.notJson = true;
    } else if (a == "--sso-empty") {
      options.sso.emptyObject = true;
    } else if (a == "--fail-status") {
      if (!value(v) || !ParseInt(v, options.faults.failStatus) || options.faults.failStatus < 400 ||
          options.faults.failStatus > 599)
        return Fail("--fail-status needs 400..599");
    } else if (a == "--fail-first") {
      if (!value(v)) return Fail("--fail-first needs N[:NAME]");
      // Only the first colon splits, so the name may contain more of them. "3:foo" gives the count
      // 3 and the name "foo"; with no colon, substr takes the whole text as the count and
      // failFirstMatch keeps its default.
      const auto colon = v.find(':');
      if (!ParseInt(v.substr(0, colon), options.faults.failFirst) || options.faults.failFirst < 0)
        return Fail("--fail-first needs N[:NAME]");
      if (colon != std::string::npos) options.faults.failFirstMatch = v.substr(colon + 1);
    } else if (a == "--fail-rate") {
      if (!value(v) || !ParseDouble(v, options.faults.failRate) || options.faults.failRate < 0 ||
          options.faults.failRate > 1)
        return Fail("--fail-rate needs 0..1");
    } else if (a == "--seed") {
      if (!value(v)) return Fail("--seed needs a number");
      try {
        options.faults.seed = std::stoull(v);
      } catch (...) {
        return Fail("--seed needs a number");
      }
    } else if (a == "--fail-mirror") {
      if (!value(v) || !ParseInt(v, n)) return Fail("--fail-mirror needs an index");
      // Repeating this option adds another index, and --corrupt, --stall and --cut collect their
      // names the same way. Options that assign a single field keep the last value given.
      options.faults.failMirrors.push_back(n);
    } else if (a == "--corrupt") {
      if (!value(v)) return Fail("--corrupt needs a name");
      options.faults.corrupt.push_back(v);
    } else if (a == "--stall") {
      if (!value(v)) return Fail("--stall needs a name");
      options.faults.stall.push_back(v);
    } else if (a == "--stall-seconds") {
      if (!value(v) || !ParseDouble(v, options.faults.stallSeconds)) return Fail("--stall-seconds needs seconds");
    } else if (a == "--pad") {
      // The colon is looked for before substr uses its position, and the size is parsed into n so
      // that the map gains an entry only after the range check has passed.
      if (!value(v) || v.find(':') == std::string::npos || !ParseInt(v.substr(v.find(':') + 1), n) || n < 0 ||
          n > 1024)
        return Fail("--pad needs NAME:MIB");
      // Keyed by name: different names add up, while a repeated name keeps its last size.
      options.faults.padMiB[v.substr(0, v.find(':'))] = n;
    } else if (a == "--cut") {
      if (!value(v)) return Fail("--cut needs a name");
      options.faults.cut.push_back(v);
    } else if (a == "--cut-after") {
      // NAME:BYTES[:TIMES]
      const auto first = value(v) ? v.find(':') : std::string::npos;
      // For "a:100:2" first is 1 and second is 5, so the count is the 5 - 1 - 1 = 3 characters
      // from position 2, "100", and the text after the second colon is "2".
      const auto second = first == std::string::npos ? std::string::npos : v.find(':', first + 1);
      int times = 1;
      long long bytes = 0;
      try {
        size_t used = 0;
        const std::string count = v.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        // A missing value or colon leaves first at npos and is turned into -1 here, so that one
        // test below refuses it together with malformed and overflowing numbers.
        bytes = first == std::string::npos ? -1 : std::stoll(count, &used);
        if (used != count.size()) bytes = -1;
      } catch (...) {
        bytes = -1;
      }
      // A first of 0 means an empty name. TIMES is parsed only when a second colon exists,
      // otherwise it stays 1; 0 is let through because it stands for every answer.
      if (first == 0 || bytes <= 0 || (second != std::string::npos && (!ParseInt(v.substr(second + 1), times) || times < 0)))
        return Fail("--cut-after needs NAME:BYTES[:TIMES]");
      options.faults.cutAfter[v.substr(0, first)] = {static_cast<uint64_t>(bytes), times};
    } else if (a == "--validators") {
      if (!value(v) || (v != "both" && v != "etag" && v != "date" && v != "none"))
        return Fail("--validators needs both, etag, date or none");
      options.validators = v;
    } else if (a == "--bad-manifest2") {
      options.faults.badManifest2 = true;
    } else if (a == "--exit-with-stdin") {
      exitWithStdin = true;
    } else {
      return Fail("unknown option " + a);
    }
  }
  // Checked after the loop because options may come in any order; an empty folder name given to
  // --content ends up here too.
  if (options.contentDir.empty()) return Fail("--content is required");

  // The signals are taken by sigwait below, not by a handler on some server thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads inherit the mask of the thread that starts them, so this has to come before the stdin
  // watcher and both servers. A blocked signal that arrives during startup stays pending until
  // sigwait takes it, rather than killing the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  if (exitWithStdin) {
    // Started after the mask, so this thread leaves SIGTERM to the sigwait below: the end of
    // standard input stops the server the same way a SIGTERM does.
    std::thread([] {
      char buffer[256];
      for (;;) {
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        // Input that does arrive is thrown away. An interrupted read is tried again, while other
        // errors, such as a closed descriptor, count as the end of input.
        if (got == 0 || (got < 0 && errno != EINTR)) break;
      }
      ::kill(::getpid(), SIGTERM);
    }).detach();
  }

  // Declared even when no game port was asked for, which lets the shutdown below call Stop without
  // a condition.
  devserver::GameServer game;
  if (gamePort >= 0) {
    if (auto error = game.Start(gamePort)) {
      std::fprintf(stderr, "devserver: %s\n", error->c_str());
      return 1;
    }
    // The address is read after Start because port 0 is settled only then, and it must be in
    // options before the sign-on server is built from them.
    options.sso.sUrl = game.Address();
  }
  devserver::DevServer server(options);
  if (auto error = server.Start()) {
    std::fprintf(stderr, "devserver: %s\n", error->c_str());
    return 1;
  }
  std::printf("listening %s\n", server.BaseUrl().c_str());
  if (gamePort >= 0) std::printf("game %s\n", game.Url().c_str());
  // Standard output is usually fully buffered when it is a pipe, and the main thread is about to
  // sleep. Without the flush, a program waiting to read the address would not see it until
  // shutdown.
  std::fflush(stdout);
  int received = 0;
  // The signal number is not looked at: an interrupt, a SIGTERM and the end of standard input all
  // lead to the same orderly stop and exit status 0.
  sigwait(&signals, &received);
  server.Stop();
  game.Stop();
  return 0;
}
