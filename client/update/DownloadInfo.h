#pragma once
// One planned bundle download: the listed item, how the task obtains it, the hashes of the
// stored and the in-package versions, and the KiB it expects to fetch.
#include <cstdint>
#include <optional>
#include <string>

#include "client/assets/MyManifest.h"

namespace HelpLuaCommon::AssetsRes {

class DownloadInfo {
 public:
  enum class Type { Unkown = 0, Decompress = 1, DecompressThenPatch = 2, Patch = 3, Download = 4 };

  MyManifest::Item item;
  Type type = Type::Unkown;
  std::optional<std::string> currentHash;
  std::optional<std::string> inpackHash;
  uint32_t estimatedSize = 0;  // KiB

  // Plans from the server list: a patch from the stored version when one is listed, else the
  // in-package copy (as it is, or patched), else the whole bundle.
  DownloadInfo(const MyManifest& serverList, MyManifest::Item item, std::optional<std::string> currentHash,
               std::optional<std::string> inpackHash);
  // A whole download of the item.
  explicit DownloadInfo(MyManifest::Item item);
};

}  // namespace HelpLuaCommon::AssetsRes
