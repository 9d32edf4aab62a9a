// Opens any bytes as a bundle file. A bundle that opens lists only valid paths whose payloads
// lie inside the file, and every asset either loads or fails cleanly; its bytes read back whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextResource.h"
#include "engine/log/EngineLog.h"
#include "fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchFolder() + "/bundle";
  engine::EngineLog::SetEchoToStderr(false);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  std::string error;
  auto bundle = engine::AssetBundle::Open(path, &error);
  if (!bundle) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& name : bundle->GetAllAssetNames()) {
    const engine::BundleEntry* entry = bundle->FindEntry(name);
    if (!entry || !engine::BundleFile::IsValidPath(name)) std::abort();
    if (entry->offset > size || entry->size > size - entry->offset) std::abort();
    bundle->LoadAsset(name, engine::AssetType::Object);
    auto text = bundle->LoadAsset<engine::TextResource>(name, engine::AssetType::TextResource);
    if (!text || text->bytes().size() != entry->size) std::abort();
  }
  bundle->Unload(true);
  return 0;
}
