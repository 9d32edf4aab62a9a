#pragma once
// What a finished update no longer needs, removed from the storage folder and logged with the
// bytes freed: bundle files that no manifest and no list names (versions dropped from the list),
// what runs left below "tmp/update/" (earlier runs' staging folders, files in the current one),
// and partial downloads of versions no longer to be fetched. Never touched: a name the current
// manifest, the new one, the server list or the in-package manifest gives; a reserved name
// (manifests, preferences, device ids, "tmp" itself, the lock); any file that is not a bundle (on
// a desktop the storage folder is the data folder, which also holds logs and the engine's own
// files); folders other than the two the update owns.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/update/PartialDownload.h"

namespace HelpLuaCommon::AssetsRes {
class FullManifest;
class MyManifest;
}  // namespace HelpLuaCommon::AssetsRes

class StorageCleanup {
 public:
  struct Removed {
    size_t files = 0;
    uint64_t bytes = 0;
    std::vector<std::string> names;  // relative to the storage folder ("tmp/update/3" for a folder)
  };
  struct Keep {
    std::function<bool(const std::string& name)> named;                // some manifest or list names it
    std::function<bool(const PartialDownload::Record&)> partialNeeded;  // that version is still wanted
    std::string stagingRun;  // the current run's folder below "tmp/update/": emptied, not removed
  };

  // `storageRoot` ends in "/".
  static Removed Run(const std::string& storageRoot, const Keep& keep);
  // At the end of a successful opening update: keeps what `list`, `newManifest` (may be none)
  // and the environment's current and in-package manifests name, and the partial downloads of
  // listed versions not yet stored.
  static Removed AfterUpdate(const HelpLuaCommon::AssetsRes::MyManifest& list,
                             const HelpLuaCommon::AssetsRes::FullManifest* newManifest);
};
