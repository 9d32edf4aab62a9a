#pragma once
// Deployment settings: one JSON file with every key at a default, overridable on the command
// line with key=value. Keys are dotted names ("sso.servers"); the file may write them flat or
// nested ({"sso": {"servers": [...]}}). Each key has the type of its default; a value of another
// type, or a key nobody registered, is an error (a typo must not pass silently). The keys are
// listed in client/boot/README-settings.md.
//
//   std::string error;
//   auto settings = Settings::Load("client.json", {"sso.servers=http://127.0.0.1:4000/sso"}, &error);
//   if (!settings) { print(error); return 2; }
//   settings->Apply();   // into BaseDefine, GameConfig, HttpServerApis, TranslateApi, UrlMask
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Settings {
 public:
  // Every registered key at its default.
  Settings();

  // Adds a key for another subsystem (before Settings are made); false when it exists already.
  static bool Register(std::string key, nlohmann::json defaultValue, std::string description);
  // "key  default  description" lines, for --help.
  static std::string Describe();

  // Defaults, then the file at `path` (none when empty), then each "key=value" override.
  static std::optional<Settings> Load(const std::string& path, const std::vector<std::string>& overrides,
                                      std::string* error);

  bool MergeFile(const std::string& path, std::string* error);
  bool MergeJson(const nlohmann::json& document, std::string* error);
  // "key=value": the value is read by the key's type (lists: a JSON array or ";"-separated text).
  bool Override(std::string_view assignment, std::string* error);
  bool Set(const std::string& key, const nlohmann::json& value, std::string* error);

  std::string GetString(const std::string& key) const;
  int64_t GetInt(const std::string& key) const;
  double GetDouble(const std::string& key) const;
  bool GetBool(const std::string& key) const;
  std::vector<std::string> GetStringList(const std::string& key) const;
  const nlohmann::json& Values() const { return values_; }

  // Pushes the values into the classes that use them.
  void Apply() const;

  static constexpr uint64_t kMaxFileBytes = 1u << 20;

 private:
  nlohmann::json values_;
};
