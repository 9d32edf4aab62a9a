#include "client/update/UpdateSpace.h"

#include <algorithm>

#include "client/update/DurableFile.h"

using HelpLuaCommon::AssetsRes::DownloadInfo;

namespace {

constexpr uint64_t kKiB = 1024;

}  // namespace

UpdateSpace::Task UpdateSpace::Estimate(const DownloadInfo& info, uint64_t storedBytes) {
  Task task;
  task.required = info.item.priority < 10;
  const uint64_t packed = uint64_t{info.item.size} * kKiB;
  const uint64_t patch = uint64_t{info.estimatedSize} * kKiB;
  uint64_t unpacked = info.item.unpackedSize ? uint64_t{*info.item.unpackedSize} * kKiB : 0;
  if (!info.item.unpackedSize) unpacked = std::max(storedBytes, packed * kUnlistedUnpackRatio);
  // Falling back to a whole download: the packed bundle beside its unpacked form.
  const uint64_t whole = packed + unpacked;
  switch (info.type) {
    case DownloadInfo::Type::Decompress:
      // The in-package copy is the listed version: its packed copy beside the unpacked one.
      task.unpack = unpacked;
      task.peak = whole;
      break;
    case DownloadInfo::Type::DecompressThenPatch:
      // The in-package version (about the new one's size) unpacked beside its packed copy, then
      // patched: the base, the patch and the new version at once.
      task.fetch = patch;
      task.unpack = unpacked;
      task.peak = std::max({packed + unpacked, unpacked + patch + unpacked, whole});
      break;
    case DownloadInfo::Type::Patch:
      task.fetch = patch;
      task.peak = std::max(patch + unpacked, whole);
      break;
    default:
      task.fetch = packed;
      task.unpack = unpacked;
      task.peak = whole;
      break;
  }
  task.net = static_cast<int64_t>(unpacked) - static_cast<int64_t>(storedBytes);
  return task;
}

UpdateSpace::Task UpdateSpace::EstimateManifest(uint64_t listBytes, uint64_t storedManifestBytes) {
  const uint64_t text = std::max(listBytes * 4, storedManifestBytes);
  Task task;
  task.required = true;
  task.fetch = text;  // packed text is smaller; its size is not known before it arrives
  task.unpack = text;
  task.peak = text + text + text;  // packed, unpacked, and the stored manifest written anew beside it
  task.net = static_cast<int64_t>(text) - static_cast<int64_t>(storedManifestBytes);
  return task;
}

uint64_t UpdateSpace::Need(const std::vector<Task>& tasks, int parallel) {
  uint64_t left = 0;
  std::vector<uint64_t> staging;
  staging.reserve(tasks.size());
  for (const Task& task : tasks) {
    const uint64_t kept = task.net > 0 ? static_cast<uint64_t>(task.net) : 0;
    left += kept;
    // While a task runs it holds its peak; what it keeps is already counted above.
    staging.push_back(task.peak > kept ? task.peak - kept : 0);
  }
  const size_t together = std::min(staging.size(), static_cast<size_t>(std::max(1, parallel)));
  std::partial_sort(staging.begin(), staging.begin() + static_cast<std::ptrdiff_t>(together), staging.end(),
                    std::greater<>());
  for (size_t i = 0; i < together; ++i) left += staging[i];
  return left;
}

std::optional<uint64_t> UpdateSpace::Free(const std::string& folder, std::optional<uint64_t> assumeFree,
                                          uint64_t keepFree) {
  auto free = DurableFile::FreeBytes(folder);
  if (!free) return std::nullopt;
  if (assumeFree) free = std::min(*free, *assumeFree);
  return *free > keepFree ? *free - keepFree : 0;
}
