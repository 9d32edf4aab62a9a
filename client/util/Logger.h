#pragma once
// The client's log. Writes nothing until configured (`--log LEVEL` or CLIENT_LOG=LEVEL; a
// script's errors and warnings, see WriteScript, are shown whatever the level), then
// writes to standard error (coloured on a terminal) and optionally to a file, through spdlog.
// Levels, from most to least verbose: info (Log and the coloured highlights), warning, error,
// exception; "off" writes nothing.
#include <functional>
#include <string>
#include <string_view>

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3, Off = 4 };
enum class LogColour { None, Red, Yellow, Blue, Green, Cyan };

class Logger {
 public:
  static void Log(std::string_view text) { Write(LogLevel::Info, LogColour::None, text); }
  static void LogRed(std::string_view text) { Write(LogLevel::Info, LogColour::Red, text); }
  static void LogYellow(std::string_view text) { Write(LogLevel::Info, LogColour::Yellow, text); }
  static void LogBlue(std::string_view text) { Write(LogLevel::Info, LogColour::Blue, text); }
  static void LogGreen(std::string_view text) { Write(LogLevel::Info, LogColour::Green, text); }
  static void LogCyan(std::string_view text) { Write(LogLevel::Info, LogColour::Cyan, text); }
  static void LogWarning(std::string_view text) { Write(LogLevel::Warning, LogColour::None, text); }
  static void LogError(std::string_view text) { Write(LogLevel::Error, LogColour::None, text); }
  static void LogException(std::string_view text) { Write(LogLevel::Exception, LogColour::None, text); }

  static void Write(LogLevel level, LogColour colour, std::string_view text);
  // A script's error or warning: a developer must see it whatever the level, so `block` (the
  // message and its traceback) always goes to standard error, once; the log file and the
  // listeners get `logText` at `level`, as any other line.
  static void WriteScript(LogLevel level, std::string_view logText, std::string_view block);

  // "info", "warning", "error", "exception" or "off"; false (and nothing changed) for another name.
  static bool Configure(std::string_view level);
  // Reads CLIENT_LOG; returns whether it named a level.
  static bool ConfigureFromEnvironment();
  // Also writes every line at the configured level to this file (appending).
  static bool AddFile(const std::string& path);
  static void Reset();  // back to silent, no file, no listeners
  // The configured level (Off: nothing is written).
  static LogLevel Level();

  // In-process listeners see every line whatever the level (tests, the error capture).
  using Listener = std::function<void(LogLevel, std::string_view)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  static bool ParseLevel(std::string_view name, LogLevel& out);
};
