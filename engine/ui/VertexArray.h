#pragma once
// A growable array of plain vertex values for geometry that is refilled every frame: an append
// checks for room once per call and never zeroes what it is about to write, and clearing keeps
// the storage. Reads like a vector (size, [], data, begin/end).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <class T>
class VertexArray {
  static_assert(std::is_trivially_copyable_v<T>, "vertex values are copied as bytes");

 public:
  VertexArray() = default;
  VertexArray(const VertexArray& other) { *this = other; }
  VertexArray& operator=(const VertexArray& other) {
    if (this != &other) {
      clear();
      append(other.data(), other.size());
    }
    return *this;
  }
  VertexArray(VertexArray&& other) noexcept { *this = std::move(other); }
  VertexArray& operator=(VertexArray&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void clear() { size_ = 0; }
  void reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  // Room for n more values at the end, left as they are for the caller to write.
  T* Append(size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    T* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void push_back(const T& value) { *Append(1) = value; }
  void append(const T* values, size_t n) {
    if (n) std::memcpy(Append(n), values, n * sizeof(T));
  }

 private:
  void Grow(size_t atLeast) {
    const size_t capacity = std::max({atLeast, capacity_ * 2, size_t{16}});
    auto grown = std::make_unique_for_overwrite<T[]>(capacity);
    if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<T[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace engine
