/*
 * Settles how one bundle is obtained and how many KiB that should take. Planning leaves the type
 * at Unkown until a patch or in-package copy fits; a whole download is the fallback.
 */
#include "client/update/DownloadInfo.h"

namespace HelpLuaCommon::AssetsRes {

DownloadInfo::DownloadInfo(const MyManifest& serverList, MyManifest::Item listed,
                           std::optional<std::string> held, std::optional<std::string> inpack)
    : item(std::move(listed)), currentHash(std::move(held)), inpackHash(std::move(inpack)) {
  if (currentHash && !currentHash->empty()) {
    // A size of 0 means no patch is listed, so the type stays Unkown and the fallback applies.
    estimatedSize = serverList.GetPatch(*currentHash);
    if (estimatedSize != 0) type = Type::Patch;
  } else if (inpackHash && !inpackHash->empty()) {
    if (item.hash && *inpackHash == *item.hash) {
      type = Type::Decompress;
      estimatedSize = 0;
    } else {
      estimatedSize = serverList.GetPatch(*inpackHash);
      if (estimatedSize != 0) type = Type::DecompressThenPatch;
    }
  }
  if (type == Type::Unkown) {
    type = Type::Download;
    estimatedSize = item.size;
  }
}

DownloadInfo::DownloadInfo(MyManifest::Item listed) : item(std::move(listed)), type(Type::Download) {
  estimatedSize = item.size;
}

}  // namespace HelpLuaCommon::AssetsRes
