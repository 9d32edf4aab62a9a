#pragma once
// A true-type font asset: the font file's bytes, for a text renderer to rasterise.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class TrueTypeFont : public Object {
 public:
  TrueTypeFont(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace engine
