/*
 * Sends each log message to standard error, unless echo is off, and then to the registered
 * handlers. One registry, created on first use, holds the handlers and the echo flag. The mutex
 * guards the handler list and the id counter; the flag is atomic because Write reads it without
 * the mutex.
 */
#include "engine/log/EngineLog.h"

#include <atomic>
#include <cstdio>

namespace engine {
namespace {

struct Registry {
  std::mutex lock;
  std::vector<std::pair<int, EngineLog::Handler>> handlers;
  int nextId = 1;
  std::atomic<bool> echo{true};
};

Registry& registry() {
  static Registry instance;
  return instance;
}

const char* prefix(LogType type) {
  switch (type) {
    case LogType::Log: return "";
    case LogType::Warning: return "warning: ";
    case LogType::Error: return "error: ";
    case LogType::Exception: return "exception: ";
    case LogType::Assert: return "assert: ";
  }
  return "";
}

}  // namespace

void EngineLog::Write(LogType type, std::string_view text) {
  auto& r = registry();
  if (r.echo.load(std::memory_order_relaxed))
    std::fprintf(stderr, "[engine] %s%.*s\n", prefix(type), static_cast<int>(text.size()), text.data());
  // Handlers are copied out so one may add or remove handlers while being called.
  std::vector<Handler> handlers;
  {
    // Held only while copying. A handler removed by another thread after this point can still
    // receive this message.
    std::lock_guard guard(r.lock);
    handlers.reserve(r.handlers.size());
    for (auto& entry : r.handlers) handlers.push_back(entry.second);
  }
  const std::string message(text);
  for (auto& handler : handlers) handler(message, std::string(), type);
}

int EngineLog::AddHandler(Handler handler) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
  // handler.
  int id = r.nextId++;
  r.handlers.emplace_back(id, std::move(handler));
  return id;
}

void EngineLog::RemoveHandler(int id) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  std::erase_if(r.handlers, [id](const auto& entry) { return entry.first == id; });
}

void EngineLog::SetEchoToStderr(bool echo) { registry().echo = echo; }

}  // namespace engine
