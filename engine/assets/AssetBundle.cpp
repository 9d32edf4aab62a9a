/*
 * Reads assets out of a packed bundle file on demand and hands them out as shared engine objects.
 * Open builds a bundle, has ReadIndex check the index and fill the lookup maps, then enters the
 * bundle in a process-wide list of weak pointers. LoadAsset gets from name to entry through
 * FindEntry, tries the cache, and otherwise goes through Decode and ReadPayload; the resolver made
 * there may call LoadAsset again on this or another bundle. One mutex guards the list, and one per
 * bundle guards its file handle. After Unload the index can still be searched, but no more bytes
 * are read.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/assets/AssetDecoder.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextResource.h"
#include "engine/log/EngineLog.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// Applies to each asset by itself, not to a bundle as a whole; the default is 256 * 2^20 =
// 268435456 bytes. All bundles share it, and it is atomic so that it can change while another
// thread loads.
std::atomic<uint64_t> maxAssetBytes{256ull << 20};

std::mutex& openLock() {
  static std::mutex m;
  return m;
}
std::vector<std::weak_ptr<AssetBundle>>& openBundles() {
  static std::vector<std::weak_ptr<AssetBundle>> list;
  return list;
}

// Also sweeps out entries whose bundle is already gone, because the destructor does not touch the
// list.
void forget(const AssetBundle* bundle) {
  std::lock_guard guard(openLock());
  auto& list = openBundles();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](auto& w) {
                              auto s = w.lock();
                              return !s || s.get() == bundle;
                            }),
             list.end());
}

// Starts at the last byte, the most significant one: the hex bytes 34 12 give 0x12, then (0x12 <<
// 8) | 0x34 = 0x1234. The result has room for 8 bytes at most.
uint64_t readLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

std::string fileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Cuts at the last dot, so "icon.big.png" becomes "icon.big"; a name whose only dot leads it, such
// as ".scene", stays whole.
std::string stemOf(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot));
}

}  // namespace

AssetBundle::AssetBundle(std::string path) : Object(AssetDecoder::NameOf(path)), path_(std::move(path)) {}

AssetBundle::~AssetBundle() {
  if (file_) std::fclose(file_);
}

void AssetBundle::SetMaxAssetBytes(uint64_t bytes) { maxAssetBytes = bytes; }

// The bundle has to be owned by a shared_ptr because Decode uses weak_from_this. It joins the list
// only after its index has passed, so a failed one is never listed; its last reference goes on
// return and the destructor closes the file.
std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& path, std::string* error) {
  auto bundle = std::make_shared<AssetBundle>(path);
  std::string why;
  if (!bundle->ReadIndex(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  std::lock_guard guard(openLock());
  openBundles().push_back(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  std::string error;
  auto bundle = Open(path, &error);
  if (!bundle) EngineLog::Error("AssetBundle " + path + ": " + error);
  return bundle;
}

// Hands back strong pointers and releases the lock on return, so a caller can load from the
// bundles without holding the list's mutex and none of them is destroyed meanwhile.
std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::lock_guard guard(openLock());
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (auto& w : openBundles())
    if (auto s = w.lock(); s && !s->unloaded_) out.push_back(s);
  return out;
}

// Reads front to back: the header, then for each asset a 2-byte path length, the path, and 17
// bytes with kind (1), offset (8) and size (8). A failure can leave members partly filled, so the
// bundle must then be dropped, as Open does.
bool AssetBundle::ReadIndex(std::string* error) {
  file_ = std::fopen(path_.c_str(), "rb");
  if (!file_) {
    *error = "cannot open the file";
    return false;
  }
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    *error = "cannot seek";
    return false;
  }
  const long end = std::ftell(file_);
  if (end < 0) {
    *error = "cannot tell the size";
    return false;
  }
  fileSize_ = static_cast<uint64_t>(end);
  std::rewind(file_);
  uint8_t header[BundleFile::kHeaderSize];
  if (fileSize_ < sizeof header || std::fread(header, 1, sizeof header, file_) != sizeof header) {
    *error = "too short for a bundle header";
    return false;
  }
  if (std::memcmp(header, BundleFile::kMagic, 4) != 0) {
    *error = "not a bundle file (bad magic)";
    return false;
  }
  const uint32_t version = static_cast<uint32_t>(readLE(header + 4, 4));
  if (version != BundleFile::kVersion) {
    *error = "unsupported bundle version " + std::to_string(version);
    return false;
  }
  const uint32_t count = static_cast<uint32_t>(readLE(header + 8, 4));
  // Dividing the space after the header by the smallest entry size bounds the count by what the
  // file could hold, before reserve allocates for it. The subtraction cannot wrap because a full
  // header was read above.
  if (count > BundleFile::kMaxAssets || count > (fileSize_ - BundleFile::kHeaderSize) / BundleFile::kMinEntrySize) {
    *error = "asset count " + std::to_string(count) + " does not fit the file";
    return false;
  }
  entries_.reserve(count);
  uint64_t indexEnd = BundleFile::kHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t lenBytes[2];
    if (std::fread(lenBytes, 1, 2, file_) != 2) {
      *error = "index cut short";
      return false;
    }
    const uint16_t len = static_cast<uint16_t>(readLE(lenBytes, 2));
    if (len == 0 || len > BundleFile::kMaxPathLength) {
      *error = "asset path length " + std::to_string(len) + " out of range";
      return false;
    }
    BundleEntry entry;
    entry.path.resize(len);
    uint8_t rest[17];
    if (std::fread(entry.path.data(), 1, len, file_) != len || std::fread(rest, 1, sizeof rest, file_) != sizeof rest) {
      *error = "index cut short";
      return false;
    }
    if (!BundleFile::IsValidPath(entry.path)) {
      *error = "invalid asset path at entry " + std::to_string(i);
      return false;
    }
    if (rest[0] > static_cast<uint8_t>(AssetKind::Object)) {
      *error = "unknown asset kind " + std::to_string(rest[0]) + " for " + entry.path;
      return false;
    }
    entry.kind = static_cast<AssetKind>(rest[0]);
    entry.offset = readLE(rest + 1, 8);
    entry.size = readLE(rest + 9, 8);
    // Written without offset + size, which could wrap. In a 1000-byte file, offset 100 with size
    // 2^64 - 50 would sum to 50 and pass; here the size is compared with 900 and refused.
    if (entry.offset > fileSize_ || entry.size > fileSize_ - entry.offset) {
      *error = "asset " + entry.path + " lies beyond the end of the file";
      return false;
    }
    if (byPath_.count(entry.path)) {
      *error = "duplicate asset path " + entry.path;
      return false;
    }
    // A 20-character path adds 2 + 20 + 17 = 39 bytes.
    indexEnd += 2 + len + sizeof rest;
    byPath_[entry.path] = entries_.size();
    entries_.push_back(std::move(entry));
  }
  // Needs a second pass because the end of the index is known only once all entries are read. An
  // empty asset may carry any offset within the file.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const BundleEntry& e = entries_[i];
    if (e.size > 0 && e.offset < indexEnd) {
      *error = "asset " + e.path + " overlaps the index";
      return false;
    }
    names_.push_back(e.path);
    const std::string file = fileNameOf(e.path);
    // emplace keeps the first entry for a repeated key: with "ui/icon.png" listed before
    // "hud/icon.png", the short name "icon.png" finds the one in ui.
    byFileName_.emplace(file, i);
    byStem_.emplace(stemOf(file), i);
  }
  return true;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
  std::vector<std::string> out;
  for (auto& n : names_)
    if (n.size() > 6 && n.compare(n.size() - 6, 6, ".scene") == 0) out.push_back(n);
  return out;
}

// Lowering the query is enough for any-case lookup, since IsValidPath refused stored paths with
// capitals. The result points into entries_, which does not change after ReadIndex, so it lasts as
// long as the bundle.
const BundleEntry* AssetBundle::FindEntry(std::string_view name) const {
  if (name.empty()) return nullptr;
  const std::string lower = BundleFile::ToLower(name);
  for (auto* map : {&byPath_, &byFileName_, &byStem_})
    if (auto it = map->find(lower); it != map->end()) return &entries_[it->second];
  return nullptr;
}

std::optional<std::vector<uint8_t>> AssetBundle::ReadPayload(const BundleEntry& entry, std::string* error) const {
  if (entry.size > maxAssetBytes) {
    if (error) *error = "asset " + entry.path + " is larger than the limit";
    return std::nullopt;
  }
  // Seek and read share one file position, so both must happen under a single lock. It is released
  // on return, before decoding, which lets a nested LoadAsset read from the same bundle.
  std::lock_guard guard(fileLock_);
  if (!file_) {
    if (error) *error = "the bundle is unloaded";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(entry.size));
  // An empty asset skips fread and yields an empty vector, which is distinct from the nullopt of a
  // failure.
  if (std::fseek(file_, static_cast<long>(entry.offset), SEEK_SET) != 0 ||
      (entry.size && std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size())) {
    if (error) *error = "cannot read " + entry.path + " from the file";
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<uint8_t>> AssetBundle::ReadBytes(std::string_view name, std::string* error) const {
  const BundleEntry* entry = FindEntry(name);
  if (!entry) {
    if (error) *error = "no asset " + std::string(name);
    return std::nullopt;
  }
  return ReadPayload(*entry, error);
}

// A text request wraps the bytes as they are, whatever the asset's kind, and is not entered with
// Remember. Other types are not passed on to the decoder; LoadAsset compares the result with the
// type afterwards.
std::shared_ptr<Object> AssetBundle::Decode(const BundleEntry& entry, AssetType type, std::string* error) {
  auto bytes = ReadPayload(entry, error);
  if (!bytes) return nullptr;
  if (type == AssetType::TextResource)
    return std::make_shared<TextResource>(AssetDecoder::NameOf(entry.path), std::move(*bytes));
  std::weak_ptr<AssetBundle> self = weak_from_this();
  // References need a full path here, not a short name. This bundle goes first, then the other
  // open ones in opening order, then Resources; the first bundle that has the path decides, even
  // if its load fails. The weak pointer keeps a stored resolver from holding the bundle alive.
  AssetResolver resolver = [self](std::string_view path, AssetType t) -> std::shared_ptr<Object> {
    if (auto bundle = self.lock(); bundle && !bundle->unloaded_ && bundle->byPath_.count(BundleFile::ToLower(path)))
      return bundle->LoadAsset(path, t);
    for (auto& other : GetAllLoadedAssetBundles())
      if (other->byPath_.count(BundleFile::ToLower(path))) return other->LoadAsset(path, t);
    return Resources::Load(path, t);
  };
  auto object = AssetDecoder::Decode(entry.path, entry.kind, std::move(*bytes), resolver, error);
  if (object) AssetDecoder::Remember(object, entry.path);
  return object;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view name, AssetType type) {
  if (unloaded_) {
    EngineLog::Warning("AssetBundle " + path_ + " is unloaded; cannot load " + std::string(name));
    return nullptr;
  }
  const BundleEntry* entry = FindEntry(name);
  if (!entry) return nullptr;
  // A text view of a non-text asset is its own object.
  std::string key = entry->path;
  std::shared_ptr<Object>* cached = nullptr;
  // With a texture cached under "a.png", a text request does not match it and moves on to the key
  // "a.png#text", so both objects can be cached side by side.
  if (auto it = cache_.find(key); it != cache_.end()) cached = &it->second;
  if (cached && AssetDecoder::Matches(cached->get(), type)) return *cached;
  if (type == AssetType::TextResource) {
    key += "#text";
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  } else if (cached) {
    return nullptr;  // the asset is of another type
  }
  std::string error;
  auto object = Decode(*entry, cached ? AssetType::TextResource : type, &error);
  if (!object) {
    EngineLog::Warning("AssetBundle " + path_ + ": cannot load " + entry->path + ": " + error);
    return nullptr;
  }
  // Stored even if it is not of the requested type: asking for a texture as a Material returns
  // null, but a later Texture2D request finds it decoded.
  cache_[key] = object;
  return AssetDecoder::Matches(object.get(), type) ? object : nullptr;
}

// A second call does nothing. The file is closed under fileLock_, so a read in progress finishes
// first, and shaders are unregistered before the cache that may hold their last reference is
// cleared.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (unloaded_) return;
  unloaded_ = true;
  {
    std::lock_guard guard(fileLock_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  // Objects handed out live on with their holders either way; the bundle only lets go of its
  // cache, and with the flag its shaders stop answering Shader::Find.
  if (unloadAllLoadedObjects)
    for (auto& [key, object] : cache_)
      if (auto* shader = dynamic_cast<Shader*>(object.get())) Shader::Unregister(shader);
  cache_.clear();
  forget(this);
}

// A use count of 1 means the cache is the sole holder. An object that another cached object still
// holds counts as used and may need a later call.
size_t AssetBundle::ReleaseUnused() {
  size_t released = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // Shaders stay while their bundle is open, so Shader::Find keeps finding them.
    if (it->second.use_count() == 1 && !dynamic_cast<Shader*>(it->second.get())) {
      it = cache_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

}  // namespace engine
