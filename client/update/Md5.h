#pragma once
// MD5 digests (RFC 1321), for checking downloaded bundles against the hashes of the server list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Md5 {
 public:
  Md5();
  void Update(const void* data, size_t size);
  std::array<uint8_t, 16> Final();

  // 32 upper-case hexadecimal digits.
  static std::string HexUpper(const std::array<uint8_t, 16>& digest);
  static std::string OfText(std::string_view data);
  // The file's digest streamed in chunks; none when it cannot be read.
  static std::optional<std::string> OfFile(const std::string& path);

 private:
  void Block(const uint8_t* block);
  uint32_t state_[4];
  uint64_t length_ = 0;
  uint8_t buffer_[64];
  size_t used_ = 0;
};
