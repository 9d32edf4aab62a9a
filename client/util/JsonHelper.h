#pragma once
// JSON arrays of records. Elements go through nlohmann::json's conversions (to_json/from_json
// for a record type), so any type that converts can be read and written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/util/Logger.h"

namespace HelpLuaCommon {

class JsonHelper {
 public:
  // The elements of a JSON array; none (and a log line) when the text is not an array of T.
  template <class T>
  static std::optional<std::vector<T>> GetJsonArray(std::string_view json) {
    try {
      auto value = nlohmann::json::parse(json);
      if (!value.is_array()) {
        Logger::LogError("GetJsonArray: the text is not a JSON array");
        return std::nullopt;
      }
      return value.get<std::vector<T>>();
    } catch (const nlohmann::json::exception& e) {
      Logger::LogError(std::string("GetJsonArray: ") + e.what());
      return std::nullopt;
    }
  }

  // An array of arrays read row by row: each row runs from an opening square bracket to the
  // next closing one, so keys and texts must not hold square brackets. Empty on any failure.
  template <class T>
  static std::vector<std::vector<T>> GetJsonArrays(std::string_view json) {
    std::vector<std::vector<T>> rows;
    size_t open = json.size() > 1 ? json.find('[', 1) : std::string_view::npos;
    while (open != std::string_view::npos) {
      size_t close = json.find(']', open);
      if (close == std::string_view::npos) {
        Logger::LogError("Error start in index: " + std::to_string(open));
        return {};
      }
      auto row = GetJsonArray<T>(json.substr(open, close - open + 1));
      if (!row) return {};
      rows.push_back(std::move(*row));
      open = json.find('[', close);
    }
    return rows;
  }

  // Text that is not valid UTF-8 is written with replacement characters rather than failing.
  template <class T>
  static std::string ToJsonArray(const std::vector<T>& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out += ",";
      out += nlohmann::json(list[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out + "]";
  }
};

}  // namespace HelpLuaCommon
