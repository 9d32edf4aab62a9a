#pragma once
// A growable byte buffer with typed writes at the end and typed reads from a read position.
// Multi-byte numbers are big-endian (network order). Variable-length integers use 7 bits per
// byte, low groups first, the high bit marking "more follows"; signed ones are zig-zag coded.
// Texts and byte arrays are a variable-length unsigned length followed by the bytes.
// Reading past the end throws std::out_of_range and leaves the position unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/lua/StringBytes.h"

namespace engine {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(std::string bytes) : data_(std::move(bytes)) {}
  explicit ByteBuffer(const StringBytes& bytes) : data_(bytes.data) {}

  size_t Length() const { return data_.size(); }
  size_t Position() const { return position_; }
  void SetPosition(size_t position);  // clamped to the length
  size_t Remaining() const { return data_.size() - position_; }
  const std::string& Data() const { return data_; }
  StringBytes ToBytes() const { return StringBytes{data_}; }
  void Clear();

  void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
  void WriteU8(uint8_t v) { data_.push_back(static_cast<char>(v)); }
  void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
  void WriteU16(uint16_t v) { WriteBig(v, 2); }
  void WriteI16(int16_t v) { WriteBig(static_cast<uint16_t>(v), 2); }
  void WriteU32(uint32_t v) { WriteBig(v, 4); }
  void WriteI32(int32_t v) { WriteBig(static_cast<uint32_t>(v), 4); }
  void WriteU48(uint64_t v) { WriteBig(v & 0xFFFFFFFFFFFFull, 6); }
  void WriteI48(int64_t v) { WriteBig(static_cast<uint64_t>(v) & 0xFFFFFFFFFFFFull, 6); }
  void WriteU64(uint64_t v) { WriteBig(v, 8); }
  void WriteI64(int64_t v) { WriteBig(static_cast<uint64_t>(v), 8); }
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteVarU(uint64_t v);
  void WriteVarI(int64_t v) { WriteVarU((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void WriteString(std::string_view v);
  void WriteBytes(std::string_view v) { WriteString(v); }
  void WriteRaw(std::string_view v) { data_.append(v); }

  bool ReadBool() { return ReadU8() != 0; }
  uint8_t ReadU8() { return static_cast<uint8_t>(ReadBig(1)); }
  int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
  uint16_t ReadU16() { return static_cast<uint16_t>(ReadBig(2)); }
  int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
  uint32_t ReadU32() { return static_cast<uint32_t>(ReadBig(4)); }
  int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
  uint64_t ReadU48() { return ReadBig(6); }
  int64_t ReadI48();
  uint64_t ReadU64() { return ReadBig(8); }
  int64_t ReadI64() { return static_cast<int64_t>(ReadBig(8)); }
  float ReadFloat();
  double ReadDouble();
  uint64_t ReadVarU();
  int64_t ReadVarI() {
    uint64_t z = ReadVarU();
    return static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
  }
  std::string ReadString();
  StringBytes ReadBytes() { return StringBytes{ReadString()}; }
  std::string ReadRaw(size_t count);

 private:
  void WriteBig(uint64_t v, int bytes);
  uint64_t ReadBig(int bytes);
  void Need(size_t bytes) const;

  std::string data_;
  size_t position_ = 0;
};

}  // namespace engine
