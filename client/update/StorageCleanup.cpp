#include "client/update/StorageCleanup.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/assets/AB.h"
#include "client/assets/FullManifest.h"
#include "client/assets/MyManifest.h"
#include "client/update/UpdateEnvironment.h"
#include "client/util/Logger.h"
#include "engine/assets/BundleFile.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStagingRoot = "tmp/update/";

bool IsBundleFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[sizeof engine::BundleFile::kMagic] = {};
  return in.read(magic, sizeof magic) && std::memcmp(magic, engine::BundleFile::kMagic, sizeof magic) == 0;
}

// The files and bytes of a file, or of everything below a folder.
std::pair<size_t, uint64_t> FilesBelow(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return {1, fs::file_size(path, ec)};
  size_t files = 0;
  uint64_t bytes = 0;
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    if (!it->is_regular_file(sizeError)) continue;
    files += 1;
    bytes += it->file_size(sizeError);
  }
  return {files, bytes};
}

class Remover {
 public:
  explicit Remover(std::string root) : root_(std::move(root)) {}
  void Remove(const std::string& relative, const std::string& why) {
    const fs::path path = root_ + relative;
    const auto [files, bytes] = FilesBelow(path);
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
      Logger::LogWarning("Cleanup could not remove " + relative + (ec ? ": " + ec.message() : std::string()));
      return;
    }
    Logger::Log("Removed " + relative + " (" + std::to_string(bytes) + " bytes): " + why);
    removed_.files += files;
    removed_.bytes += bytes;
    removed_.names.push_back(relative);
  }
  StorageCleanup::Removed Take() { return std::move(removed_); }

 private:
  std::string root_;
  StorageCleanup::Removed removed_;
};

}  // namespace

StorageCleanup::Removed StorageCleanup::Run(const std::string& storageRoot, const Keep& keep) {
  Remover remover(storageRoot);
  std::error_code ec;
  std::vector<std::string> strays;
  for (fs::directory_iterator it(storageRoot, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    const std::string name = it->path().filename().string();
    if (HelpLuaCommon::AssetsRes::AB::IsReservedName(name) || keep.named(name) || !IsBundleFile(it->path())) continue;
    strays.push_back(name);
  }
  for (const auto& name : strays) remover.Remove(name, "a bundle no manifest names");

  // The staging folders: the update has ended, so none is in use. The current run's folder stays
  // (emptied) for what this process may stage later.
  const std::string staging = storageRoot + std::string(kStagingRoot);
  std::vector<std::string> leftovers;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string run = it->path().filename().string();
    if (run != keep.stagingRun) {
      leftovers.push_back(std::string(kStagingRoot) + run);
      continue;
    }
    std::error_code inner;
    for (fs::directory_iterator file(it->path(), inner), last; !inner && file != last; file.increment(inner))
      leftovers.push_back(std::string(kStagingRoot) + run + "/" + file->path().filename().string());
  }
  for (const auto& path : leftovers) remover.Remove(path, "left by an update run");

  const std::string partials = storageRoot + std::string(PartialDownload::kFolder);
  for (const auto& entry : PartialDownload::List(partials)) {
    if (PartialDownload::Enabled() && entry.record && keep.partialNeeded(*entry.record)) continue;
    for (const auto& file : entry.files)
      remover.Remove(fs::relative(file, storageRoot).string(), "a partial download no listed version needs");
  }

  Removed removed = remover.Take();
  if (removed.files > 0)
    Logger::Log("Cleanup after the update removed " + std::to_string(removed.files) + " files and freed " +
                std::to_string(removed.bytes) + " bytes");
  return removed;
}

StorageCleanup::Removed StorageCleanup::AfterUpdate(const HelpLuaCommon::AssetsRes::MyManifest& list,
                                                    const HelpLuaCommon::AssetsRes::FullManifest* newManifest) {
  auto& env = UpdateEnvironment::Current();
  const auto& current = env.GetCurrentManifest();
  Keep keep;
  keep.named = [&](const std::string& name) {
    return current.Get(name) || (newManifest && newManifest->Get(name)) || list.Get(name) ||
           env.GetInpackHash(name).has_value();
  };
  keep.partialNeeded = [&](const PartialDownload::Record& record) {
    const auto* item = list.Get(record.source);
    return item && item->hash == record.hash && !current.IsCached(*item);
  };
  keep.stagingRun = fs::path(env.StagingFolder()).parent_path().filename().string();
  return Run(env.GetStoragePath(""), keep);
}
