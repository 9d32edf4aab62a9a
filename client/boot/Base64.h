#pragma once
// Standard Base64 (RFC 4648, with padding). Decoding is strict: characters outside the
// alphabet (blanks and line breaks excepted), bad padding or a bad length give none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Base64 {
 public:
  static std::string Encode(const uint8_t* data, size_t size);
  static std::string Encode(std::string_view data) {
    return Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};
