// Full manifest reader: never crashes; whatever it accepts writes back to a text that reads the
// same, and every indexed asset name is found again under any letter case.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/assets/FullManifest.h"

using HelpLuaCommon::AssetsRes::FullManifest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FullManifest manifest;
  if (!manifest.ReadFrom(text)) return 0;
  std::string written = manifest.ToString();

  FullManifest again;
  if (!again.ReadFrom(written)) std::abort();
  if (again.ToString() != written) std::abort();
  if (again.Count() != manifest.Count()) std::abort();

  for (const auto& ab : manifest.GetABs()) {
    if (!ab->HasSafeNames()) std::abort();
    if (manifest.Get(ab->bundle) != ab) std::abort();
    for (const auto& entry : ab->assets) {
      HelpLuaCommon::AssetsRes::ABIndexer indexer(entry, ab);
      std::string upper = indexer.name();
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!manifest.GetABIndexer(upper)) std::abort();
    }
  }
  manifest.GetTexInfos();
  manifest.Simplify();
  return 0;
}
