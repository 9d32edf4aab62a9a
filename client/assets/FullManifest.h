#pragma once
// The catalogue of bundles: one AB record per bundle plus the image line, read from and written
// to the full manifest files ("manifest_", "manifest_in", "manifest2").
//
// Record line: bundle=prefix=priority=assets=dependencies=size=hash2=postfix=hash
// Image line:  I:name,width,height,flags,isAtlas|...
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/assets/AB.h"
#include "client/assets/ABFetcher.h"
#include "client/assets/AssetNameIndex.h"
#include "client/assets/IgnoreCase.h"
#include "client/assets/MyManifest.h"
#include "client/assets/ParseResult.h"
#include "client/assets/TexInfo.h"

namespace HelpLuaCommon::AssetsRes {

class FullManifest : public ABFetcher {
 public:
  static constexpr std::string_view kImagePrefix = "I:";
  // Upper bound on the bytes of a manifest read from a file or a stream.
  static inline size_t maxManifestBytes = 64u * 1024u * 1024u;

  FullManifest() = default;
  FullManifest(const FullManifest&) = delete;
  FullManifest& operator=(const FullManifest&) = delete;

  // --- records ---
  std::shared_ptr<AB> Get(std::string_view bundle) const;
  std::shared_ptr<AB> GetAbByBundle(std::string_view bundle) override { return Get(bundle); }
  using ABMap = std::unordered_map<std::string, std::shared_ptr<AB>, IgnoreCaseHash, IgnoreCaseEqual>;
  // In record order.
  const std::vector<std::shared_ptr<AB>>& GetABs() const;
  // The records by bundle name (a snapshot for reading).
  ABMap GetABMap() const;
  size_t Count() const { return slots_.size(); }
  void AddAB(std::shared_ptr<AB> ab) override;
  void Remove(std::string_view bundle);
  void BundleFailed(std::string_view bundle) override { Remove(bundle); }
  std::optional<std::string> GetHash(std::string_view bundle) const;

  // Same name (ignoring case) and exactly the same hash.
  bool IsCached(const MyManifest::Item& item) const;
  bool IsCached(const AB& ab) const;
  // As many records as items, and each record's hash equals its item's.
  bool MatchTo(const MyManifest& list) const;

  // --- asset index ---
  const ABIndexer* GetABIndexer(std::string_view name) override;

  // --- image line ---
  const std::optional<std::string>& GetImageLine() const { return imageLine; }
  void SetImageLine(std::optional<std::string> line) { imageLine = std::move(line); }
  // None when there is no image line or it is malformed (logged).
  std::optional<std::vector<TexInfo>> GetTexInfos() const;
  void SetTexInfos(const std::vector<TexInfo>& list);
  void SetImageString(const FullManifest& other) { imageLine = other.imageLine; }

  static bool IsLuaBundle(std::string_view bundle);

  // --- maintenance ---
  bool IsSimplified() const { return isSimplified; }
  // Drops records whose file (storageRoot + bundle) is missing; simplifies first when needed.
  void Validate(const std::string& storageRoot);
  void Simplify();
  // Keeps the records cached in `newManifest`, taking its records and image line, and writes
  // the result to `path`.
  bool RefrshSave(const FullManifest& newManifest, const std::string& path);

  // --- reading and writing ---
  // Replaces the contents with the text's; on failure the manifest is left as it was.
  ParseResult ReadFrom(std::string_view text);
  ParseResult ReadFrom(std::istream& reader);
  // A missing file warns "MyManifest does not exist: " + path and leaves the manifest as it was.
  ParseResult ReadFromFile(const std::string& path);
  // None when the file is missing ("Cannot find file: " + path, `result` stays ok) or cannot be
  // read (`result` holds why).
  static std::shared_ptr<FullManifest> Read(const std::string& path, ParseResult* result = nullptr);
  std::string ToString() const;
  // Written to a temporary file and renamed into place.
  bool WriteTo(const std::string& path) const;
  std::shared_ptr<FullManifest> Copy() const;

 private:

  void BuildIndex();
  void Compact() const;
  void Clear();

  std::optional<std::string> imageLine;
  // Record order; removed records leave a null slot until the next compaction.
  mutable std::vector<std::shared_ptr<AB>> records_;
  mutable size_t holes_ = 0;
  // Bundle name -> position in records_.
  mutable std::unordered_map<std::string, size_t, IgnoreCaseHash, IgnoreCaseEqual> slots_;
  std::optional<AssetNameIndex> assetIndex;
  bool isSimplified = false;
};

}  // namespace HelpLuaCommon::AssetsRes
