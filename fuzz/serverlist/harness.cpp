// Server bundle list reader: never crashes; an accepted list writes back to a text that reads the
// same, and no listed patch has size 0.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/assets/MyManifest.h"

using HelpLuaCommon::AssetsRes::MyManifest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto list = MyManifest::Parse(text);
  if (!list) return 0;
  std::string written = list->ToString();
  auto again = MyManifest::Parse(written);
  if (!again || again->ToString() != written || again->Count() != list->Count()) std::abort();
  if (const auto& patches = list->GetPatches())
    for (const auto& [hash, kib] : *patches)
      if (kib == 0 || list->GetPatch(hash) != kib) std::abort();
  for (const auto* item : list->Items())
    if (list->Get(item->bundle) != item) std::abort();
  return 0;
}
