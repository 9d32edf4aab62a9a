/*
 * Appends values to the end of a byte string and reads them back from a separate position.
 * Fixed-width numbers share one big-endian pair of helpers, and texts carry a variable-length size
 * in front. These methods keep position_ at or below the length, because the bounds checks
 * subtract one from the other and would wrap otherwise.
 */
#include "engine/lua/ByteBuffer.h"

#include <cstring>
#include <stdexcept>

namespace engine {

int StringBytes::Get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= data.size()) return -1;
  // The unsigned cast keeps byte 0xFF as 255, distinct from the -1 that marks a bad index.
  return static_cast<unsigned char>(data[static_cast<size_t>(index)]);
}

void StringBytes::Set(int index, int value) {
  if (index < 0 || static_cast<size_t>(index) >= data.size()) return;
  data[static_cast<size_t>(index)] = static_cast<char>(value & 0xFF);
}

void ByteBuffer::SetPosition(size_t position) { position_ = position > data_.size() ? data_.size() : position; }

void ByteBuffer::Clear() {
  data_.clear();
  position_ = 0;
}

void ByteBuffer::Need(size_t bytes) const {
  // Comparing with the bytes left avoids the overflow that position_ + bytes could have.
  if (bytes > data_.size() - position_) throw std::out_of_range("read past the end of the buffer");
}

void ByteBuffer::WriteBig(uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) data_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t ByteBuffer::ReadBig(int bytes) {
  Need(static_cast<size_t>(bytes));
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(data_[position_ + static_cast<size_t>(i)]);
  position_ += static_cast<size_t>(bytes);
  return v;
}

int64_t ByteBuffer::ReadI48() {
  uint64_t v = ReadBig(6);
  // Bit 47 is the sign: -2 arrives as 0x0000FFFFFFFFFFFE and has its top 16 bits filled.
  if (v & 0x800000000000ull) v |= 0xFFFF000000000000ull;
  return static_cast<int64_t>(v);
}

void ByteBuffer::WriteFloat(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteBig(bits, 4);
}

void ByteBuffer::WriteDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  WriteBig(bits, 8);
}

float ByteBuffer::ReadFloat() {
  auto bits = static_cast<uint32_t>(ReadBig(4));
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

double ByteBuffer::ReadDouble() {
  uint64_t bits = ReadBig(8);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

void ByteBuffer::WriteVarU(uint64_t v) {
  // 300 becomes 0xAC 0x02; zero still writes one byte.
  while (v >= 0x80) {
    data_.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  data_.push_back(static_cast<char>(v));
}

uint64_t ByteBuffer::ReadVarU() {
  uint64_t v = 0;
  // Reading through a local index means a failed read moves nothing.
  size_t at = position_;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= data_.size()) throw std::out_of_range("read past the end of the buffer");
    auto byte = static_cast<unsigned char>(data_[at++]);
    v |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) {
      position_ = at;
      return v;
    }
  }
  throw std::out_of_range("variable-length integer longer than 10 bytes");
}

void ByteBuffer::WriteString(std::string_view v) {
  WriteVarU(v.size());
  data_.append(v);
}

std::string ByteBuffer::ReadString() {
  size_t saved = position_;
  uint64_t n = ReadVarU();
  if (n > data_.size() - position_) {
    // ReadVarU has already stepped over the length, so a short text must step back.
    position_ = saved;
    throw std::out_of_range("read past the end of the buffer");
  }
  std::string s = data_.substr(position_, static_cast<size_t>(n));
  position_ += static_cast<size_t>(n);
  return s;
}

std::string ByteBuffer::ReadRaw(size_t count) {
  Need(count);
  std::string s = data_.substr(position_, count);
  position_ += count;
  return s;
}

}  // namespace engine
