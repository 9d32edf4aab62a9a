/*
 * Holds typed preferences in one in-memory store and mirrors them to a JSON file. Apart from
 * Reload, the public calls go through Loaded, which takes the mutex and reads the file on first
 * use. Changes stay in memory until Save writes the whole store. In the file each key maps to an
 * object with a single member naming its type, such as {"volume": {"int": 5}}, which EntryJson
 * writes and ParseEntry reads back.
 */
#include "engine/io/Preferences.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "engine/log/EngineLog.h"

namespace engine {

namespace {

using Value = std::variant<int, float, std::string>;
using json = nlohmann::json;

constexpr int kFormatVersion = 1;
// A preference file is small; anything far larger is not ours.
constexpr uint64_t kMaxFileBytes = 64ull * 1024 * 1024;

struct Store {
  std::mutex mutex;
  bool loaded = false;
  std::string path;
  // The transparent comparator lets find take a string_view without building a std::string.
  std::map<std::string, Value, std::less<>> values;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::optional<Value> ParseEntry(const json& entry) {
  if (!entry.is_object() || entry.size() != 1) return std::nullopt;
  auto it = entry.begin();
  const json& v = it.value();
  if (it.key() == "int" && v.is_number_integer()) {
    auto n = v.get<int64_t>();
    // A number such as 3000000000 fits int64_t but not int; its entry is refused rather than cut
    // down to a wrong value.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return Value{static_cast<int>(n)};
  }
  if (it.key() == "float" && v.is_number()) return Value{v.get<float>()};
  if (it.key() == "string" && v.is_string()) return Value{v.get<std::string>()};
  return std::nullopt;
}

// Keeps the damaged file beside the new one so its content can still be looked at.
void SetAside(const std::string& path) {
  std::string aside = path + ".damaged";
  // Only the latest damaged file is kept; an earlier one is dropped to make room.
  Files::Remove(aside);
  if (std::rename(path.c_str(), aside.c_str()) != 0)
    EngineLog::Warning("Preferences: cannot move the damaged file aside: " + path);
}

// The caller must hold the store's mutex.
void LoadLocked(Store& s) {
  // Set before anything can fail, so a bad file is reported once and not read again on every call.
  s.loaded = true;
  s.values.clear();
  // The path is fixed here. A data folder changed later takes effect only after Reload.
  s.path = Paths::dataFolder() + "/" + Preferences::kFileName;
  // No file yet is the normal first run, so it is not logged.
  if (!Files::Exists(s.path)) return;
  auto size = Files::Size(s.path);
  if (!size || *size > kMaxFileBytes) {
    EngineLog::Error("Preferences: preference file is not a readable file, starting empty: " + s.path);
    return;
  }
  auto text = Files::ReadAll(s.path);
  if (!text) {
    EngineLog::Error("Preferences: cannot read preference file, starting empty: " + s.path);
    return;
  }
  json doc = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // The order of these tests matters: doc["keys"] on a non-const value would throw for an array
  // and add a null member to an object without that key. An empty file fails to parse and so
  // counts as damaged.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("keys") || !doc["keys"].is_object()) {
    EngineLog::Error("Preferences: preference file is damaged, starting empty: " + s.path);
    SetAside(s.path);
    return;
  }
  size_t skipped = 0;
  // One bad entry does not cost the others. Skipped entries are not in the store, so the next Save
  // writes the file without them.
  for (auto& [key, entry] : doc["keys"].items()) {
    if (auto value = ParseEntry(entry))
      s.values.emplace(key, std::move(*value));
    else
      ++skipped;
  }
  if (skipped > 0)
    EngineLog::Warning("Preferences: skipped " + std::to_string(skipped) + " damaged entries in " + s.path);
}

// The lock is handed back through the parameter so the mutex stays held after the return; the
// reference may be used only while the caller's lock lives.
Store& Loaded(std::unique_lock<std::mutex>& lock) {
  Store& s = TheStore();
  lock = std::unique_lock(s.mutex);
  if (!s.loaded) LoadLocked(s);
  return s;
}

template <class T>
T Get(std::string_view key, T defaultValue) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  // No conversion between types: after SetInt("level", 3), GetFloat("level", 1.0f) gives 1.0.
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

void Set(std::string_view key, Value value) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  // Replaces the old value together with its type, so a key has one type at a time.
  s.values.insert_or_assign(std::string(key), std::move(value));
}

json EntryJson(const Value& value) {
  json entry = json::object();
  if (auto* i = std::get_if<int>(&value)) {
    entry["int"] = *i;
  } else if (auto* f = std::get_if<float>(&value)) {
    // JSON has no NaN or infinity; such a value is kept as 0 rather than making the file unreadable.
    entry["float"] = std::isfinite(*f) ? *f : 0.0f;
  } else {
    entry["string"] = std::get<std::string>(value);
  }
  return entry;
}

}  // namespace

void Preferences::SetInt(std::string_view key, int value) { Set(key, value); }
int Preferences::GetInt(std::string_view key, int defaultValue) { return Get<int>(key, defaultValue); }
void Preferences::SetFloat(std::string_view key, float value) { Set(key, value); }
float Preferences::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
void Preferences::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  return Get<std::string>(key, std::string(defaultValue));
}

bool Preferences::HasKey(std::string_view key) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  return s.values.find(key) != s.values.end();
}

void Preferences::DeleteKey(std::string_view key) {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
}

// The file is loaded before clearing; otherwise the next call would load it and bring the old keys
// back. The file itself keeps them until Save.
void Preferences::DeleteAll() {
  std::unique_lock<std::mutex> lock;
  Store& s = Loaded(lock);
  s.values.clear();
}

bool Preferences::Save() {
  std::unique_lock<std::mutex> lock;
  // Loading first means a Save before any other use writes back the entries read from the file
  // instead of an empty store.
  Store& s = Loaded(lock);
  json keys = json::object();
  for (auto& [key, value] : s.values) keys[key] = EntryJson(value);
  json doc = {{"version", kFormatVersion}, {"keys", std::move(keys)}};
  // Text that is not UTF-8 cannot go into JSON as it is; bad bytes become U+FFFD.
  std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
  if (!Files::WriteAtomic(s.path, text)) {
    EngineLog::Error("Preferences: cannot save preferences to " + s.path);
    return false;
  }
  return true;
}

// Takes the mutex directly, because Loaded might read the file only for it to be dropped. Clearing
// the flag makes the next use ask Paths for the folder again.
void Preferences::Reload() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.values.clear();
  s.path.clear();
}

std::string Preferences::FilePath() {
  std::unique_lock<std::mutex> lock;
  // The path is copied into the result before the lock is released.
  return Loaded(lock).path;
}

}  // namespace engine
