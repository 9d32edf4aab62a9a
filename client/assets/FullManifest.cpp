#include "client/assets/FullManifest.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "client/assets/TextFields.h"
#include "client/util/Logger.h"
#include "engine/io/Files.h"

namespace HelpLuaCommon::AssetsRes {

namespace {

std::optional<std::string> ReadBounded(std::istream& in, size_t limit, ParseResult& status) {
  std::string text;
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    auto got = static_cast<size_t>(in.gcount());
    if (text.size() + got > limit) {
      status = ParseResult::Fail("manifest is larger than " + std::to_string(limit) + " bytes");
      return std::nullopt;
    }
    text.append(buffer, got);
  }
  if (in.bad()) {
    status = ParseResult::Fail("manifest could not be read");
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ReadFileBounded(const std::string& path, size_t limit, ParseResult& status) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    status = ParseResult::Fail("cannot read " + path + ": " + ec.message());
    return std::nullopt;
  }
  if (size > limit) {
    status = ParseResult::Fail("manifest " + path + " is larger than " + std::to_string(limit) + " bytes");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    status = ParseResult::Fail("cannot open " + path);
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    status = ParseResult::Fail("cannot read " + path);
    return std::nullopt;
  }
  return text;
}

}  // namespace

std::shared_ptr<AB> FullManifest::Get(std::string_view bundle) const {
  auto found = slots_.find(bundle);
  return found == slots_.end() ? nullptr : records_[found->second];
}

const std::vector<std::shared_ptr<AB>>& FullManifest::GetABs() const {
  Compact();
  return records_;
}

void FullManifest::Compact() const {
  if (holes_ == 0) return;
  size_t out = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!records_[i]) continue;
    if (out != i) {
      records_[out] = std::move(records_[i]);
      slots_.find(records_[out]->bundle)->second = out;
    }
    ++out;
  }
  records_.resize(out);
  holes_ = 0;
}

void FullManifest::AddAB(std::shared_ptr<AB> ab) {
  if (!ab) return;
  assetIndex.reset();
  auto found = slots_.find(ab->bundle);
  if (found != slots_.end()) {
    records_[found->second] = std::move(ab);
    return;
  }
  slots_.emplace(ab->bundle, records_.size());
  records_.push_back(std::move(ab));
}

void FullManifest::Remove(std::string_view bundle) {
  auto found = slots_.find(bundle);
  if (found == slots_.end()) return;
  records_[found->second].reset();
  slots_.erase(found);
  ++holes_;
  assetIndex.reset();
  if (holes_ > 32 && holes_ * 2 > records_.size()) Compact();
}

std::optional<std::string> FullManifest::GetHash(std::string_view bundle) const {
  auto ab = Get(bundle);
  if (!ab) return std::nullopt;
  return ab->hash;
}

bool FullManifest::IsCached(const MyManifest::Item& item) const {
  auto ab = Get(item.bundle);
  return ab && ab->hash == item.hash;
}

bool FullManifest::IsCached(const AB& other) const {
  auto ab = Get(other.bundle);
  return ab && ab->hash == other.hash;
}

bool FullManifest::MatchTo(const MyManifest& list) const {
  if (Count() != list.Count()) return false;
  for (const auto& ab : GetABs()) {
    const auto* item = list.Get(ab->bundle);
    if (!item || item->hash != ab->hash) return false;
  }
  return true;
}

void FullManifest::BuildIndex() {
  AssetNameIndex index;
  size_t total = 0;
  for (const auto& ab : GetABs()) total += ab->assets.size();
  index.Reserve(total);
  for (const auto& ab : GetABs()) {
    for (const auto& entry : ab->assets) {
      auto [at, added] = index.TryAdd(entry, ab);
      if (!added)
        Logger::LogError("FullManifest has dup " + at->name() + ". The bundles: " + at->ab()->bundle + " and " + ab->bundle);
    }
  }
  assetIndex = std::move(index);
}

const ABIndexer* FullManifest::GetABIndexer(std::string_view name) {
  if (!assetIndex) BuildIndex();
  return assetIndex->Find(name);
}

std::optional<std::vector<TexInfo>> FullManifest::GetTexInfos() const {
  if (!imageLine) return std::nullopt;
  std::string_view text = *imageLine;
  if (text.starts_with(kImagePrefix)) text.remove_prefix(kImagePrefix.size());
  ParseResult status;
  auto list = TexInfo::Parse(text, &status);
  if (!list) Logger::LogError("Malformed image line: " + status.error);
  return list;
}

void FullManifest::SetTexInfos(const std::vector<TexInfo>& list) {
  imageLine = std::string(kImagePrefix) + TexInfo::ToString(list);
}

