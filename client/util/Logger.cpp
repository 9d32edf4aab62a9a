/*
 * Routes each line to a spdlog logger and to in-process listeners, all held in one shared State
 * behind a mutex. Configure and AddFile create the logger on demand, and changes to the level or
 * listeners refresh an atomic flag that lets Write return early. Write and WriteScript log under
 * the lock but call listeners after releasing it.
 */
#include "client/util/Logger.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace {

// The lock guards everything here except active, which may be read without it.
struct State {
  std::mutex lock;
  std::shared_ptr<spdlog::logger> logger;
  std::vector<std::pair<int, Logger::Listener>> listeners;
  int nextId = 1;
  LogLevel level = LogLevel::Off;
  bool colour = false;
  // Read without the lock on the hot path: most calls find nothing to do.
  std::atomic<bool> active{false};
};

State& state() {
  static State* s = new State();  // outlives static destructors that may still log
  return *s;
}

spdlog::level::level_enum toSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Exception: return spdlog::level::critical;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::off;
}

const char* ansi(LogColour colour) {
  switch (colour) {
    case LogColour::Red: return "\033[31m";
    case LogColour::Yellow: return "\033[33m";
    case LogColour::Blue: return "\033[34m";
    case LogColour::Green: return "\033[32m";
    case LogColour::Cyan: return "\033[36m";
    case LogColour::None: return "";
  }
  return "";
}

// The caller must hold the lock. Standard error has to stay the first sink, because WriteScript
// skips index 0. Colour is decided once, when the logger is made, and is off if standard error is
// not a terminal.
void ensureLogger(State& s) {
  if (s.logger) return;
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  s.logger = std::make_shared<spdlog::logger>("client", sink);
  s.logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
  s.colour = isatty(STDERR_FILENO) != 0;
}

// Call under the lock after any change to level or listeners; with a stale false, Write would drop
// lines that someone wants. A file alone does not activate logging.
void refreshActive(State& s) { s.active = s.level != LogLevel::Off || !s.listeners.empty(); }

}  // namespace

bool Logger::ParseLevel(std::string_view name, LogLevel& out) {
  if (name == "info" || name == "all") out = LogLevel::Info;
  else if (name == "warning" || name == "warn") out = LogLevel::Warning;
  else if (name == "error") out = LogLevel::Error;
  else if (name == "exception") out = LogLevel::Exception;
  else if (name == "off" || name == "none") out = LogLevel::Off;
  else return false;
  return true;
}

void Logger::Write(LogLevel level, LogColour colour, std::string_view text) {
  State& s = state();
  if (!s.active.load(std::memory_order_relaxed)) return;
  // Listeners are copied and run after the lock is released, since the mutex is not recursive and
  // a listener that logs or removes itself would deadlock. One removed meanwhile may still get
  // this line.
  std::vector<Listener> listeners;
  {
    std::lock_guard guard(s.lock);
    // Levels compare by number: with Warning (1) configured, Error (2) passes and Info (0) does
    // not.
    if (s.level != LogLevel::Off && level >= s.level && s.logger) {
      if (s.colour && colour != LogColour::None)
        s.logger->log(toSpd(level), "{}{}\033[0m", ansi(colour), text);
      else
        s.logger->log(toSpd(level), "{}", text);
    }
    for (auto& l : s.listeners) listeners.push_back(l.second);
  }
  for (auto& l : listeners) l(level, text);
}

void Logger::WriteScript(LogLevel level, std::string_view logText, std::string_view block) {
  State& s = state();
  std::vector<Listener> listeners;
  {
    std::lock_guard guard(s.lock);
    std::string out(block);
    if (out.empty() || out.back() != '\n') out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
    // The first sink is standard error, which has the block already; the others are files.
    if (s.level != LogLevel::Off && level >= s.level && s.logger) {
      // The message is built by hand and given to the file sinks directly. Going through the
      // logger would print it on standard error a second time.
      spdlog::details::log_msg msg(s.logger->name(), toSpd(level), spdlog::string_view_t(logText.data(), logText.size()));
      auto& sinks = s.logger->sinks();
      for (size_t i = 1; i < sinks.size(); ++i) {
        if (!sinks[i]->should_log(msg.level)) continue;
        sinks[i]->log(msg);
        // flush_on acts only on lines sent through the logger, so this path flushes for itself.
        sinks[i]->flush();
      }
    }
    for (auto& l : s.listeners) listeners.push_back(l.second);
  }
  for (auto& l : listeners) l(level, logText);
}

bool Logger::Configure(std::string_view name) {
  LogLevel level;
  if (!ParseLevel(name, level)) return false;
  State& s = state();
  std::lock_guard guard(s.lock);
  s.level = level;
  // Turning the level off keeps the logger, so files added earlier receive lines again once a
  // level is set.
  if (level != LogLevel::Off) {
    ensureLogger(s);
    s.logger->set_level(toSpd(level));
  }
  refreshActive(s);
  return true;
}

bool Logger::ConfigureFromEnvironment() {
  const char* value = std::getenv("CLIENT_LOG");
  // The null test comes first because a string_view cannot be built from a null pointer.
  return value && Configure(value);
}

bool Logger::AddFile(const std::string& path) {
  State& s = state();
  std::lock_guard guard(s.lock);
  try {
    ensureLogger(s);
    // The sink's constructor throws when the file cannot be opened; the logger then stays as it
    // was, without the new sink.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    s.logger->sinks().push_back(sink);
    // Every line reaches the file as it is written, so a killed client loses none of them.
    s.logger->flush_on(spdlog::level::trace);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

LogLevel Logger::Level() {
  State& s = state();
  std::lock_guard guard(s.lock);
  return s.level;
}

void Logger::Reset() {
  State& s = state();
  std::lock_guard guard(s.lock);
  // Drops the file sinks too. nextId is left alone, so an id from before the reset cannot remove a
  // newer listener.
  s.logger.reset();
  s.listeners.clear();
  s.level = LogLevel::Off;
  refreshActive(s);
}

int Logger::AddListener(Listener listener) {
  State& s = state();
  std::lock_guard guard(s.lock);
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  refreshActive(s);
  return id;
}

void Logger::RemoveListener(int id) {
  State& s = state();
  std::lock_guard guard(s.lock);
  std::erase_if(s.listeners, [id](const auto& l) { return l.first == id; });
  refreshActive(s);
}
