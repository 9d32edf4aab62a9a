#pragma once
// What a planned update will write into the storage folder, and whether the folder has room
// for it, measured before anything is fetched.
//
// Each task is counted by what it really holds: a download keeps the packed file beside the
// unpacked one until the unpack ends; a patch keeps the patch beside the new version; an
// in-package copy is unpacked beside its packed copy; and the new version lies staged beside
// the stored one until it replaces it. A task that may fall back to a whole download (a patch
// or an in-package copy that fails) is counted by the larger way. At most `parallel` tasks run
// at once, so the need is what every task leaves behind plus the staging of the largest ones
// that can run together.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/update/DownloadInfo.h"

class UpdateSpace {
 public:
  // One planned task, in bytes.
  struct Task {
    uint64_t fetch = 0;   // downloaded: the packed bundle or the patch
    uint64_t unpack = 0;  // unpacked from a packed file
    uint64_t peak = 0;    // the most it holds at once above what was there before it ran
    int64_t net = 0;      // what it leaves behind: its new version less the stored one it replaces
    bool required = false;
  };

  // KiB a bundle is taken to unpack to when the list does not say: this many times its packed size.
  static constexpr uint32_t kUnlistedUnpackRatio = 4;

  // The task for one planned download; `storedBytes` is the size of the stored file it replaces
  // (0 when there is none).
  static Task Estimate(const HelpLuaCommon::AssetsRes::DownloadInfo& info, uint64_t storedBytes);
  // The new full manifest fetched first: its size is not listed, so it is taken as the larger of
  // four times the server list's text and the stored manifest, and the stored manifest is
  // rewritten beside it.
  static Task EstimateManifest(uint64_t listBytes, uint64_t storedManifestBytes);

  // Bytes the storage folder must have free for all of `tasks`, `parallel` at a time.
  static uint64_t Need(const std::vector<Task>& tasks, int parallel);

  // The free space an update may count on in `folder`: what the file system says, capped by
  // `assumeFree` and less `keepFree`; none when the file system cannot say.
  static std::optional<uint64_t> Free(const std::string& folder, std::optional<uint64_t> assumeFree,
                                      uint64_t keepFree);
};
