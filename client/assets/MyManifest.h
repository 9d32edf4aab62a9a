#pragma once
// The server bundle list: which bundles, at which hashes, make up the current content version,
// and the sizes of the patches the content servers offer from older versions.
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/assets/AB.h"
#include "client/assets/IgnoreCase.h"
#include "client/assets/ParseResult.h"

namespace HelpLuaCommon::AssetsRes {

class MyManifest {
 public:
  class Item {
   public:
    std::string bundle;
    uint32_t priority = 0;
    uint32_t size = 0;  // KiB
    std::string hash2;
    std::optional<std::string> hash;
    // KiB the bundle unpacks to, when the list says (a seventh field that readers without it
    // skip); the update counts it against the free space before it writes anything.
    std::optional<uint32_t> unpackedSize;

    Item() = default;
    Item(std::string bundle, uint32_t priority, uint32_t size);
    static Item FromAB(const AB& ab);

    // "bundle,,priority,size,hash2[,hash[,unpacked]]"; false for fewer than five fields. A number that is
    // not an unsigned decimal is an error, reported through `result` (also false).
    bool FromString(std::string_view text, ParseResult* result = nullptr);
    std::string ToString() const;
  };

  // Upper bound on the bytes of a list read from a file or a stream.
  static inline size_t maxListBytes = 16u * 1024u * 1024u;

  using ItemMap = std::unordered_map<std::string, Item, ExactHash, ExactEqual>;
  using PatchMap = std::unordered_map<std::string, uint32_t, ExactHash, ExactEqual>;

  void Add(Item item);
  void Add(const AB& ab);
  bool Add(std::string_view text);
  void Remove(std::string_view bundle);
  // The patch size (KiB) listed for that old hash; 0 without a patch block or such a key.
  uint32_t GetPatch(std::string_view hash) const;

  const Item* Get(std::string_view bundle) const;
  // Items in the order their names were first added.
  std::vector<const Item*> Items() const;
  size_t Count() const { return bundleHashMap.size(); }
  const ItemMap& GetItemMap() const { return bundleHashMap; }
  // None when the list has no patch block.
  const std::optional<PatchMap>& GetPatches() const { return patches; }
  // Lists a patch (creating the block when there is none); sizes below 1 are stored as 1.
  void SetPatch(std::string oldHash, uint32_t size);
  void ClearPatches();

  // Parses a whole list; none (after an exception log line) when any piece is malformed.
  static std::shared_ptr<MyManifest> Parse(std::string_view text, ParseResult* result = nullptr);
  static std::shared_ptr<MyManifest> ReadFrom(std::istream& reader, ParseResult* result = nullptr);
  // None, with the warning "MyManifest does not exist: " + path, when the file is missing.
  static std::shared_ptr<MyManifest> ReadFrom(const std::string& path, ParseResult* result = nullptr);
  std::string ToString() const;
  bool WriteTo(const std::string& path) const;

 private:
  ItemMap bundleHashMap;
  std::vector<std::string> order_;  // first-added order of the names in bundleHashMap
  std::optional<PatchMap> patches;
  std::vector<std::string> patchOrder_;  // first-listed order of the keys in patches
};

}  // namespace HelpLuaCommon::AssetsRes
