#include "client/text/LocalizationManager.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "client/util/Logger.h"
#include "engine/device/Device.h"
#include "engine/io/Preferences.h"
#include "engine/ui/TextLabel.h"

namespace {

struct State {
  std::optional<LocalizationManager::Table> table;
  LocalizationManager::TableSource source;
  size_t maxTableBytes = 8u << 20;
};

State& state() {
  static State s;
  return s;
}

bool ParseRow(std::string_view row, std::vector<std::string>& out) {
  auto json = nlohmann::json::parse(row, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return false;
  out.clear();
  out.reserve(json.size());
  for (auto& item : json) {
    if (!item.is_string()) return false;
    out.push_back(item.get<std::string>());
  }
  return true;
}

void Load() {
  State& s = state();
  s.table.emplace();
  LocalizationManager::GetLanguage();
  std::string name = LocalizationManager::kTableName;
  std::optional<std::string> text;
  if (s.source) {
    text = s.source(name + LocalizationManager::kTableExtension);
    if (!text) {
      name = LocalizationManager::kFallbackTableName;
      text = s.source(name + LocalizationManager::kTableExtension);
    }
  }
  if (!text) {
    Logger::LogWarning("No string table found");
    return;
  }
  engine::TextLabel::SetArabic(name == "string_ar" || name == "string_he");
  if (text->size() > s.maxTableBytes) {
    Logger::LogError("String table " + name + " is too large: " + std::to_string(text->size()) + " bytes");
    return;
  }
  std::string error;
  *s.table = LocalizationManager::ReadTable(*text, &error);
  if (!error.empty()) Logger::LogError("String table " + name + " is unusable: " + error);
}

}  // namespace

std::string LocalizationManager::GetString(std::string_view key) {
  State& s = state();
  if (!s.table) Load();
  auto it = s.table->find(std::string(key));
  return it == s.table->end() ? std::string() : it->second;
}

int LocalizationManager::GetLanguage() {
  int language = engine::Preferences::GetInt(kLanguageKey, static_cast<int>(engine::Device::systemLanguage()));
  if (language == kChinese) {
    engine::Preferences::SetInt(kLanguageKey, kChineseSimplified);
    engine::Preferences::Save();
  }
  return kChineseSimplified;
}

void LocalizationManager::Clear() { state().table.reset(); }
bool LocalizationManager::HasTable() { return state().table.has_value(); }
void LocalizationManager::SetTableSource(TableSource source) { state().source = std::move(source); }
void LocalizationManager::SetMaxTableBytes(size_t bytes) { state().maxTableBytes = bytes; }

LocalizationManager::Table LocalizationManager::ReadTable(std::string_view text, std::string* error) {
  if (error) error->clear();
  // A byte-order mark is part of the encoding, not of the table.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::vector<std::string>> rows;
  // Index 0 is the outer bracket; each row runs from an opening bracket to the next closing one.
  size_t open = text.find('[', 1);
  while (open != std::string_view::npos) {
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
    if (row.size() < 2) break;
    table[std::move(row[0])] = std::move(row[1]);
  }
  return table;
}
