#pragma once
// One bundle record of a full manifest, and ABIndexer: one asset of one record, the value of the
// asset-name index.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/assets/ParseResult.h"

namespace HelpLuaCommon::AssetsRes {

class AB {
 public:
  // Every asset path of a bundle lies under this folder; a prefix that does not start with it
  // is dropped when a record is read.
  static constexpr std::string_view kHotRes = "Assets/HotRes/";

  std::string bundle;
  std::string prefix;   // empty: the asset entries are full paths
  std::string postfix;  // empty: the entries keep their extensions
  uint32_t priority = 0;
  uint32_t size = 0;  // KiB of a full download
  std::string hash2;
  std::optional<std::string> hash;
  std::vector<std::string> assets;
  std::vector<std::string> dependencies;

  class ABIndexer {
   public:
    ABIndexer(std::string entry, std::shared_ptr<const AB> ab);

    const std::string& entry() const { return entry_; }
    const std::shared_ptr<const AB>& ab() const { return ab_; }
    // The index key: the entry after its last "/", followed by the record's postfix.
    const std::string& name() const { return name_; }
    // The full path under which the asset is loaded from the engine bundle.
    std::string Asset() const;
    // The name up to its last "." (when that dot is not the first character).
    std::string ShortName() const;

   private:
    std::string entry_;
    std::shared_ptr<const AB> ab_;
    std::string name_;
  };

  // Nine "="-joined fields; none for fewer than five. A line of five to seven fields or with a
  // number that is not an unsigned decimal is an error (reported through `result`).
  static std::shared_ptr<AB> Parse(std::string_view line, ParseResult* result = nullptr);
  std::string ToString() const;
  std::shared_ptr<AB> Copy() const;

  // Shortens the entries to a common prefix and postfix when they share them (see FullManifest).
  void SimplifyNames();

  // A name that may become a file name in the storage folder: not empty, no "/", "\", ".."
  // or NUL.
  static bool IsSafeName(std::string_view name);
  // A name the client's own files in the storage folder use, or the start of one of their
  // temporaries ("manifest_", "manifest2", "temp", "dvid.bin", "uvid.bin", "prefs.json", the
  // folders "tmp" and "playericons", ...), compared ignoring case: a bundle of that name would be
  // written over them. The update's own files live below "tmp".
  static bool IsReservedName(std::string_view name);
  // The record's names that reach the file system (bundle, dependencies, hash) are all safe,
  // and the bundle's and its dependencies' names are not reserved.
  bool HasSafeNames() const;

  // The folder below the storage folder where the update keeps its unfinished files.
  static constexpr std::string_view kStagingFolder = "tmp/update/";
};

using ABIndexer = AB::ABIndexer;

}  // namespace HelpLuaCommon::AssetsRes
