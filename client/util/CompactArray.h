#pragma once
// A growable array of object references whose slots can be emptied in place (SetNull) and
// squeezed out later in one pass (Compact). Set may write past the end and so lengthen it.
//
// T is a nullable reference: a raw pointer, a std::shared_ptr or an engine::Ref. A
// default-constructed T is the empty slot. "Equal" searches use the element's own equality
// (an `Equals(const U&)` member, else `operator==` on the objects), "strict" searches compare
// identity. Walks read the live storage: forward walks re-read Count after every call, reverse
// walks take the start index once. Indices are checked against the storage only; an index
// outside it throws std::out_of_range and leaves the array unchanged.
#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace HelpLuaCommon {

namespace compact_array_detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};

template <class T>
bool IsEmptySlot(const T& value) {
  return !static_cast<bool>(value);
}

// The address of the object a reference names, or null for an empty reference.
template <class T>
const void* AddressOf(const T& value) {
  if constexpr (std::is_pointer_v<T>)
    return static_cast<const void*>(value);
  else if constexpr (IsSharedPtr<T>::value)
    return static_cast<const void*>(value.get());
  else
    return static_cast<const void*>(value.Get());
}

template <class T>
bool SameObject(const T& a, const T& b) {
  return AddressOf(a) == AddressOf(b);
}

template <class T>
bool Equal(const T& stored, const T& probe) {
  // An empty slot only matches an empty probe; it has no object to ask.
  if (IsEmptySlot(stored) || IsEmptySlot(probe)) return IsEmptySlot(stored) && IsEmptySlot(probe);
  using Object = std::remove_cvref_t<decltype(*stored)>;
  if constexpr (requires(const Object& a, const Object& b) { { a.Equals(b) } -> std::convertible_to<bool>; })
    return static_cast<bool>((*stored).Equals(*probe));
  else if constexpr (std::equality_comparable<Object>)
    return static_cast<bool>(*stored == *probe);
  else
    return SameObject(stored, probe);
}

}  // namespace compact_array_detail

template <class T>
class CompactArray {
 public:
  using IterationHandler = std::function<void(T)>;
  using IterationHandler2 = std::function<void(T, int)>;
  using IterationBreakHandler = std::function<bool(T)>;
  using IterationBreakHandler2 = std::function<bool(T, int)>;

  CompactArray() : CompactArray(4) {}
  explicit CompactArray(int capacity) {
    if (capacity < 1) throw std::invalid_argument("CompactArray capacity must be at least 1");
    items_.resize(static_cast<size_t>(capacity));
  }

  // Properties
  int Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  bool IsFull() const { return count_ == Capacity(); }
  int Capacity() const { return static_cast<int>(items_.size()); }
  bool NeedsCompact() const { return needsCompact_; }
  T First() const { return count_ > 0 ? items_[0] : T{}; }
  T Last() const { return count_ >= 1 ? items_[static_cast<size_t>(count_ - 1)] : T{}; }

  // Element access; a slot at or past Count reads as empty.
  T Get(int index) const { return items_[Checked(index)]; }
  void Set(int index, T item) {
    size_t slot = Checked(index);
    items_[slot] = std::move(item);
    if (index >= count_) count_ = index + 1;
  }
  T operator[](int index) const { return Get(index); }

  // Writing through the indexer is Set, so it may lengthen the array.
  class Slot {
   public:
    operator T() const { return array_.Get(index_); }
    Slot& operator=(T item) {
      array_.Set(index_, std::move(item));
      return *this;
    }

   private:
    friend class CompactArray;
    Slot(CompactArray& array, int index) : array_(array), index_(index) {}
    CompactArray& array_;
    int index_;
  };
  Slot operator[](int index) { return Slot(*this, index); }

  void Set(const CompactArray& other) {
    if (&other == this) return;
    Clear();
    for (int i = 0; i < other.count_; ++i) Add(other.items_[static_cast<size_t>(i)]);
  }

  // Adding
  void Add(T item) {
    if (count_ >= Capacity()) Resize(Grown());
    items_[static_cast<size_t>(count_)] = std::move(item);
    ++count_;
  }
  void AddFirst(T item) { Insert(0, std::move(item)); }
  void Insert(int index, T item) {
    // Past Count the element would land beyond the used slots, so that is refused too.
    if (index < 0 || index > count_) throw std::out_of_range("CompactArray index " + std::to_string(index));
    if (count_ >= Capacity()) Resize(Grown());
    ++count_;
    for (int i = count_ - 1; i > index; --i) items_[static_cast<size_t>(i)] = std::move(items_[static_cast<size_t>(i - 1)]);
    items_[static_cast<size_t>(index)] = std::move(item);
  }
  template <class Range>
  void AddRange(const Range& sequence) {
    for (const auto& item : sequence) Add(item);
  }
  template <class Range>
  void AddRange(const Range* sequence) {
    if (sequence) AddRange(*sequence);
  }
  void AddRange(std::initializer_list<T> sequence) {
    for (const auto& item : sequence) Add(item);
  }

