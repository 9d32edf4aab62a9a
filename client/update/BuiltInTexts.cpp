/*
 * Looks a key up in a fixed table and returns a copy of its Chinese or English text. Placeholders
 * such as {0} come back unfilled, for the caller to replace.
 */
#include "client/update/BuiltInTexts.h"

#include <array>

namespace {

// The views point at string literals, which last for the whole run.
struct Row {
  std::string_view key;
  std::string_view chinese;
  std::string_view english;
};

// The same texts as the sample's string tables ("string_zh_CN.txt", "string_en.txt").
constexpr std::array kRows{
    Row{"download_no_space", "存储空间不足：本次更新需要 {0}，可用空间只有 {1}。请清理空间后重试",
        "Not enough free storage for the update: it needs {0}, {1} is free. Free some space, then retry"},
    Row{"progress_download", "下载 {0}/{1}  {2}/秒  剩余 {3}", "Download {0} of {1}, {2}/s, {3} left"},
    Row{"progress_unpack", "解压 {0}/{1}  {2}/秒  剩余 {3}", "Unpack {0} of {1}, {2}/s, {3} left"},
    Row{"retry", "重试", "Retry"},
    Row{"leave_game", "退出游戏", "Leave game"},
};

}  // namespace

std::string BuiltInTexts::Get(std::string_view key, int language) {
  // Get("retry", 10) matches neither number and so returns "Retry".
  const bool chinese = language == 6 || language == 40;
  for (const Row& row : kRows)
    if (row.key == key) return std::string(chinese ? row.chinese : row.english);
  return {};
}
