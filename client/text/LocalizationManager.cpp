/*
 * Looks up interface texts by key in a table that is loaded at the first GetString. Load asks the
 * table source for the picked language's table and then for the fallbacks, and ReadTable parses
 * the first text found. Language, table, source and size limit share one process-wide State. The
 * source should be set before the first lookup: a failed load leaves an empty table in place, and
 * another load happens only after Clear or a successful SetLanguage. BuiltInString works from
 * constants and needs no table.
 */
#include "client/text/LocalizationManager.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "client/util/Logger.h"
#include "engine/device/Device.h"
#include "engine/io/Preferences.h"
#include "engine/ui/TextLabel.h"

namespace {

// The tables of the naming scheme by code, with the system-language number each stands for.
struct LanguageEntry {
  std::string_view code;
  int number;
};
constexpr LanguageEntry kLanguages[] = {
    {"zh_CN", 40}, {"en", 10}, {"jp", 22}, {"kr", 23}, {"tw", 41}, {"de", 15}, {"fr", 14}, {"ru", 30}, {"es", 34},
    {"nl", 9},     {"id", 20}, {"pt", 28}, {"it", 21}, {"vi", 39}, {"fi", 13}, {"ar", 1},  {"he", 17},
};

// What the first scene shows before a string table can be read, and the update's newer texts
// for a stored table from an older content version that lacks them: Chinese Simplified as the
// app ships, English for a deployment in English.
struct BuiltInEntry {
  std::string_view key, zh, en;
};
constexpr BuiltInEntry kBuiltIn[] = {
    {"initial_not_reachable", "当前网络不可用", "The network is not available"},
    {"initial_leave", "退出", "Leave"},
    {"initial_bundles_unusable", "游戏资源无法加载，请检查存储空间后重新启动",
     "The game's resources cannot be loaded: check the free storage, then start again"},
    // The same texts as the sample's string tables.
    {"download_no_space", "存储空间不足：本次更新需要 {0}，可用空间只有 {1}。请清理空间后重试",
     "Not enough free storage for the update: it needs {0}, {1} is free. Free some space, then retry"},
    {"progress_download", "下载 {0}/{1}  {2}/秒  剩余 {3}", "Download {0} of {1}, {2}/s, {3} left"},
    {"progress_unpack", "解压 {0}/{1}  {2}/秒  剩余 {3}", "Unpack {0} of {1}, {2}/s, {3} left"},
    {"retry", "重试", "Retry"},
    {"leave_game", "退出游戏", "Leave game"},
};

struct State {
  std::string language = LocalizationManager::kDefaultLanguage;
  // Empty optional means not loaded yet; an empty table means a load was tried and gave nothing.
  std::optional<LocalizationManager::Table> table;
  LocalizationManager::TableSource source;
  // 8 MiB, or 8388608 bytes; a text of exactly this size is still accepted.
  size_t maxTableBytes = 8u << 20;
};

State& state() {
  static State s;
  return s;
}

bool ParseRow(std::string_view row, std::vector<std::string>& out) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  auto json = nlohmann::json::parse(row, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return false;
  out.clear();
  out.reserve(json.size());
  for (auto& item : json) {
    // One item that is not a string rejects the whole row, as in ["a", 1]; out may then be partly
    // filled.
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  return true;
}

void Load() {
  State& s = state();
  // Done before anything can fail: GetString dereferences the table right after Load, and a failed
  // load is not repeated, or logged again, at every lookup.
  s.table.emplace();
  // Called for its side effect on the stored preference; the table name below comes from
  // s.language.
  LocalizationManager::GetLanguage();
  // The picked language's table, then the Chinese Simplified one, then the English one.
  std::vector<std::string> names = {LocalizationManager::kTablePrefix + s.language};
  // When the picked language is itself one of the fallbacks, it is not asked for twice.
  for (std::string other : {LocalizationManager::kTableName, LocalizationManager::kFallbackTableName})
    if (other != names.front()) names.push_back(std::move(other));
  std::string name;
  std::optional<std::string> text;
  // Stops at the first name the source has a text for; with no source set, the loop does not run
  // at all.
  for (size_t i = 0; s.source && !text && i < names.size(); ++i) {
    name = names[i];
    text = s.source(name + LocalizationManager::kTableExtension);
  }
  if (!text) {
    Logger::LogWarning("No string table found");
    return;
  }
  if (name != names.front())
    Logger::LogWarning("No string table " + names.front() + LocalizationManager::kTableExtension +
                       " among the bundles; the texts come from " + name + LocalizationManager::kTableExtension);
  // Goes by the table actually found, not the one asked for: if Arabic is picked but a fallback
  // supplies the texts, labels are not switched to Arabic shaping.
  engine::TextLabel::SetArabic(name == "string_ar" || name == "string_he");
  if (text->size() > s.maxTableBytes) {
    Logger::LogError("String table " + name + " is too large: " + std::to_string(text->size()) + " bytes");
    return;
  }
  std::string error;
  *s.table = LocalizationManager::ReadTable(*text, &error);
  // ReadTable returns an empty table on an error, so after this message every lookup gives an
  // empty string.
  if (!error.empty()) Logger::LogError("String table " + name + " is unusable: " + error);
}

}  // namespace

std::string LocalizationManager::GetString(std::string_view key) {
  State& s = state();
  if (!s.table) Load();
  auto it = s.table->find(std::string(key));
  // A missing key yields an empty string, not the key itself.
  return it == s.table->end() ? std::string() : it->second;
}

int LocalizationManager::GetLanguage() {
  int language = engine::Preferences::GetInt(kLanguageKey, static_cast<int>(engine::Device::systemLanguage()));
  // The general Chinese value, whether stored or taken from the device as the default, is saved as
  // Simplified. The preference has no other use here: the result is the number of the language
  // held in State.
  if (language == kChinese) {
    engine::Preferences::SetInt(kLanguageKey, kChineseSimplified);
    engine::Preferences::Save();
  }
  return LanguageNumber(state().language).value_or(kChineseSimplified);
}

bool LocalizationManager::SetLanguage(std::string_view code) {
  // An unknown code changes nothing; a known one drops the loaded table, so the next GetString
  // reads the new language. The choice is kept in memory only, not in the preferences.
  if (!LanguageNumber(code)) return false;
  state().language = std::string(code);
  Clear();
  return true;
}

std::string LocalizationManager::Language() { return state().language; }

std::optional<int> LocalizationManager::LanguageNumber(std::string_view code) {
  // The match is exact and case-sensitive: "zh_CN" gives 40, "zh_cn" gives nothing.
  for (const LanguageEntry& entry : kLanguages)
    if (entry.code == code) return entry.number;
  return std::nullopt;
}

std::string LocalizationManager::KnownLanguages() {
  std::string list;
  for (const LanguageEntry& entry : kLanguages) list += (list.empty() ? "" : ", ") + std::string(entry.code);
  return list;
}

std::string LocalizationManager::BuiltInString(std::string_view key) {
  // Any language other than "en" gets the Chinese text, so "de" does too; an unknown key gives an
  // empty string.
  for (const BuiltInEntry& entry : kBuiltIn)
    if (entry.key == key) return std::string(state().language == "en" ? entry.en : entry.zh);
  return {};
}

void LocalizationManager::Clear() { state().table.reset(); }
bool LocalizationManager::HasTable() { return state().table.has_value(); }
void LocalizationManager::SetTableSource(TableSource source) { state().source = std::move(source); }
// Checked only while loading, so a table already loaded stays until Clear.
void LocalizationManager::SetMaxTableBytes(size_t bytes) { state().maxTableBytes = bytes; }

LocalizationManager::Table LocalizationManager::ReadTable(std::string_view text, std::string* error) {
  // Cleared first, so that an empty error afterwards means success.
  if (error) error->clear();
  // A byte-order mark is part of the encoding, not of the table.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Rows are collected before the table is built, so a bad row yields an empty table rather than
  // half of one.
  std::vector<std::vector<std::string>> rows;
  // Index 0 is the outer bracket; each row runs from an opening bracket to the next closing one.
  size_t open = text.find('[', 1);
  while (open != std::string_view::npos) {
    // In [["a","b"],["c","d"]] the first row opens at 1 and closes at 9, and the next search finds
    // the row at 11.
    size_t close = text.find(']', open);
    if (close == std::string_view::npos) {
      if (error) *error = "Error start in index: " + std::to_string(open);
      return {};
    }
    std::vector<std::string> row;
    if (!ParseRow(text.substr(open, close - open + 1), row)) {
      if (error) *error = "bad row at index " + std::to_string(open);
      return {};
    }
    rows.push_back(std::move(row));
    open = text.find('[', close);
  }
  Table table;
  for (auto& row : rows) {
    // A row of fewer than two strings ends the table, and the rows after it are ignored.
    if (row.size() < 2) break;
    // Strings after the second are ignored, and for a repeated key the last row wins.
    table[std::move(row[0])] = std::move(row[1]);
  }
  return table;
}
