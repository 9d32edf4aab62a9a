#include "engine/assets/BundleWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

bool BundleWriter::Add(std::string_view path, std::vector<uint8_t> bytes, std::optional<AssetKind> kind) {
  std::string lower = BundleFile::ToLower(path);
  if (!BundleFile::IsValidPath(lower)) return false;
  for (auto& e : entries_)
    if (e.path == lower) return false;
  AssetKind k = kind ? *kind : BundleFile::KindForPath(lower);
  entries_.push_back({std::move(lower), k, std::move(bytes)});
  return true;
}

std::vector<uint8_t> BundleWriter::Build() const {
  std::vector<uint8_t> out(BundleFile::kMagic, BundleFile::kMagic + 4);
  put32(out, BundleFile::kVersion);
  put32(out, static_cast<uint32_t>(entries_.size()));
  uint64_t offset = BundleFile::kHeaderSize;
  for (auto& e : entries_) offset += BundleFile::kMinEntrySize + e.path.size();
  for (auto& e : entries_) {
    put16(out, static_cast<uint16_t>(e.path.size()));
    out.insert(out.end(), e.path.begin(), e.path.end());
    out.push_back(static_cast<uint8_t>(e.kind));
    put64(out, offset);
    put64(out, e.bytes.size());
    offset += e.bytes.size();
  }
  for (auto& e : entries_) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

bool BundleWriter::WriteTo(const std::string& path, std::string* error) const {
  const auto bytes = Build();
  const std::string temp = path + ".writing";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) {
      if (error) *error = "cannot write " + temp;
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    if (error) *error = "cannot move " + temp + " to " + path + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
