#pragma once
// Writes a bundle file from assets given by path and bytes (the content pipeline's writer).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/BundleFile.h"

namespace engine {

class BundleWriter {
 public:
  // Adds an asset; its path is lower-cased, its kind taken from the extension unless given.
  // False (and nothing added) for an invalid or duplicate path.
  bool Add(std::string_view path, std::vector<uint8_t> bytes, std::optional<AssetKind> kind = std::nullopt);
  size_t count() const { return entries_.size(); }
  // The whole file in memory; assets in the order added.
  std::vector<uint8_t> Build() const;
  // Writes the file (through a temporary file renamed into place); the reason in *error.
  bool WriteTo(const std::string& path, std::string* error = nullptr) const;

 private:
  struct Item {
    std::string path;
    AssetKind kind;
    std::vector<uint8_t> bytes;
  };
  std::vector<Item> entries_;
};

}  // namespace engine
