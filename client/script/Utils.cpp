/*
 * Saves bytes to a file, parses and compares dotted version texts, and passes the quit question on
 * to the user interface. The comparison rests on the parser, which gives no value for malformed
 * text.
 */
#include "client/script/Utils.h"

#include <charconv>
#include <fstream>

#include "client/ui/UICommon.h"

namespace HelpLuaCommon {

bool Utils::SaveByteArray(const std::optional<std::vector<uint8_t>>& bytes, const std::string& path) {
  // No bytes counts as success and leaves the file untouched; a present but empty vector empties
  // it.
  if (!bytes) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return static_cast<bool>(out);
}

std::optional<std::vector<int32_t>> Utils::GetVersionSegments(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<int32_t> out;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Like a signed 32-bit decimal parse: an optional sign, digits only, in range.
    std::string_view digits = part;
    // from_chars accepts a minus sign but not a plus.
    if (!digits.empty() && (digits[0] == '+')) digits.remove_prefix(1);
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole part must be used up, so "1..2" and "1.2x" are both rejected.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    out.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

bool Utils::IsLargerOrEqual(std::string_view a, std::string_view b) {
  auto sa = GetVersionSegments(a);
  auto sb = GetVersionSegments(b);
  if (!sa || !sb) return false;
  size_t n = std::min(sa->size(), sb->size());
  for (size_t i = 0; i < n; ++i) {
    // The first difference decides, by number: 1.10 beats 1.9, as 10 > 9.
    if ((*sa)[i] > (*sb)[i]) return true;
    if ((*sa)[i] < (*sb)[i]) return false;
  }
  // Segments beyond the shorter text are not compared.
  return true;
}

void Utils::AskQuitGame() { UICommon::AskQuitGame(); }

}  // namespace HelpLuaCommon
