#pragma once
// A byte string as scripts hold it: an array of bytes that may contain zeros. Members that take
// bytes accept a StringBytes or a plain Lua string.
#include <string>

namespace engine {

struct StringBytes {
  std::string data;

  size_t Length() const { return data.size(); }
  // 0-based byte access; out-of-range reads give -1 and writes do nothing.
  int Get(int index) const;
  void Set(int index, int value);
  std::string ToString() const { return data; }
};

}  // namespace engine
