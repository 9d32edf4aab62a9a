#pragma once
// The outcome of reading outside text: success, or the reason it was refused.
#include <string>
#include <utility>

namespace HelpLuaCommon::AssetsRes {

struct ParseResult {
  bool ok = true;
  std::string error;

  static ParseResult Ok() { return {}; }
  static ParseResult Fail(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace HelpLuaCommon::AssetsRes
