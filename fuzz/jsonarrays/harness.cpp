// JSON array reading: never crashes; rows read by bracket scanning are never more than the
// closing brackets of the input, and every row read survives a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/util/JsonHelper.h"

using HelpLuaCommon::JsonHelper;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto rows = JsonHelper::GetJsonArrays<std::string>(text);
  size_t closing = 0;
  for (char c : text) closing += c == ']';
  if (rows.size() > closing) std::abort();
  for (const auto& row : rows) {
    auto back = JsonHelper::GetJsonArray<std::string>(JsonHelper::ToJsonArray(row));
    if (!back || *back != row) std::abort();
  }
  auto numbers = JsonHelper::GetJsonArray<double>(text);
  if (numbers && !numbers->empty() && text.find('[') == std::string_view::npos) std::abort();
  return 0;
}
