#pragma once
// The engine's own log: always written (to standard error), and handed to every registered
// handler on the thread that logs, like a platform's threaded log stream.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Exception, Assert };

class EngineLog {
 public:
  // text, stack trace (empty here), type; called on the logging thread.
  using Handler = std::function<void(const std::string& text, const std::string& stack, LogType type)>;

  static void Write(LogType type, std::string_view text);
  static void Info(std::string_view text) { Write(LogType::Log, text); }
  static void Warning(std::string_view text) { Write(LogType::Warning, text); }
  static void Error(std::string_view text) { Write(LogType::Error, text); }
  static void Exception(std::string_view text) { Write(LogType::Exception, text); }

  // Returns an id for RemoveHandler.
  static int AddHandler(Handler handler);
  static void RemoveHandler(int id);
  // Standard error output can be silenced (tests, the terminal progress screen); handlers still run.
  static void SetEchoToStderr(bool echo);
};

}  // namespace engine
