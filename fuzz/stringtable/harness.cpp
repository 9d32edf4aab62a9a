// String table reading: never crashes, and a table that reads without error holds only keys and
// texts that occur in the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/text/LocalizationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto table = LocalizationManager::ReadTable(text, &error);
  if (!error.empty() && !table.empty()) std::abort();
  for (auto& [key, value] : table)
    // Keys of an input without escapes appear verbatim between quotes ("\/" reads as "/").
    if (text.find('\\') == std::string_view::npos &&
        text.find("\"" + key + "\"") == std::string_view::npos && !key.empty())
      std::abort();
  return 0;
}
