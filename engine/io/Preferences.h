#pragma once
// The preference store: int, float and string keys kept in one JSON file ("prefs.json") in the
// persistent folder. Loaded on first use; Save writes a temporary file and renames it into place.
// A damaged or unreadable file is logged and replaced by an empty store; an unwritable folder
// makes Save log and return false while the values stay in memory. Every member is thread-safe.
// Reading a key stored with another type gives the default.
#include <string>
#include <string_view>

namespace engine {

class Preferences {
 public:
  static constexpr const char* kFileName = "prefs.json";

  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store to disk; false (and a log line) when it could not be written.
  static bool Save();
  // Drops the in-memory copy (unsaved changes are lost); the next use reads the file again.
  static void Reload();

  // The file the store lives in (in the persistent folder at first use).
  static std::string FilePath();
};

}  // namespace engine