bool FullManifest::IsLuaBundle(std::string_view bundle) { return StartsWithIgnoreCase(bundle, "lua"); }

void FullManifest::Validate(const std::string& storageRoot) {
  if (Count() == 0) return;
  if (!isSimplified) Simplify();
  bool removed = false;
  std::error_code ec;
  for (auto& ab : records_) {
    if (!ab || std::filesystem::exists(storageRoot + ab->bundle, ec)) continue;
    slots_.erase(ab->bundle);
    ab.reset();
    ++holes_;
    removed = true;
  }
  if (removed) {
    assetIndex.reset();
    Compact();
  }
}

void FullManifest::Simplify() {
  if (isSimplified) return;
  Logger::Log("Simplified manifest");
  for (const auto& ab : GetABs()) ab->SimplifyNames();
  assetIndex.reset();
  isSimplified = true;
}

bool FullManifest::RefrshSave(const FullManifest& newManifest, const std::string& path) {
  std::vector<std::string> kept;
  for (const auto& ab : GetABs())
    if (newManifest.IsCached(*ab)) kept.push_back(ab->bundle);
  records_.clear();
  slots_.clear();
  holes_ = 0;
  assetIndex.reset();
  for (const auto& name : kept) AddAB(newManifest.Get(name));
  imageLine = newManifest.imageLine;
  return WriteTo(path);
}

void FullManifest::Clear() {
  imageLine.reset();
  records_.clear();
  slots_.clear();
  holes_ = 0;
  assetIndex.reset();
  isSimplified = false;
}

ParseResult FullManifest::ReadFrom(std::string_view text) {
  // No room is reserved by line count: blank lines cost nothing, only records take memory.
  FullManifest fresh;
  ParseResult status;
  TextFields::ForEach(text, '\n', [&](std::string_view piece) {
    if (!status) return;
    if (piece.starts_with(kImagePrefix)) {
      fresh.imageLine = std::string(piece);
      return;
    }
    auto ab = AB::Parse(piece, &status);
    if (!ab) return;
    if (!ab->HasSafeNames()) {
      Logger::LogError("Refused manifest record with an unsafe name or a reserved one: \"" + std::string(piece.substr(0, 120)) + "\"");
      return;
    }
    if (!ab->prefix.empty()) fresh.isSimplified = true;
    fresh.AddAB(std::move(ab));
  });
  if (!status) return status;
  Clear();
  imageLine = std::move(fresh.imageLine);
  records_ = std::move(fresh.records_);
  slots_ = std::move(fresh.slots_);
  holes_ = fresh.holes_;
  isSimplified = fresh.isSimplified;
  return status;
}

ParseResult FullManifest::ReadFrom(std::istream& reader) {
  ParseResult status;
  auto text = ReadBounded(reader, maxManifestBytes, status);
  if (!text) return status;
  return ReadFrom(*text);
}

ParseResult FullManifest::ReadFromFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Logger::LogWarning("MyManifest does not exist: " + path);
    return ParseResult::Ok();
  }
  ParseResult status;
  auto text = ReadFileBounded(path, maxManifestBytes, status);
  if (!text) return status;
  status = ReadFrom(*text);
  if (!status) status.error = path + ": " + status.error;
  return status;
}

std::shared_ptr<FullManifest> FullManifest::Read(const std::string& path, ParseResult* result) {
  if (result) *result = ParseResult::Ok();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Logger::Log("Cannot find file: " + path);
    return nullptr;
  }
  auto manifest = std::make_shared<FullManifest>();
  ParseResult status = manifest->ReadFromFile(path);
  if (!status) {
    if (result) *result = status;
    return nullptr;
  }
  return manifest;
}

std::string FullManifest::ToString() const {
  std::string out;
  for (const auto& ab : GetABs()) {
    out += ab->ToString();
    out.push_back('\n');
  }
  if (imageLine) {
    out += *imageLine;
    out.push_back('\n');
  }
  return out;
}

bool FullManifest::WriteTo(const std::string& path) const {
  if (!engine::Files::WriteAtomic(path, ToString())) {
    Logger::LogError("Failed to write manifest: " + path);
    return false;
  }
  return true;
}

FullManifest::ABMap FullManifest::GetABMap() const {
  ABMap map;
  map.reserve(Count());
  for (const auto& ab : GetABs()) map.emplace(ab->bundle, ab);
  return map;
}

std::shared_ptr<FullManifest> FullManifest::Copy() const {
  auto copy = std::make_shared<FullManifest>();
  copy->imageLine = imageLine;
  for (const auto& ab : GetABs()) copy->AddAB(ab->Copy());
  return copy;
}

}  // namespace HelpLuaCommon::AssetsRes
