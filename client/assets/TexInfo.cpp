/*
 * Converts image entries between text and objects, in both directions. A list is split at "|" and
 * each entry at ",", and one flags number packs two of the booleans as bits. Parsing is all or
 * nothing: the first bad entry fails the whole list.
 */
#include "client/assets/TexInfo.h"

#include <array>

#include "client/assets/TextFields.h"

namespace HelpLuaCommon::AssetsRes {

TexInfo::TexInfo(std::string resName, int32_t width, int32_t height, bool isTransparent)
    : resName(std::move(resName)), width(width), height(height), isTransparent(isTransparent) {}

std::optional<TexInfo> TexInfo::FromString(std::string_view entry, ParseResult* result) {
  auto fail = [&](std::string why) -> std::optional<TexInfo> {
    if (result) *result = ParseResult::Fail(std::move(why) + ": \"" + std::string(entry.substr(0, 120)) + "\"");
    return std::nullopt;
  };
  std::array<std::string_view, 5> fields;
  size_t count = 0;
  TextFields::ForEach(entry, ',', [&](std::string_view part) {
    // Parts past the fifth are counted but not stored, so a longer entry is accepted and its extra
    // fields are ignored.
    if (count < fields.size()) fields[count] = part;
    ++count;
  });
  if (count < 5) return fail("image entry has fewer than five fields");
  auto width = TextFields::ParseInt(fields[1]);
  auto height = TextFields::ParseInt(fields[2]);
  auto flags = TextFields::ParseInt(fields[3]);
  auto atlas = TextFields::ParseInt(fields[4]);
  if (!width || !height || !flags || !atlas) return fail("image entry has a field that is not a number");
  // Flags 3 sets both transparent and inside; flags 2 sets only inside. Higher bits are ignored.
  TexInfo info(std::string(fields[0]), *width, *height, (*flags & 1) != 0);
  info.isResInside = (*flags & 2) != 0;
  info.isAtlas = *atlas != 0;
  return info;
}

std::optional<std::vector<TexInfo>> TexInfo::Parse(std::string_view text, ParseResult* result) {
  std::vector<TexInfo> list;
  // Splitting an empty text gives one empty part, which would fail as an entry, so an empty list
  // is returned first.
  if (text.empty()) return list;
  bool ok = true;
  TextFields::ForEach(text, '|', [&](std::string_view entry) {
    // The split cannot be stopped early; skipping the remaining entries keeps the first failure's
    // reason in the result.
    if (!ok) return;
    auto info = FromString(entry, result);
    if (!info) ok = false;
    else list.push_back(std::move(*info));
  });
  if (!ok) return std::nullopt;
  return list;
}

std::string TexInfo::ToString(const std::vector<TexInfo>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back('|');
    out += list[i].ToString();
  }
  return out;
}

std::string TexInfo::ToString() const {
  int flags = (isTransparent ? 1 : 0) | (isResInside ? 2 : 0);
  return resName + "," + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(flags) + "," +
         (isAtlas ? "1" : "0");
}

}  // namespace HelpLuaCommon::AssetsRes
