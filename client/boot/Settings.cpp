#include "client/boot/Settings.h"

#include <charconv>
#include <map>
#include <mutex>

#include "client/boot/BaseDefine.h"
#include "client/boot/GameConfig.h"
#include "client/boot/HttpServerApis.h"
#include "client/net/TranslateApi.h"
#include "client/net/UrlMask.h"
#include "engine/io/Files.h"

using nlohmann::json;

namespace {

struct Entry {
  json defaultValue;
  std::string description;
};

std::mutex registryMutex;

std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> registry = [] {
    const TranslateApi::Settings t;
    std::map<std::string, Entry> r;
    r["sso.servers"] = {json::array({"http://127.0.0.1:3389/sso", "http://127.0.0.1:3389/sso"}),
                        "sign-on request bases, tried in order"};
    r["sso.timeout_seconds"] = {15.0, "time-out of one sign-on request, in seconds of frame time"};
    r["game.server"] = {"127.0.0.1:9722", "game server address, host:port (SERVER_GAME_URL)"};
    r["feed.default_url"] = {"http://127.0.0.1/grandmoor/mobile/inputGrandmoor.do?pl=0&",
                             "feed address used until the server saves one"};
    r["channel"] = {"ferrow_google", "channel name sent to the sign-on server and given to the scripts"};
    r["platform"] = {"android", "platform presented to the servers: android, ios or other"};
    r["bundle.size"] = {5, "BundleSize offered to scripts"};
    r["download.tip_wifi_kib"] = {15360, "ask before a start-up download of this many KiB on a local network"};
    r["download.tip_carrier_kib"] = {10240, "the same on a carrier data network"};
    r["version.base"] = {"1.0.2", "version text of the build"};
    r["version.release"] = {true, "release branch: the version has no time stamp"};
    r["version.code"] = {2, "version code"};
    r["log.secret_query_keys"] = {json::array({"au_k"}), "query keys whose values are masked in logged URLs"};
    r["translate.default_seed"] = {t.defaultSeed, "translation token seed used when none is known"};
    r["translate.per_byte_steps"] = {t.perByteSteps, "translation token mixing steps after each byte"};
    r["translate.final_steps"] = {t.finalSteps, "translation token mixing steps after the last byte"};
    r["translate.modulus"] = {t.modulus, "translation token reduction modulus"};
    r["translate.max_page_bytes"] = {t.maxPageBytes, "largest page read for the translation seed"};
    return r;
  }();
  return registry;
}

bool SameKind(const json& want, const json& got) {
  if (want.is_boolean()) return got.is_boolean();
  if (want.is_number_integer()) return got.is_number_integer();
  if (want.is_number()) return got.is_number();
  if (want.is_string()) return got.is_string();
  if (want.is_array()) {
    if (!got.is_array()) return false;
    for (const auto& item : got)
      if (!item.is_string()) return false;
    return true;
  }
  return want.type() == got.type();
}

const char* KindName(const json& want) {
  if (want.is_boolean()) return "true or false";
  if (want.is_number_integer()) return "an integer";
  if (want.is_number()) return "a number";
  if (want.is_string()) return "a text";
  if (want.is_array()) return "a list of texts";
  return "a value";
}

void Flatten(const json& doc, const std::string& prefix, std::vector<std::pair<std::string, json>>& out,
             const std::map<std::string, Entry>& registry) {
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object() && !registry.count(key)) Flatten(*it, key, out, registry);
    else out.emplace_back(key, *it);
  }
}

}  // namespace

Settings::Settings() : values_(json::object()) {
  std::lock_guard lock(registryMutex);
  for (const auto& [key, entry] : Registry()) values_[key] = entry.defaultValue;
}

bool Settings::Register(std::string key, json defaultValue, std::string description) {
  std::lock_guard lock(registryMutex);
  return Registry().emplace(std::move(key), Entry{std::move(defaultValue), std::move(description)}).second;
}

std::string Settings::Describe() {
  std::lock_guard lock(registryMutex);
  std::string out;
  for (const auto& [key, entry] : Registry())
    out += key + "  " + entry.defaultValue.dump() + "  " + entry.description + "\n";
  return out;
}

std::optional<Settings> Settings::Load(const std::string& path, const std::vector<std::string>& overrides,
                                       std::string* error) {
  Settings settings;
  if (!path.empty() && !settings.MergeFile(path, error)) return std::nullopt;
  for (const auto& assignment : overrides)
    if (!settings.Override(assignment, error)) return std::nullopt;
  return settings;
}

bool Settings::MergeFile(const std::string& path, std::string* error) {
  const auto size = engine::Files::Size(path);
  if (!size) {
    if (error) *error = "settings file " + path + ": cannot be read";
    return false;
  }
  if (*size > kMaxFileBytes) {
    if (error) *error = "settings file " + path + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  const auto text = engine::Files::ReadAll(path);
  if (!text) {
    if (error) *error = "settings file " + path + ": cannot be read";
    return false;
  }
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = "settings file " + path + ": not a JSON object";
    return false;
  }
  std::string why;
  if (!MergeJson(doc, &why)) {
    if (error) *error = "settings file " + path + ": " + why;
    return false;
  }
  return true;
}