  // Removing
  void SetNull(int index) {
    items_[Checked(index)] = T{};
    needsCompact_ = true;
  }
  bool Compact() {
    if (!needsCompact_) return false;
    int holes = 0;
    for (int i = 0; i < count_; ++i) {
      auto& slot = items_[static_cast<size_t>(i)];
      if (compact_array_detail::IsEmptySlot(slot)) {
        ++holes;
      } else if (holes > 0) {
        items_[static_cast<size_t>(i - holes)] = std::move(slot);
        slot = T{};
      }
    }
    count_ -= holes;
    needsCompact_ = false;
    return true;
  }
  void Clear() {
    for (int i = 0; i < count_; ++i) items_[static_cast<size_t>(i)] = T{};
    count_ = 0;
  }
  bool Remove(const T& item) {
    int index = IndexOf(item);
    if (index < 0) return false;
    SetNull(index);
    Compact();
    return true;
  }
  void RemoveAt(int index) {
    Checked(index);
    if (index >= count_) return;
    SetNull(index);
    Compact();
  }
  T RemoveLast() {
    if (count_ <= 0) return T{};
    T item = std::move(items_[static_cast<size_t>(count_ - 1)]);
    items_[static_cast<size_t>(count_ - 1)] = T{};
    --count_;
    return item;
  }

  // Searching
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  bool ContainsStrict(const T& item) const { return IndexOfStrict(item) >= 0; }
  int IndexOf(const T& item) const {
    for (int i = 0; i < count_; ++i)
      if (compact_array_detail::Equal(items_[static_cast<size_t>(i)], item)) return i;
    return -1;
  }
  int IndexOfStrict(const T& item) const {
    for (int i = 0; i < count_; ++i)
      if (compact_array_detail::SameObject(items_[static_cast<size_t>(i)], item)) return i;
    return -1;
  }
  int LastIndexOf(const T& item) const {
    for (int i = count_ - 1; i >= 0; --i)
      if (compact_array_detail::Equal(items_[static_cast<size_t>(i)], item)) return i;
    return -1;
  }
  // The first element of type U: a U* for raw pointers, a shared_ptr<U> for shared pointers.
  template <class U>
  auto TryGet() const {
    for (int i = 0; i < count_; ++i) {
      const T& slot = items_[static_cast<size_t>(i)];
      if constexpr (std::is_pointer_v<T>) {
        if (auto* u = dynamic_cast<U*>(slot)) return u;
      } else if constexpr (compact_array_detail::IsSharedPtr<T>::value) {
        if (auto u = std::dynamic_pointer_cast<U>(slot)) return u;
      } else {
        if (auto* u = dynamic_cast<U*>(slot.Get())) return u;
      }
    }
    if constexpr (compact_array_detail::IsSharedPtr<T>::value)
      return std::shared_ptr<U>();
    else
      return static_cast<U*>(nullptr);
  }

  // Storage
  void Resize(int capacity) {
    if (capacity < 0) throw std::out_of_range("CompactArray capacity " + std::to_string(capacity));
    if (capacity == Capacity()) return;
    if (capacity < count_) count_ = capacity;
    std::vector<T> storage(static_cast<size_t>(capacity));
    for (int i = 0; i < count_; ++i) storage[static_cast<size_t>(i)] = std::move(items_[static_cast<size_t>(i)]);
    items_ = std::move(storage);
  }
  std::vector<T> ToArray() const { return std::vector<T>(items_.begin(), items_.begin() + count_); }
  // Not stable. The comparer is a less-than test, or returns a negative, zero or positive int.
  template <class Comparer>
  void Sort(Comparer comparer) {
    auto end = items_.begin() + count_;
    if constexpr (std::is_same_v<std::invoke_result_t<Comparer&, const T&, const T&>, bool>)
      std::sort(items_.begin(), end, comparer);
    else
      std::sort(items_.begin(), end, [&](const T& a, const T& b) { return comparer(a, b) < 0; });
  }

  // Walks. Handlers take (element) or (element, index); empty slots below Count are passed too.
  template <class Handler>
  void Foreach(Handler&& handler) {
    for (int i = 0; i < count_; ++i) Call(handler, i);
  }
  template <class Handler>
  void ForeachBreak(Handler&& handler) {
    for (int i = 0; i < count_; ++i)
      if (Call(handler, i)) return;
  }
  template <class Handler>
  void ForeachReverse(Handler&& handler) {
    for (int i = count_ - 1; i >= 0; --i) Call(handler, i);
  }
  template <class Handler>
  void ForeachBreakReverse(Handler&& handler) {
    for (int i = count_ - 1; i >= 0; --i)
      if (Call(handler, i)) return;
  }

 private:
  size_t Checked(int index) const {
    if (index < 0 || index >= Capacity()) throw std::out_of_range("CompactArray index " + std::to_string(index));
    return static_cast<size_t>(index);
  }
  int Grown() const { return std::max(1, Capacity() * 2); }

  // A reverse walk's start index can lie past the storage once a handler shrank it with Resize.
  template <class Handler>
  auto Call(Handler& handler, int index) {
    T item = index < Capacity() ? items_[static_cast<size_t>(index)] : T{};
    if constexpr (std::is_invocable_v<Handler&, T, int>)
      return handler(std::move(item), index);
    else
      return handler(std::move(item));
  }

  std::vector<T> items_;
  int count_ = 0;
  bool needsCompact_ = false;
};

}  // namespace HelpLuaCommon
