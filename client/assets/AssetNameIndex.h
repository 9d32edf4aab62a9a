#pragma once
// A build-once index from asset name (ignoring case) to ABIndexer: the indexers lie in one array
// and are found through an open-addressing table, so building and probing touch little memory.
// The first indexer of a name keeps it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/assets/AB.h"

namespace HelpLuaCommon::AssetsRes {

class AssetNameIndex {
 public:
  // Room for `count` names; adding more is allowed but moves the indexers already returned.
  void Reserve(size_t count);
  // The indexer that holds the entry's name afterwards, and whether it is the one just made.
  std::pair<const ABIndexer*, bool> TryAdd(std::string entry, std::shared_ptr<const AB> ab);
  const ABIndexer* Find(std::string_view name) const;
  size_t Size() const { return entries_.size(); }

 private:
  void Rehash(size_t slotCount);
  size_t Probe(std::string_view name, uint32_t hash) const;

  std::vector<ABIndexer> entries_;
  std::vector<uint32_t> slots_;   // 0: empty; else position in entries_ + 1
  std::vector<uint32_t> hashes_;  // low bits of each slot's hash, to skip most string compares
};

}  // namespace HelpLuaCommon::AssetsRes
