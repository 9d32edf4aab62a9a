#include "client/assets/AssetNameIndex.h"

#include "client/assets/IgnoreCase.h"

namespace HelpLuaCommon::AssetsRes {

namespace {

size_t SlotsFor(size_t count) {
  size_t slots = 16;
  while (slots < count * 2) slots <<= 1;
  return slots;
}

}  // namespace

void AssetNameIndex::Reserve(size_t count) {
  entries_.reserve(count);
  if (slots_.size() < SlotsFor(count)) Rehash(SlotsFor(count));
}

size_t AssetNameIndex::Probe(std::string_view name, uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  for (;;) {
    uint32_t slot = slots_[at];
    if (slot == 0) return at;
    if (hashes_[at] == hash && IgnoreCaseEqual{}(entries_[slot - 1].name(), name)) return at;
    at = (at + 1) & mask;
  }
}

void AssetNameIndex::Rehash(size_t slotCount) {
  slots_.assign(slotCount, 0);
  hashes_.assign(slotCount, 0);
  size_t mask = slotCount - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    auto hash = static_cast<uint32_t>(IgnoreCaseHash{}(entries_[i].name()));
    size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<uint32_t>(i + 1);
    hashes_[at] = hash;
  }
}

std::pair<const ABIndexer*, bool> AssetNameIndex::TryAdd(std::string entry, std::shared_ptr<const AB> ab) {
  if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(SlotsFor(entries_.size() + 1));
  ABIndexer indexer(std::move(entry), std::move(ab));
  auto hash = static_cast<uint32_t>(IgnoreCaseHash{}(indexer.name()));
  size_t at = Probe(indexer.name(), hash);
  if (slots_[at] != 0) return {&entries_[slots_[at] - 1], false};
  entries_.push_back(std::move(indexer));
  slots_[at] = static_cast<uint32_t>(entries_.size());
  hashes_[at] = hash;
  return {&entries_.back(), true};
}

const ABIndexer* AssetNameIndex::Find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  size_t at = Probe(name, static_cast<uint32_t>(IgnoreCaseHash{}(name)));
  return slots_[at] == 0 ? nullptr : &entries_[slots_[at] - 1];
}

}  // namespace HelpLuaCommon::AssetsRes
