/*
 * Splits and joins separated lists and reads decimal numbers, giving none instead of a partial
 * value. The number readers limit the length first, add up in 64 bits and check the target range
 * last.
 */
#include "client/assets/TextFields.h"

namespace HelpLuaCommon::AssetsRes {

std::vector<std::string> TextFields::SplitList(std::string_view text, char separator) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  ForEach(text, separator, [&](std::string_view part) { out.emplace_back(part); });
  return out;
}

std::string TextFields::JoinList(const std::vector<std::string>& list, char separator) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(separator);
    out += list[i];
  }
  return out;
}

std::optional<uint32_t> TextFields::ParseUInt(std::string_view text) {
  // Ten digits are enough for 4294967295 and cannot overflow 64 bits; leading zeros count towards
  // the limit.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<int32_t> TextFields::ParseInt(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  // The sign goes before the length check, so "-2147483648" passes with ten digits, while a lone
  // "-" becomes empty and is refused.
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Negated while still 64 bits wide, because 2147483648 does not fit in int32_t.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string_view TextFields::Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace HelpLuaCommon::AssetsRes