bool Settings::MergeJson(const json& document, std::string* error) {
  std::vector<std::pair<std::string, json>> flat;
  {
    std::lock_guard lock(registryMutex);
    Flatten(document, "", flat, Registry());
  }
  json merged = values_;
  for (const auto& [key, value] : flat) {
    Settings probe;
    probe.values_ = merged;
    if (!probe.Set(key, value, error)) return false;
    merged = std::move(probe.values_);
  }
  values_ = std::move(merged);  // all or nothing
  return true;
}

bool Settings::Set(const std::string& key, const json& value, std::string* error) {
  json want;
  {
    std::lock_guard lock(registryMutex);
    auto it = Registry().find(key);
    if (it == Registry().end()) {
      if (error) *error = "unknown setting \"" + key + "\"";
      return false;
    }
    want = it->second.defaultValue;
  }
  if (!SameKind(want, value)) {
    if (error) *error = "setting \"" + key + "\" must be " + KindName(want);
    return false;
  }
  if (key == "sso.servers" && value.empty()) {
    if (error) *error = "setting \"sso.servers\" needs at least one server";
    return false;
  }
  if (key == "platform" && value != "android" && value != "ios" && value != "other") {
    if (error) *error = "setting \"platform\" must be android, ios or other";
    return false;
  }
  values_[key] = want.is_number_float() && value.is_number_integer() ? json(value.get<double>()) : value;
  return true;
}

bool Settings::Override(std::string_view assignment, std::string* error) {
  const auto eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    if (error) *error = "override \"" + std::string(assignment) + "\" is not key=value";
    return false;
  }
  const std::string key(assignment.substr(0, eq));
  const std::string text(assignment.substr(eq + 1));
  json want;
  {
    std::lock_guard lock(registryMutex);
    auto it = Registry().find(key);
    if (it == Registry().end()) {
      if (error) *error = "unknown setting \"" + key + "\"";
      return false;
    }
    want = it->second.defaultValue;
  }
  json value;
  if (want.is_string()) {
    value = text;
  } else if (want.is_array()) {
    if (text.starts_with("[")) {
      value = json::parse(text, nullptr, false);
    } else {
      value = json::array();
      size_t pos = 0;
      while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos) end = text.size();
        if (end > pos) value.push_back(text.substr(pos, end - pos));
        pos = end + 1;
      }
    }
  } else if (want.is_boolean()) {
    if (text == "true" || text == "1") value = true;
    else if (text == "false" || text == "0") value = false;
  } else {
    value = json::parse(text, nullptr, false);
  }
  if (value.is_null() || value.is_discarded()) {
    if (error) *error = "setting \"" + key + "\" must be " + KindName(want);
    return false;
  }
  return Set(key, value, error);
}

std::string Settings::GetString(const std::string& key) const { return values_.value(key, std::string()); }
int64_t Settings::GetInt(const std::string& key) const { return values_.value(key, int64_t{0}); }
double Settings::GetDouble(const std::string& key) const { return values_.value(key, 0.0); }
bool Settings::GetBool(const std::string& key) const { return values_.value(key, false); }
std::vector<std::string> Settings::GetStringList(const std::string& key) const {
  return values_.value(key, std::vector<std::string>{});
}

void Settings::Apply() const {
  const std::string platform = GetString("platform");
  BaseDefine::SetPlatform(platform == "ios"       ? RuntimePlatform::IPhonePlayer
                          : platform == "android" ? RuntimePlatform::Android
                                                  : RuntimePlatform::Other);
  BaseDefine::SetSSOServers(GetStringList("sso.servers"));
  BaseDefine::SetSERVER_GAME_URL(GetString("game.server"));
  BaseDefine::SetDefaultFeedUrl(GetString("feed.default_url"));
  BaseDefine::SetChannelName(GetString("channel"));
  BaseDefine::SetBundleSize(static_cast<int>(GetInt("bundle.size")));
  BaseDefine::SetDOWNLOAD_SHOWTIP_SIZE_WIFI(static_cast<int>(GetInt("download.tip_wifi_kib")));
  BaseDefine::SetDOWNLOAD_SHOWTIP_SIZE_4G(static_cast<int>(GetInt("download.tip_carrier_kib")));
  HttpServerApis::SetSSOTimeoutSeconds(static_cast<float>(GetDouble("sso.timeout_seconds")));
  Assets::Plugins::GameConfig::SetBaseVersion(GetString("version.base"));
  Assets::Plugins::GameConfig::ReleseBranch = GetBool("version.release");
  Assets::Plugins::GameConfig::VersionCode = static_cast<int>(GetInt("version.code"));
  HelpLuaCommon::Network::UrlMask::SetSecretKeys(GetStringList("log.secret_query_keys"));
  TranslateApi::Settings t;
  t.defaultSeed = GetString("translate.default_seed");
  t.perByteSteps = GetString("translate.per_byte_steps");
  t.finalSteps = GetString("translate.final_steps");
  t.modulus = GetInt("translate.modulus");
  t.maxPageBytes = static_cast<uint64_t>(GetInt("translate.max_page_bytes"));
  TranslateApi::Configure(t);
}
