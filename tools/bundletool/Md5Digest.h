#pragma once
// MD5 digests as the content servers and the client write them: 32 upper-case hex digits.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Md5Digest {
 public:
  Md5Digest();
  void Update(const void* data, size_t size);
  std::array<uint8_t, 16> Finish();

  static std::string Hex(const std::array<uint8_t, 16>& digest);
  static std::string OfBytes(std::string_view data);
  // None when the file cannot be read.
  static std::optional<std::string> OfFile(const std::string& path);

 private:
  void Block(const uint8_t* block);
  uint32_t state_[4];
  uint64_t length_ = 0;
  uint8_t buffer_[64];
  size_t used_ = 0;
};
