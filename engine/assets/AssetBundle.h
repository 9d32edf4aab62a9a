#pragma once
// An open bundle file. Opening reads and checks only the index; each asset's bytes are read
// from the file when it is first loaded. Loaded objects are cached until the bundle is
// unloaded or nothing else holds them at UnloadUnusedAssets.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetType.h"
#include "engine/assets/BundleFile.h"
#include "engine/core/Object.h"

namespace engine {

class AssetBundle : public Object, public std::enable_shared_from_this<AssetBundle> {
 public:
  // Opens the file; none and an engine log error when it is missing or not a valid bundle.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
  // The same, with the reason in *error and nothing logged.
  static std::shared_ptr<AssetBundle> Open(const std::string& path, std::string* error);
  // The bundles open now, in the order opened.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  // The largest asset that is read into memory; larger ones fail to load.
  static void SetMaxAssetBytes(uint64_t bytes);

  ~AssetBundle() override;

  const std::string& path() const { return path_; }
  // Full lower-case asset paths, in file order.
  const std::vector<std::string>& GetAllAssetNames() const { return names_; }
  std::vector<std::string> GetAllScenePaths() const;
  bool isUnloaded() const { return unloaded_; }

  // An entry by full path (any case), else by file name with extension, else by file name
  // without extension; none when there is no such asset.
  const BundleEntry* FindEntry(std::string_view name) const;
  bool Contains(std::string_view name) const { return FindEntry(name) != nullptr; }

  // The asset as the requested type; none (and an engine log warning) when it is missing, of
  // another type or cannot be decoded.
  std::shared_ptr<Object> LoadAsset(std::string_view name, AssetType type = AssetType::Object);
  template <class T>
  std::shared_ptr<T> LoadAsset(std::string_view name, AssetType type) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name, type));
  }
  // The raw bytes of an asset, read from the file.
  std::optional<std::vector<uint8_t>> ReadBytes(std::string_view name, std::string* error = nullptr) const;

  // Closes the file. With unloadAllLoadedObjects the bundle's shaders stop being findable by
  // name as well; either way objects already handed out stay valid for their holders.
  void Unload(bool unloadAllLoadedObjects);
  // Drops cached objects that nothing else holds; returns how many.
  size_t ReleaseUnused();

  explicit AssetBundle(std::string path);  // use Open or LoadFromFile

 private:
  bool ReadIndex(std::string* error);
  std::optional<std::vector<uint8_t>> ReadPayload(const BundleEntry& entry, std::string* error) const;
  std::shared_ptr<Object> Decode(const BundleEntry& entry, AssetType type, std::string* error);

  std::string path_;
  uint64_t fileSize_ = 0;
  std::vector<BundleEntry> entries_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, size_t> byPath_;
  std::unordered_map<std::string, size_t> byFileName_;
  std::unordered_map<std::string, size_t> byStem_;
  std::unordered_map<std::string, std::shared_ptr<Object>> cache_;
  mutable std::mutex fileLock_;
  mutable std::FILE* file_ = nullptr;
  bool unloaded_ = false;
};

}  // namespace engine
